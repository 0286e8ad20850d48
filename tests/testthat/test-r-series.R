# The series verbs of the R interface: as-of ord_match()/ord_merge(),
# ord_gaps()/ord_complete(), ord_periods()/ord_aggregate().

utc <- function(s) kalo(s, tz = "UTC")

test_that("as-of matches: directions, tolerance units and kinds", {
  q <- utc(c("2024-07-15 09:00:00", "2024-07-15 09:00:30", "2024-07-15 09:00:30", "2024-07-15 09:03:00"))
  tr <- utc(c("2024-07-15 08:59:00", "2024-07-15 09:00:30", "2024-07-15 09:02:50", "2024-07-15 09:05:10"))
  cases <- list(
    list(roll = "backward", tol = NULL, want = c(NA, 3L, 3L, 4L)),
    list(roll = "forward", tol = NULL, want = c(1L, 2L, 4L, NA)),
    list(roll = "nearest", tol = NULL, want = c(1L, 3L, 4L, 4L)),
    list(roll = "backward", tol = "2 min", want = c(NA, 3L, NA, NA)),
    list(roll = "backward", tol = 129, want = c(NA, 3L, NA, NA)),
    list(roll = "backward", tol = 140, want = c(NA, 3L, 3L, 4L)),
    list(roll = "nearest", tol = tdiff(1, "min"), want = c(1L, 3L, 4L, NA)),
    list(roll = "forward", tol = tdiff(0, "day"), want = c(NA, 2L, NA, NA))
  )
  for (cs in cases) {
    expect_identical(ord_match(tr, q, roll = cs$roll, tolerance = cs$tol), cs$want, info = cs$roll)
  }
  d <- kalo(c(a = "2024-01-05", b = "2024-01-20"))
  tb <- kalo(c("2024-01-01", "2024-01-15"))
  expect_identical(ord_match(d, tb, roll = "backward", tolerance = tdiff(1, "week")), c(a = 1L, b = 2L))
  expect_identical(ord_match(d, tb, roll = "backward", tolerance = 4), c(a = 1L, b = NA))
  expect_identical(ord_match(d, tb, roll = "forward", nomatch = 0), c(a = 2L, b = 0L))
  m <- kalo(c("2024-03", "2024-09"))
  expect_identical(ord_match(m, kalo(c("2024-01", "2024-07")), roll = "backward", tolerance = "quarter"), 1:2)
  expect_identical(ord_match(m, kalo(c("2024-01", "2024-07")), roll = "backward", tolerance = 1), c(NA_integer_, NA))
  r <- ord_merge(tr, q, roll = "backward")
  expect_identical(r$yi, c(NA, 3L, 3L, 4L))
  expect_identical(r$xi, 1:4)
  expect_identical(format(r$index), format(tr))
  # Zones differ: matched as instants, shown in the zone of x.
  tb2 <- in_zone(q, "Asia/Tokyo")
  expect_identical(ord_match(tr, tb2, roll = "nearest"), c(1L, 3L, 4L, 4L))
})

test_that("as-of arguments are checked", {
  d <- kalo(c("2024-01-05", "2024-01-20"))
  expect_error(ord_match(d, d, roll = "back"), "`roll` must be one of")
  expect_error(ord_match(d, d, tolerance = 3), "as-of matches only")
  expect_error(ord_match(d, d, roll = "forward", tolerance = "1 month"), "does not measure a kalo date")
  expect_error(ord_match(d, d, roll = "forward", tolerance = -1), "at least 0")
  expect_error(ord_match(d, d, roll = "forward", tolerance = c(1, 2)), "single number")
  expect_error(ord_merge(d, d, all = TRUE, roll = "forward"), "no `all = TRUE`")
  expect_error(ord_match(rev(d), d, roll = "forward"), "must be sorted")
})

