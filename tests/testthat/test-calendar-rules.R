# Calendar shifts and weekday rules.

imax <- .Machine$integer.max
ymd <- function(s) as.integer(as.Date(s))
mi <- function(y, m) 12L * y + m - 1L  # month index

test_that("shifts and weekday rules give the calendar's answers", {
  cases <- list(
    list("inc_d_by_m",
         list(ymd(c("1970-01-31", "2020-01-31", "2020-02-29", "2020-02-29", "2021-03-31", "9999-12-31",
                    "9999-12-31", "0000-01-15", "2024-05-15", "0000-03-31")),
              c(1L, 1L, 12L, 48L, -1L, 1L, -1L, -1L, 0L, -1L)),
         c(58L, ymd(c("2020-02-29", "2021-02-28", "2024-02-29", "2021-02-28")), NA, ymd("9999-11-30"), NA,
           ymd(c("2024-05-15", "0000-02-29")))),
    list("inc_w_by_y", list(c(2661L, 2661L, 2661L, 2609L, 2609L, 2609L, WEEK_MIN),
                            c(1L, 6L, 0L, -2020L, -2021L, 7981L, 9999L)),
         c(2713L, 2974L, 2661L, -102789L, NA, NA, 418934L)),
    list("lastdwinmonth", list(c(5L, 7L, 1L, 0L, 8L, 6L), c(mi(2024L, 5L), mi(2024L, 5L), 119999L, 1L, 1L, 0L)),
         c(ymd(c("2024-05-31", "2024-05-26", "9999-12-27")), NA, NA, ymd("0000-01-29"))),
    list("nthdwinmonth", list(c(5L, 5L, 4L, 0L, 6L, 1L, 5L), c(1L, 1L, 4L, 1L, 1L, 6L, 2L),
                              c(mi(2024L, 7L), mi(2024L, 6L), mi(2024L, 11L), 1L, 1L, 0L, mi(2024L, 2L))),
         c(ymd(c("2024-07-29", NA, "2024-11-28", NA, NA, "0000-01-01")), NA)),
    list("nthdwafter", list(c(1L, 1L, 2L, 1L, 0L, 1L, -1L), c(4L, 5L, 4L, 5L, 4L, 5L, 4L),
                            c(0L, 0L, 0L, 2932896L, 0L, 2932895L, 0L)),
         c(7L, 1L, 14L, NA, NA, 2932896L, NA)),
    list("nthdwbefore", list(c(1L, 1L, 1L, 2L, 1L, 1L), c(4L, 3L, 1L, 4L, 6L, 0L), c(0L, 0L, -719528L, 0L, -719527L, 0L)),
         c(-7L, -1L, NA, -14L, -719528L, NA))
  )
  got <- lapply(cases, function(cs) do.call(K, c(list(cs[[1]]), cs[[2]])))
  expect_identical(got, lapply(cases, `[[`, 3))
})

test_that("inc_d_by_m agrees with clock's add_months (invalid days to the month's last day)", {
  skip_if_not_installed("clock")
  set.seed(1)
  n <- 200000L
  d <- c(sample(ALL_DATES, n, TRUE), ymd(c("2020-01-31", "2019-12-31", "0000-02-29", "9999-12-31")))
  k <- c(sample(-12000L:12000L, n, TRUE), 1L, 2L, 12L, -1L)
  # month-end days, where the clamping acts
  ends <- K("last_day_in_month", sample(0:119999, 20000L, TRUE))
  d <- c(d, ends, ends - 1L, ends - 2L)
  k <- c(k, sample(-30L:30L, 60000L, TRUE))
  ref <- as.integer(clock::add_months(Date(d), k, invalid = "previous"))
  ref[ref < DATE_MIN | ref > DATE_MAX] <- NA
  expect_identical(K("inc_d_by_m", d, k), ref)
})

test_that("inc_d_by_m shifts dates far outside the valid range back into it exactly", {
  skip_if_not_installed("clock")
  set.seed(2)
  # clock's calendar spans about -32767 ... 32767
  d <- sample(-11000000L:11000000L, 50000L, TRUE)
  lt <- as.POSIXlt(Date(d), tz = "UTC")
  target <- sample(0:119999, 50000L, TRUE)
  k <- target - (12L * (lt$year + 1900L) + lt$mon)
  ref <- as.integer(clock::add_months(Date(d), k, invalid = "previous"))
  expect_identical(K("inc_d_by_m", d, k), ref)
})

