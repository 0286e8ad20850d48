# Several summaries per period, periods ending at given times, and the first
# and last periods of a series: a base-R model (split and the summaries one
# by one) and xts as the peers.

# The summaries of v split by groups g, one by one in R.
span_model <- function(v, g, levels, na.rm) {
  parts <- split(v, factor(g, levels = levels))
  one <- function(f) unname(vapply(parts, f, numeric(1)))
  pick <- function(z, end) {
    if (na.rm) z <- z[!is.na(z)]
    if (!length(z)) NA_real_ else if (end) z[length(z)] else z[1L]
  }
  ext <- function(z, f) {
    if (na.rm) z <- z[!is.na(z)]
    if (!length(z)) NA_real_ else f(z)
  }
  list(sum = one(function(z) sum(z, na.rm = na.rm)), mean = one(function(z) mean(z, na.rm = na.rm)),
       min = one(function(z) ext(z, min)), max = one(function(z) ext(z, max)),
       first = one(function(z) pick(z, FALSE)), last = one(function(z) pick(z, TRUE)),
       count = as.integer(one(function(z) if (na.rm) sum(!is.na(z)) else length(z))))
}

test_that("every summary of random periods matches the model, with and without NA", {
  set.seed(21)
  t <- sort(kalo("2024-01-01 00:00", tz = "UTC") + round(runif(3000, 0, 40 * 86400)))
  v <- round(rnorm(3000), 2)
  v[sample(3000, 200)] <- NA
  stats <- c("sum", "mean", "min", "max", "first", "last", "count")
  for (unit in c("hour", "6 hours", "day", "week")) {
    g <- format(floor_to(t, unit))
    for (na.rm in c(FALSE, TRUE)) {
      got <- ord_summary(v, t, unit, stats, na.rm = na.rm)
      want <- span_model(v, g, unique(g), na.rm)
      expect_identical(format(got$period), unique(g), info = unit)
      for (s in stats) expect_equal(got[[s]], want[[s]], info = paste(unit, s, na.rm))
    }
  }
  # The default statistics are OHLC and a count, in that order.
  expect_named(ord_summary(v, t, "day"), c("period", "first", "max", "min", "last", "count"))
})

test_that("OHLC bars agree with xts", {
  skip_if_not(has_pkg("xts"), "xts not installed")
  set.seed(22)
  t <- sort(kalo("2024-03-01 09:00", tz = "UTC") + round(runif(2000, 0, 5 * 86400)))
  p <- round(100 + cumsum(rnorm(2000)), 2)
  x <- xts::xts(p, as.POSIXct(t))
  for (k in c(15L, 60L)) {
    bars <- xts::to.period(x, "minutes", k = k, OHLC = TRUE)
    got <- ord_summary(p, t, paste(k, "min"), c(open = "first", high = "max", low = "min", close = "last"))
    expect_equal(unname(as.matrix(got[-1])), unname(zoo::coredata(bars)), info = k)
  }
})

test_that("summaries over given period ends match the model, empty periods included", {
  set.seed(23)
  x <- sort(kalo("2024-01-01") + sample(0:365, 500, TRUE))
  v <- sample(c(1:50, NA), 500, TRUE)
  ends <- sort(kalo("2023-12-20") + sample(0:400, 40))
  got <- ord_summary_at(v, x, ends, c("sum", "count", "first", "last", "min"), na.rm = TRUE)
  # Period k holds (ends[k - 1], ends[k]]; nothing after the last end.
  g <- findInterval(as.integer(x), as.integer(ends), left.open = TRUE) + 1L
  keep <- g <= length(ends)
  want <- span_model(as.double(v[keep]), g[keep], seq_along(ends), TRUE)
  expect_identical(got$end, ends)
  expect_equal(got$sum, want$sum)
  expect_identical(got$count, want$count)
  expect_equal(as.double(got$first), want$first)
  expect_equal(as.double(got$last), want$last)
  expect_equal(as.double(got$min), want$min)
  expect_type(got$first, "integer")
  # Repeated ends make empty periods; logical values keep their type.
  e2 <- kalo(c("2024-01-10", "2024-01-10", "2024-02-01"))
  r <- ord_summary_at(x < kalo("2024-01-05"), x, e2, c("first", "count", "sum"))
  expect_identical(r$count[2], 0L)
  expect_identical(r$sum[2], 0)
  expect_identical(r$first[2], NA)
})