test_that("as-of matches agree with a keyed data.table rolling join", {
  skip_if_not(has_pkg("data.table"))
  set.seed(3)
  x <- sort(as.POSIXct("2024-01-01", tz = "UTC") + sample(1e6, 2000))
  y <- sort(as.POSIXct("2024-01-01", tz = "UTC") + sample(1e6, 1500))
  y <- y[!duplicated(y)]
  X <- data.table::data.table(t = x, i = seq_along(x))
  Y <- data.table::data.table(t = y, yi = seq_along(y))
  data.table::setkey(X, t)
  data.table::setkey(Y, t)
  kx <- kalo(x)
  ky <- kalo(y)
  # Evaluated where data.table's `[` is in effect (not in the package's
  # namespace, which does not import it).
  dt_roll <- function(r) eval(quote(Y[X, roll = r]$yi), list2env(list(X = X, Y = Y, r = r), parent = globalenv()))
  for (roll in list(list(TRUE, "backward"), list(-Inf, "forward"), list("nearest", "nearest"))) {
    expect_identical(ord_match(kx, ky, roll = roll[[2]]), dt_roll(roll[[1]]), info = roll[[2]])
  }
  dt <- dt_roll(600)
  expect_identical(ord_match(kx, ky, roll = "backward", tolerance = "10 min"), dt)
})

test_that("gaps and completion over the kinds", {
  cases <- list(
    list(x = kalo(c("2020", "2021", "2024")), step = NULL, gaps = "2022 -- 2023", n = 2L),
    list(x = kalo(c("2023Q3", "2024Q2")), step = 1, gaps = "2023Q4 -- 2024Q1", n = 2L),
    list(x = kalo(c("2023-11", "2024-02", "2024-03")), step = NULL, gaps = "2023-12 -- 2024-01", n = 2L),
    list(x = kalo(c("2024-W01", "2024-W03")), step = 1, gaps = "2024-W02 -- 2024-W02", n = 1L),
    list(x = kalo(c("2024-01-01", "2024-01-15", "2024-01-29", "2024-03-11")), step = "2 weeks",
         gaps = c("2024-02-12 -- 2024-02-26"), n = 2L),
    list(x = kalo(c("2024-01-31", "2024-02-29", "2024-05-31")), step = "month",
         gaps = "2024-03-31 -- 2024-04-30", n = 2L),
    list(x = kalo(c("2024-01-01", "2024-01-02")), step = NULL, gaps = character(), n = integer()),
    list(x = kalo(c("09:00", "09:15", "10:00")), step = "15 min", gaps = "09:30 -- 10:00", n = 2L),
    list(x = kalo("2024-03-31 01:00", tz = "Europe/Berlin") + 3600 * c(0, 3), step = "hour",
         gaps = "2024-03-31 03:00+0200 -- 2024-03-31 05:00+0200", n = 2L)
  )
  for (cs in cases) {
    g <- ord_gaps(cs$x, cs$step)
    expect_identical(format(g$gap), cs$gaps, info = format(cs$x)[1])
    expect_identical(g$n, cs$n, info = format(cs$x)[1])
    done <- ord_complete(cs$x, cs$step)
    expect_identical(done$index[!is.na(done$pos)], cs$x, info = format(cs$x)[1])
    expect_identical(sum(is.na(done$pos)), sum(cs$n))
    # Calendar months from a month's end clamp from the first element, as seq() does.
    if (!identical(cs$step, "month")) expect_true(is_regular(done$index, cs$step))
  }
  v <- c(10, 20, 30)
  d <- kalo(c("2024-01-01", "2024-01-03", "2024-01-04"))
  done <- ord_complete(d)
  expect_identical(v[done$pos], c(10, NA, 20, 30))
  expect_identical(ord_complete(d[0])$pos, integer())
  expect_identical(nrow(ord_gaps(d[1])), 0L)
  expect_identical(ord_complete(d[2])$pos, 1L)
  expect_identical(ord_complete(d[2])$index, d[2])
  dup <- kalo(c("2024-01-01", "2024-01-01", "2024-01-03"))
  expect_identical(ord_complete(dup, 1)$pos, c(1L, NA, 3L))
})