test_that("inc_d_by_m and inc_w_by_y take counts near the int32 limits and NA", {
  d <- c(0L, DATE_MIN, DATE_MAX, imax, -imax, NA, 0L)
  k <- c(imax, -imax, -imax, -imax, imax, 1L, NA)
  expect_identical(K("inc_d_by_m", d, k), rep(NA_integer_, 7))
  w <- c(0L, WEEK_MIN, WEEK_MAX, imax, -imax, NA, 0L)
  expect_identical(K("inc_w_by_y", w, k), rep(NA_integer_, 7))
  # dates and weeks at the int32 limits are taken apart exactly: the calendar
  # repeats every 400 years (146097 days, 20871 weeks)
  for (x in c(imax, -imax) + 0) {
    c400 <- (x - DATE_MIN) %/% 146097
    d0 <- as.integer(x - 146097 * c400)
    k <- c(-4800L, 0L, 7L, 5000L) - as.integer(4800 * c400) + 12L * 1000L
    expect_identical(K("inc_d_by_m", as.integer(x), k), K("inc_d_by_m", d0, k + as.integer(4800 * c400)))
    expect_false(anyNA(K("inc_d_by_m", as.integer(x), k)))
    c400 <- (x - WEEK_MIN) %/% 20871
    w0 <- as.integer(x - 20871 * c400)
    k <- c(0L, 1L, 1000L) - as.integer(400 * c400) + 1000L
    expect_identical(K("inc_w_by_y", as.integer(x), k), K("inc_w_by_y", w0, k + as.integer(400 * c400)))
    expect_false(anyNA(K("inc_w_by_y", as.integer(x), k)))
  }
})

test_that("inc_w_by_y keeps the ISO week and turns week 53 into 52 where the year has no 53", {
  w <- WEEK_MIN:WEEK_MAX
  y <- K("w2y", w)
  j <- K("w2week", w)
  for (k in c(-400L, -7L, -1L, 0L, 1L, 5L, 6L, 28L, 400L)) {
    y2 <- y + k
    j2 <- ifelse(j == 53L & K("weeks_in_year", y2) == 52L, 52L, j)
    expect_identical(K("inc_w_by_y", w, k), K("validate_yw", y2, j2), info = k)
  }
})

test_that("inc_w_by_y reads the ISO year of weeks far outside the valid range", {
  skip_if_not_installed("clock")
  set.seed(3)
  w <- c(WEEK_MIN - 1L, sample(-1500000L:1500000L, 20000L, TRUE))
  iso <- clock::as_iso_year_week_day(Date(7 * w))
  y <- clock::get_year(iso)
  j <- clock::get_week(iso)
  y2 <- sample(0:9999, length(w), TRUE)
  j2 <- ifelse(j == 53L & K("weeks_in_year", y2) == 52L, 52L, j)
  expect_identical(K("inc_w_by_y", w, y2 - y), K("validate_yw", y2, j2))
  # 0000-01-01 lies in the last week of year -1 (which has 52 weeks)
  expect_identical(K("inc_w_by_y", WEEK_MIN - 1L, 1L), K("validate_yw", 0L, 52L))
})

test_that("lastdwinmonth and nthdwinmonth agree with clock's year_month_weekday", {
  skip_if_not_installed("clock")
  m <- 0:119999
  for (u in 1:7) {
    cu <- u %% 7L + 1L  # clock numbers weekdays from Sunday
    last <- clock::year_month_weekday(m %/% 12L, m %% 12L + 1L, cu, "last")
    expect_identical(K("lastdwinmonth", u, m), as.integer(as.Date(last)), info = u)
    for (n in 1:5) {
      x <- clock::year_month_weekday(m %/% 12L, m %% 12L + 1L, cu, n)
      ref <- as.integer(as.Date(clock::invalid_resolve(x, invalid = "NA")))
      expect_identical(K("nthdwinmonth", n, u, m), ref, info = paste(n, u))
    }
  }
})

test_that("nthdwafter and nthdwbefore find the n-th weekday strictly after or before", {
  set.seed(4)
  d <- sample(ALL_DATES, 50000L, TRUE)
  n <- sample(1:60, 50000L, TRUE)
  u <- sample(1:7, 50000L, TRUE)
  wd <- K("day_of_week", d)
  after <- d + (u - wd - 1L) %% 7L + 1L + 7L * (n - 1L)
  before <- d - ((wd - u - 1L) %% 7L + 1L) - 7L * (n - 1L)
  after[after > DATE_MAX] <- NA
  before[before < DATE_MIN] <- NA
  expect_identical(K("nthdwafter", n, u, d), after)
  expect_identical(K("nthdwbefore", n, u, d), before)
  # the first occurrence is 1 to 7 days away and on the weekday asked for
  a1 <- K("nthdwafter", 1L, u, d)
  ok <- !is.na(a1)
  expect_true(all(a1[ok] - d[ok] >= 1L & a1[ok] - d[ok] <= 7L))
  expect_identical(K("day_of_week", a1[ok]), u[ok])
})

