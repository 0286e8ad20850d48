# Business-day routines against a plain R model: every date of 2000-2030
# flagged, counted with cumsum and looked up by position.

bizday_model <- function(weekend, hol, from = -3653L, to = 25000L) {
  days <- from:to
  wd <- (days + 3L) %% 7L + 1L
  biz <- !(wd %in% weekend) & !(days %in% hol)
  list(days = days, biz = biz, cum = c(0L, cumsum(biz)), bdays = days[biz])
}
# Business days in [a, b) of the model.
m_count <- function(m, d) m$cum[d - m$days[1] + 1L]

calendars <- function() {
  set.seed(2000)
  all <- 10957:22280  # 2000-01-01 ... 2030-12-31
  list(
    list(weekend = 6:7, hol = sort(sample(all, 400))),
    list(weekend = c(5L, 6L), hol = sort(sample(all, 2500))),
    list(weekend = integer(), hol = integer()),
    list(weekend = c(1L, 3L, 4L, 5L, 6L, 7L), hol = sort(sample(all, 300)))
  )
}

test_that("every date of 2000-2030 against the model, with random holidays", {
  days <- 10957:22280
  for (cal in calendars()) {
    m <- bizday_model(cal$weekend, cal$hol)
    info <- paste(cal$weekend, collapse = ",")
    expect_identical(K("bizday_is", days, cal$weekend, cal$hol), m$biz[days - m$days[1] + 1L], info = info)
    # Shifts by n: the model's business day at count + n.
    for (n in c(-25L, -1L, 0L, 1L, 7L)) {
      base <- if (n > 0) m_count(m, days + 1L) - 1L else m_count(m, days)
      want <- m$bdays[base + n + 1L]
      expect_identical(K("bizday_add", days, n, cal$weekend, cal$hol), want, info = paste(info, n))
    }
    to <- days + sample(-60:60, length(days), replace = TRUE)
    expect_identical(K("bizday_diff", days, to, cal$weekend, cal$hol),
                     m_count(m, to) - m_count(m, days), info = info)
    # n-th and n-th last business day of every month.
    ms <- as.integer(seq(as.Date("2000-01-01"), as.Date("2030-12-01"), by = "month"))
    me <- c(ms[-1], as.integer(as.Date("2031-01-01")))
    for (n in c(1L, 5L, 23L, -1L, -3L)) {
      k <- if (n > 0) m_count(m, ms) + n - 1L else m_count(m, me) + n
      want <- m$bdays[k + 1L]
      want[!(want >= ms & want < me)] <- NA
      expect_identical(K("bizday_nth", ms, me, n, cal$weekend, cal$hol), want, info = paste(info, n))
    }
  }
})

test_that("holidays: repeats, NA and weekend days ignored; unsorted refused", {
  expect_identical(K("bizday_is", 19908L, 6:7, c(NA, 19908L, 19908L, 19910L)), FALSE)
  expect_identical(K("bizday_add", 19909L, 1L, 6:7, c(19910L, 19911L)), 19912L)
  expect_error(K("bizday_is", 19908L, 6:7, c(19909L, 19908L)), "sorted")
  # A weekend of every day leaves no business day.
  expect_identical(K("bizday_is", 19908L, 1:7, integer()), FALSE)
  expect_identical(K("bizday_add", 19908L, 1L, 1:7, integer()), NA_integer_)
  expect_identical(K("bizday_diff", 19908L, 19999L, 1:7, integer()), 0L)
})

test_that("limits: results outside the valid dates are NA, counts that overflow are NA", {
  expect_identical(K("bizday_add", c(DATE_MAX, DATE_MIN, NA), c(5L, -5L, 1L), 6:7, integer()), rep(NA_integer_, 3))
  expect_identical(K("bizday_add", 0L, .Machine$integer.max, integer(), integer()), NA_integer_)
  expect_identical(K("bizday_diff", -.Machine$integer.max, .Machine$integer.max, integer(), integer()), NA_integer_)
  expect_identical(K("bizday_diff", DATE_MIN, DATE_MAX, integer(), integer()), DATE_MAX - DATE_MIN)
  expect_identical(K("bizday_nth", 19905L, 19936L, c(0L, 24L, -24L, NA), 6:7, integer()), rep(NA_integer_, 4))
})

test_that("business-day routines survive gctorture", {
  res <- under_gctorture(list(
    K("bizday_is", 19905:19906, 6:7, 19908L), K("bizday_add", 19908L, c(-1L, 3L), 6:7, 19908L),
    K("bizday_diff", 19905L, 19912L, 6:7, 19908L), K("bizday_nth", 19905L, 19936L, -1L, 6:7, 19908L)))
  expect_identical(res, list(c(TRUE, TRUE), c(19907L, 19913L), 4L, 19935L))
})

test_that("every date of 1900-2100 against the model, many calendars (full tier)", {
  skip_unless_full()
  set.seed(1900)
  days <- -25567:47846
  for (i in 1:12) {
    weekend <- sort(sample(7, sample(0:6, 1)))
    hol <- sort(sample(days, sample(c(0, 10, 1000, 20000), 1)))
    m <- bizday_model(weekend, hol, from = -32000L, to = 54000L)
    expect_identical(K("bizday_is", days, weekend, hol), m$biz[days - m$days[1] + 1L])
    n <- sample(-300:300, length(days), replace = TRUE)
    base <- ifelse(n > 0, m_count(m, days + 1L) - 1L, m_count(m, days))
    expect_identical(K("bizday_add", days, n, weekend, hol), m$bdays[base + n + 1L], info = i)
  }
})