test_that("gaps: bad steps and off-grid elements are errors", {
  d <- kalo(c("2024-01-01", "2024-01-04", "2024-01-05"))
  expect_error(ord_gaps(d, 2), "Element 2 of `x` \\(2024-01-04\\) is not on the regular index")
  expect_error(ord_gaps(d, 0), "positive step")
  expect_error(ord_gaps(d, "fortnight"), "`step` must be a unit")
  expect_error(ord_complete(kalo("2024-01") + c(0, 1), "day"), "can't be shifted|does not hold")
  expect_error(ord_complete(utc(c("2000-01-01 00:00", "2024-01-01 00:00")), "1 sec"), "would be completed")
  expect_error(ord_gaps(rev(d)), "must be sorted")
})

test_that("periods and aggregation agree with tapply over floor_to", {
  set.seed(9)
  t <- sort(kalo("2024-03-30 00:00", tz = "Europe/Berlin") + sample(4 * 86400, 500))
  v <- round(rnorm(500), 3)
  v[c(5, 77)] <- NA
  for (unit in c("15 min", "hour", "day", "week", "month")) {
    f <- floor_to(t, unit)
    p <- ord_periods(t, unit)
    expect_identical(p$period, ord_unique(f), info = unit)
    expect_identical(p$end - p$start + 1L, as.vector(table(as.numeric(f))), info = unit)
    ref <- function(fun) as.vector(tapply(v, as.numeric(f), fun))
    expect_equal(ord_aggregate(v, t, unit, "sum")$value, ref(sum), info = unit)
    expect_equal(ord_aggregate(v, t, unit, mean, na.rm = TRUE)$value, ref(function(z) mean(z, na.rm = TRUE)))
    expect_identical(ord_aggregate(v, t, unit, "count")$value, as.integer(ref(length)))
    expect_identical(ord_aggregate(v, t, unit, "last")$value, ref(function(z) z[length(z)]))
    expect_equal(ord_aggregate(v, t, unit, function(z) sd(z))$value, ref(sd))
  }
  d <- kalo(c("2024-01-03", "2024-01-20", "2024-02-11", "2024-04-02"))
  a <- ord_aggregate(c(5L, 3L, 8L, 1L), d, "quarter", "max")
  expect_identical(a$value, c(8L, 1L))
  expect_identical(format(a$period), c("2024-01-01", "2024-04-01"))
  expect_identical(ord_aggregate(c(TRUE, NA, TRUE, FALSE), d, "month", "sum", na.rm = TRUE)$value, c(1, 1, 0))
  expect_identical(ord_aggregate(letters[1:4], d, "month", "first")$value, c("a", "c", "d"))
  r <- ord_aggregate(1:4, d, "year", range)
  expect_identical(r$value, list(c(1L, 4L)))
  expect_identical(nrow(ord_periods(d[0], "month")), 0L)
})

test_that("periods of blocks of seconds are the runs of floor_to, also at microseconds from an edge", {
  set.seed(12)
  # Zones with offsets that change by an hour, by half an hour, by a quarter
  # (Kathmandu, 1986) and by seconds (Amsterdam's +00:19:32 until 1937).
  cases <- list(
    list("UTC", "2024-01-01", 40 * 86400),
    list("Europe/Berlin", "2024-03-29", 3 * 86400),
    list("Europe/Berlin", "2024-10-26", 3 * 86400),
    list("Australia/Lord_Howe", "2024-04-06", 2 * 86400),
    list("Asia/Kathmandu", "1985-12-31", 2 * 86400),
    list("Europe/Amsterdam", "1937-06-30", 2 * 86400),
    list("America/New_York", "1960-01-01", 3 * 365 * 86400)
  )
  for (cs in cases) {
    t0 <- as.numeric(kalo(cs[[2]], "datetime", tz = cs[[1]]))
    grid <- t0 + seq(0, cs[[3]], by = 300)
    near <- c(outer(sample(grid, 200), c(-1e-6, -5e-7, 0, 5e-7, 1e-6, 1), `+`))
    s <- sort(c(t0 + runif(2000, 0, cs[[3]]), grid[seq(1, length(grid), length.out = 500)], near))
    t <- new_kalo(s, "datetime", tz = cs[[1]])
    t <- t[!is.na(t)]
    for (unit in c("1 sec", "90 sec", "15 min", "hour", "2 hours", "8 hours")) {
      p <- ord_periods(t, unit)
      f <- floor_to(t, unit)
      st <- K("run_starts", as.numeric(f))
      expect_identical(p$start, st, info = paste(cs[[1]], cs[[2]], unit))
      expect_identical(p$period, f[st], info = paste(cs[[1]], cs[[2]], unit))
    }
  }
})