test_that("nthdwafter matches clock's date_shift to the next weekday", {
  skip_if_not_installed("clock")
  d <- sample(ALL_DATES[ALL_DATES < DATE_MAX - 7L], 20000L)
  for (u in 1:7) {
    nxt <- clock::date_shift(Date(d), clock::weekday(u %% 7L + 1L), which = "next", boundary = "advance")
    prv <- clock::date_shift(Date(d), clock::weekday(u %% 7L + 1L), which = "previous", boundary = "advance")
    expect_identical(K("nthdwafter", 1L, u, d), as.integer(nxt), info = u)
    keep <- d > DATE_MIN + 7L
    expect_identical(K("nthdwbefore", 3L, u, d[keep]), as.integer(prv)[keep] - 14L, info = u)
  }
})

test_that("huge occurrence numbers and extreme dates give NA without overflow", {
  expect_identical(K("nthdwafter", c(imax, imax, 1L, 1L, 1L), c(1L, 7L, 1L, 1L, NA), c(0L, -imax, imax, 0L, 0L)),
                   c(NA, NA, NA, 4L, NA))
  expect_identical(K("nthdwbefore", c(imax, imax, 1L, 1L), c(1L, 7L, 1L, NA), c(0L, imax, -imax, 0L)),
                   rep(NA_integer_, 4))
  # the date itself is not range-tested: only the limit on the far side applies
  wd <- function(d) (d + 3) %% 7 + 1  # in doubles
  expect_identical(K("nthdwafter", 1L, 1L, -imax), as.integer(-imax + (1 - wd(-imax) - 1) %% 7 + 1))
  expect_identical(K("nthdwbefore", 1L, 1L, imax), as.integer(imax - ((wd(imax) - 1 - 1) %% 7 + 1)))
  # month indices outside the valid range give NA
  expect_identical(K("lastdwinmonth", 1L, c(-1L, 120000L, imax, -imax, NA)), rep(NA_integer_, 5))
  expect_identical(K("nthdwinmonth", 1L, 1L, c(-1L, 120000L, imax, -imax, NA)), rep(NA_integer_, 5))
})

test_that("shifts and rules recycle and take names from the first full-length argument", {
  expect_recycles("inc_d_by_m", list(ymd(c("2020-01-31", NA, "2021-03-31", "0000-01-15", "9999-12-31", "1970-01-01")),
                                     c(1L, 2L, -1L, -1L, 1L, 1000L)))
  expect_recycles("inc_w_by_y", list(c(2661L, 0L, NA, WEEK_MIN, WEEK_MAX, 1000L), c(1L, 6L, 0L, -1L, 1L, NA)))
  expect_recycles("lastdwinmonth", list(c(5L, 7L, 1L, 0L, NA, 3L), c(mi(2024L, 5L), 0L, 119999L, 5L, 7L, 200L)))
  expect_recycles("nthdwinmonth", list(c(5L, 1L, 4L, 2L, NA, 3L), c(1L, 7L, 4L, 3L, 2L, 1L), c(24294L, 0L, 24298L, 5L, 6L, 7L)))
  expect_recycles("nthdwafter", list(c(1L, 2L, 3L, 0L, 1L, NA), c(4L, 5L, 6L, 7L, 1L, 2L), c(0L, 10L, NA, 2932890L, -5L, 7L)))
  expect_recycles("nthdwbefore", list(c(1L, 2L, 3L, 0L, 1L, NA), c(4L, 5L, 6L, 7L, 1L, 2L), c(0L, 10L, NA, -719520L, -5L, 7L)))
  expect_identical(K("nthdwafter", NA_integer_, 1:3, c(a = 0L, b = 1L, c = 2L)), c(a = NA_integer_, b = NA, c = NA))
  expect_identical(K("inc_d_by_m", integer(0), 1:3), integer(0))
})