test_that("first and last periods agree with xts", {
  skip_if_not(has_pkg("xts"), "xts not installed")
  set.seed(24)
  d <- sort(kalo("2024-07-01") + sample(0:120, 60))
  x <- xts::xts(seq_along(d), as.Date(d))
  periods <- c("1 day", "3 days", "-1 day", "-4 days", "2 weeks", "-1 week", "1 month", "-2 months", "40 days",
               "-40 days", "1 year", "-1 year", "0 days")
  for (p in periods) {
    # Dropping every period leaves nothing, where xts fails (first) or keeps
    # the first element (last, from a descending 1:0).
    f <- tryCatch(as.integer(zoo::coredata(xts::first(x, p))), error = function(e) integer())
    l <- as.integer(zoo::coredata(xts::last(x, p)))
    if (p == "-1 year") l <- integer()
    expect_identical(ord_first(d, p), f, info = p)
    expect_identical(ord_last(d, p), l, info = p)
  }
})

test_that("first and last periods through the R interface", {
  d <- kalo("2024-07-01") + c(0, 1, 2, 5, 8, 9, 15, 16, 24)
  expect_identical(ord_first(d, "2 weeks"), 1:6)
  expect_identical(ord_last(d, "-1 day"), 1:8)
  expect_identical(ord_first(d, tdiff(-1, "week")), 5:9)
  # Weeks that start on Sunday: 2024-07-01 is a Monday, in the week of 06-30.
  expect_identical(ord_first(d, "week", week_start = 7), 1:4)
  expect_identical(ord_first(d[0], "week"), integer())
  expect_error(ord_first(d, "two weeks"), "`period` must be a unit")
  expect_error(ord_first(d, 2), "`period` must be a count of periods and a unit")
  expect_error(ord_first(rev(d), "week"), "must be sorted")
  expect_error(ord_summary(1:3, kalo("2024-01-01") + 0:2, "day", "median"), "\"median\" is not one")
  expect_error(ord_summary(1:3, kalo("2024-01-01") + 0:2, "day", c("first", "first")), "each column once")
  expect_error(ord_summary(letters[1:3], kalo("2024-01-01") + 0:2, "day"), "numeric or logical vector")
  expect_error(ord_summary_at(1:3, kalo("2024-01-01") + 0:2, kalo("2024-01")), "`ends` must be a kalo date vector")
})

test_that("the span routine checks its spans", {
  expect_error(K("agg_spans", c(1, 2), 1L, 3L, 1L, FALSE), "spans of positions")
  expect_error(K("agg_spans", c(1, 2), 2L, 0L, 1L, FALSE), "spans of positions")
  expect_error(K("agg_spans", c(1, 2), 1:2, 1L, 1L, FALSE), "same length")
  expect_error(K("agg_spans", c(1, 2), 1L, 2L, 8L, FALSE), "codes 1")
  expect_identical(K("agg_spans", c(1, 2), 2L, 1L, 1:7, FALSE),
                   list(0, NaN, NA_real_, NA_real_, NA_real_, NA_real_, 0L))
})

test_that("the span summaries survive gctorture", {
  res <- under_gctorture(K("agg_spans", c(1, NA, 3, 4), c(1L, 3L, 5L), c(2L, 4L, 4L), c(1L, 5L, 7L), TRUE))
  expect_identical(res, list(c(1, 7, 0), c(1, 3, NA), c(1L, 2L, 0L)))
})