test_that("periods: arguments are checked", {
  d <- kalo(c("2024-01-03", "2024-01-20"))
  expect_error(ord_periods(d, "fortnight"), "`unit` must be a unit")
  expect_error(ord_periods(d, "hour"), "can't be rounded to seconds")
  expect_error(ord_aggregate(1:3, d, "month"), "one value per element")
  expect_error(ord_aggregate(1:2, d, "month", "median"), "`fun` must be a function or one of")
  expect_error(ord_aggregate(1:2, d, "month", na.rm = NA), "`na.rm` must be TRUE or FALSE")
  expect_error(ord_periods(rev(d), "month"), "must be sorted")
})

test_that("periods around every daylight-saving change are increasing runs of floor_to (full tier)", {
  skip_unless_full()
  set.seed(11)
  for (tz in c("Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "America/Sao_Paulo")) {
    tr <- as.numeric(seq(as.POSIXct("2000-01-01", tz = "UTC"), as.POSIXct("2030-01-01", tz = "UTC"), by = "1 hour"))
    off <- as.POSIXlt(.POSIXct(tr, tz = tz))$gmtoff
    edges <- tr[which(diff(off) != 0) + 1L]
    s <- sort(c(outer(edges, seq(-3 * 3600, 3 * 3600, by = 137), `+`)) + runif(1, 0, 60))
    t <- kalo(as.POSIXct(s, origin = "1970-01-01", tz = tz))
    for (unit in c("15 min", "hour", "2 hours", "day")) {
      p <- ord_periods(t, unit)
      f <- floor_to(t, unit)
      expect_false(is.unsorted(raw_of_r <- as.numeric(p$period), strictly = TRUE), info = paste(tz, unit))
      expect_identical(as.numeric(f), rep(raw_of_r, p$end - p$start + 1L), info = paste(tz, unit))
    }
  }
})

test_that("as-of matches against the model on long random vectors (full tier)", {
  skip_unless_full()
  set.seed(12)
  for (i in 1:20) {
    x <- sort(round(runif(2e5, 0, 1e7), sample(0:2, 1)))
    y <- sort(round(runif(1e5, 0, 1e7), sample(0:2, 1)))
    kx <- new_kalo(x, "datetime", tz = "UTC")
    ky <- new_kalo(y, "datetime", tz = "UTC")
    b <- findInterval(x, y)
    f <- findInterval(x, y, left.open = TRUE) + 1L
    b[b == 0] <- NA
    f[f > length(y)] <- NA
    expect_identical(ord_match(kx, ky, roll = "backward"), b)
    expect_identical(ord_match(kx, ky, roll = "forward"), f)
    db <- x - y[b]
    df <- y[f] - x
    near <- ifelse(is.na(df) | (!is.na(db) & db <= df), b, f)
    expect_identical(ord_match(kx, ky, roll = "nearest"), near)
    tol <- runif(1, 0, 200)
    near[pmin(db, df, na.rm = TRUE) > tol] <- NA
    expect_identical(ord_match(kx, ky, roll = "nearest", tolerance = tol), near)
  }
})