test_that("wrong argument types are a clean error", {
  expect_error(K("inc_d_by_m", 0, 1L), "integer")
  expect_error(K("inc_w_by_y", 0L, "1"), "integer")
  expect_error(K("lastdwinmonth", 1L, 24000), "integer")
  expect_error(K("nthdwinmonth", 1L, 1L, NULL), "integer")
  expect_error(K("nthdwafter", 1, 1L, 1L), "integer")
  expect_error(K("nthdwbefore", 1L, list(1L), 1L), "integer")
})

test_that("shifts and rules survive garbage collection at every allocation", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- K("inc_d_by_m", c(a = 30L), 1:2)
  b <- K("nthdwinmonth", 5L, 1L, c(x = 24294L, y = 24293L))
  gctorture(FALSE)
  expect_identical(a, c(58L, 89L))
  expect_identical(b, c(x = 19933L, y = NA))
})

# ---- sequences --------------------------------------------------------------------
test_that("seq_add and seq_d_by_m write whole sequences, NA past the limits", {
  cases <- list(
    list("seq_add", list(19919L, 1L, 3L, "d"), 19919:19921),
    list("seq_add", list(DATE_MAX - 1L, 1L, 3L, "d"), c(DATE_MAX - 1L, DATE_MAX, NA)),
    list("seq_add", list(DATE_MIN + 1L, -1L, 3L, "d"), c(DATE_MIN + 1L, DATE_MIN, NA)),
    list("seq_add", list(119998L, 1L, 3L, "m"), c(119998L, 119999L, NA)),
    list("seq_add", list(9999L, -5000L, 4L, "y"), c(9999L, 4999L, NA, NA)),
    list("seq_add", list(8080L, 2L, 0L, "q"), integer()),
    list("seq_add", list(WEEK_MIN, imax, 3L, "w"), c(WEEK_MIN, NA, NA)),
    list("seq_add", list(NA_integer_, 1L, 2L, "d"), c(NA_integer_, NA)),
    list("seq_add", list(5L, NA_integer_, 2L, "d"), c(NA_integer_, NA)),
    list("seq_add", list(imax, imax, 3L, "d"), c(NA_integer_, NA, NA)),
    list("seq_d_by_m", list(ymd("2024-01-31"), 1L, 4L), ymd(c("2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"))),
    list("seq_d_by_m", list(ymd("2024-02-29"), -12L, 3L), ymd(c("2024-02-29", "2023-02-28", "2022-02-28"))),
    list("seq_d_by_m", list(ymd("9999-10-31"), 1L, 4L), c(ymd(c("9999-10-31", "9999-11-30", "9999-12-31")), NA)),
    list("seq_d_by_m", list(ymd("0000-01-31"), -imax, 2L), c(ymd("0000-01-31"), NA)),
    list("seq_d_by_m", list(imax, 1L, 2L), c(NA_integer_, NA)),
    list("seq_d_by_m", list(NA_integer_, 1L, 1L), NA_integer_)
  )
  got <- lapply(cases, function(cs) do.call(K, c(list(cs[[1]]), cs[[2]])))
  expect_identical(got, lapply(cases, `[[`, 3))
  expect_error(K("seq_add", 1L, 1L, -1L, "d"), "'n' must be a count")
  expect_error(K("seq_add", 1L, 1L, NA_integer_, "d"), "'n' must be a count")
  expect_error(K("seq_add", 1L, 1L, 2L, "t"), "'type' must be one of")
  expect_error(K("seq_add", 1, 1L, 2L, "d"), "integer")
  expect_error(K("seq_d_by_m", 1L, 1.5, 2L), "integer")
})

test_that("the sequences are the shifts of their first value", {
  set.seed(31)
  from <- c(sample(DATE_MIN:DATE_MAX, 200), ymd(c("2024-01-31", "2023-01-29", "2024-02-29")), DATE_MIN, DATE_MAX)
  for (f in from) {
    by <- sample(c(-400:400, -12000L, 12000L), 1)
    k <- 0:29
    expect_identical(K("seq_d_by_m", f, by, 30L), K("inc_d_by_m", rep(f, 30L), by * k))
    expect_identical(K("seq_add", f, by, 30L, "d"), K("validate_d", f + by * k))
  }
})

test_that("the sequences survive gctorture", {
  r <- under_gctorture(list(K("seq_add", 19919L, 2L, 3L, "d"), K("seq_d_by_m", ymd("2024-01-31"), 1L, 2L)))
  expect_identical(r, list(c(19919L, 19921L, 19923L), ymd(c("2024-01-31", "2024-02-29"))))
})
