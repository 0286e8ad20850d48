# Numeric forms of indices: yyyyq, yyyymm, yyyyww, yyyymmdd and their recognition.

as_date <- function(d) structure(as.double(d), class = "Date")

# Numbers of every valid date and of every valid week, from this library's
# civil fields (checked on their own elsewhere); clock and base R confirm them
# below. The ISO year of a week is that of its Thursday.
ALL_NUMS <- K("d2y", ALL_DATES) * 10000L + (K("d2m", ALL_DATES) %% 12L + 1L) * 100L + K("d2day", ALL_DATES)
ALL_WEEKS <- seq.int(WEEK_MIN, WEEK_MAX)
ALL_WEEK_NUMS <- K("w2y", ALL_WEEKS) * 100L + K("w2week", ALL_WEEKS)

test_that("the documented cases convert as tabled", {
  cases <- list(
    list("num2q", c(20201L, 20204L, 20205L, 20200L, 1L, 99994L, 100001L, -20201L, NA),
         c(8080L, 8083L, NA, NA, 0L, 39999L, NA, NA, NA)),
    list("q2num", c(8080L, 0L, 39999L, NA), c(20201L, 1L, 99994L, NA)),
    list("num2m", c(202012L, 202013L, 202000L, 1L, 999912L, -202012L, NA),
         c(24251L, NA, NA, 0L, 119999L, NA, NA)),
    list("m2num", c(24251L, 0L, 119999L, NA), c(202012L, 1L, 999912L, NA)),
    list("num2w", c(202053L, 202153L, 202100L, 1L, 52L, 53L, 999952L, 999953L, NA),
         c(2661L, NA, NA, WEEK_MIN, WEEK_MIN + 51L, NA, WEEK_MAX, NA, NA)),
    list("w2num", c(2662L, 2609L, WEEK_MIN, WEEK_MAX, NA), c(202101L, 202001L, 1L, 999952L, NA)),
    list("num2d", c(20200229L, 20190229L, 19700101L, 101L, 99991231L, 20000230L, 20001301L,
                    20000100L, 100000101L, -19700101L, NA),
         c(18321L, NA, 0L, DATE_MIN, DATE_MAX, NA, NA, NA, NA, NA, NA)),
    list("d2num", c(0L, DATE_MIN, DATE_MAX, 18321L, NA), c(19700101L, 101L, 99991231L, 20200229L, NA))
  )
  got <- lapply(cases, function(cs) K(cs[[1]], cs[[2]]))
  expect_identical(got, lapply(cases, `[[`, 3))
})

test_that("num2d and d2num round-trip over every valid date", {
  expect_identical(K("d2num", ALL_DATES), ALL_NUMS)
  expect_identical(K("num2d", ALL_NUMS), ALL_DATES)
})

test_that("date numbers agree with clock over every valid date and with base R on a sample", {
  skip_unless_full()
  set.seed(72)
  # base R pads %Y to four digits from year 1000 on
  d <- c(sample(ALL_DATES[ALL_DATES >= as.integer(as.Date("1000-01-01"))], 50000L),
         as.integer(as.Date(c("1000-01-01", "1970-01-01", "2000-02-29", "9999-12-31"))))
  expect_identical(K("d2num", d), as.integer(format(as_date(d), "%Y%m%d")))
  lt <- as.POSIXlt(as_date(d), tz = "UTC")
  expect_identical(K("num2d", as.integer((lt$year + 1900L) * 10000L + (lt$mon + 1L) * 100L + lt$mday)), d)
  skip_if_not_installed("clock")
  ymd <- clock::as_year_month_day(as_date(ALL_DATES))
  expect_identical(ALL_NUMS, clock::get_year(ymd) * 10000L + clock::get_month(ymd) * 100L + clock::get_day(ymd))
})

test_that("num2d gives NA exactly for the numbers that are not dates", {
  # Any integer maps to the date whose number it is, or to NA.
  set.seed(71)
  v <- c(0:2000000, 99980000:99991400, 100000000:100000200,
         sample.int(.Machine$integer.max, 2e5), -sample.int(.Machine$integer.max, 1e4),
         .Machine$integer.max, -.Machine$integer.max)
  expect_identical(K("num2d", v), ALL_DATES[match(v, ALL_NUMS)])
})

test_that("num2w and w2num round-trip over every valid week", {
  skip_unless_full()
  expect_identical(K("w2num", ALL_WEEKS), ALL_WEEK_NUMS)
  expect_identical(K("num2w", ALL_WEEK_NUMS), ALL_WEEKS)
  v <- c(0:20000, 99990000:100000, 201950:202160, -202001L, .Machine$integer.max)
  expect_identical(K("num2w", v), ALL_WEEKS[match(v, ALL_WEEK_NUMS)])
})

test_that("week numbers agree with base R's %G%V and with clock's ISO weeks", {
  # Thursdays from year 1000 on, where base R pads %G to four digits
  set.seed(73)
  w <- ALL_WEEKS[7 * ALL_WEEKS >= as.integer(as.Date("1000-01-01"))]
  w <- c(sample(w, 100000L), range(w))
  expect_identical(K("w2num", w), as.integer(format(as_date(7 * w), "%G%V")))
  skip_if_not_installed("clock")
  iso <- clock::as_iso_year_week_day(as_date(7 * ALL_WEEKS))
  expect_identical(ALL_WEEK_NUMS, clock::get_year(iso) * 100L + clock::get_week(iso))
})

test_that("quarter and month numbers round-trip and reject everything else", {
  q <- 0:39999
  qn <- (q %/% 4L) * 10L + q %% 4L + 1L
  expect_identical(K("q2num", q), qn)
  expect_identical(K("num2q", qn), q)
  m <- 0:119999
  mn <- (m %/% 12L) * 100L + m %% 12L + 1L
  expect_identical(K("m2num", m), mn)
  expect_identical(K("num2m", mn), m)
  v <- c(-1000:1000000, .Machine$integer.max, -.Machine$integer.max)
  expect_identical(K("num2q", v), q[match(v, qn)])
  expect_identical(K("num2m", v), m[match(v, mn)])
})

test_that("the reverse conversions stay within int32 for any index", {
  big <- c(.Machine$integer.max, -.Machine$integer.max, 2e9L, -2e9L)
  for (f in c("q2num", "m2num", "w2num", "d2num")) {
    r <- K(f, big)
    expect_type(r, "integer")
    expect_length(r, 4L)
  }
  # Far-out indices whose numbers do not fit an int32 are NA.
  expect_identical(K("q2num", .Machine$integer.max), NA_integer_)
  expect_identical(K("m2num", -.Machine$integer.max), NA_integer_)
  # Negative quarters and months follow truncating division.
  expect_identical(K("q2num", c(-1L, -5L)), c(0L, -10L))
  expect_identical(K("m2num", c(-1L, -13L)), c(0L, -100L))
})

test_that("autoparse_num recognises one consistent kind or answers NULL", {
  ok <- list(
    list(c(2020L, 2021L, NA), list(c(2020L, 2021L, NA), "y")),
    list(c(NA, 1800L, 2199L), list(c(NA, 1800L, 2199L), "y")),
    list(c(20201L, 20213L), list(c(8080L, 8086L), "q")),
    list(c(202012L, NA, 180001L), list(c(24251L, NA, 21600L), "m")),
    list(c(20200229L, 21991231L, 18000101L), list(K("num2d", c(20200229L, 21991231L, 18000101L)), "d")),
    list(TRUE, NULL)  # logical data is integer data: 1 is no calendar number
  )
  expect_identical(lapply(ok, function(cs) K("autoparse_num", cs[[1]])), lapply(ok, `[[`, 2))
  null <- list(c(2020L, 202001L), 1799L, 2200L, c(NA, NA), integer(), c(20200L, 20201L),
               c(20201L, 2020L), 202013L, 20190229L, 17991231L, 22000101L, c(2020L, -2020L),
               .Machine$integer.max, -.Machine$integer.max, c(202001L, 20200101L))
  expect_true(all(vapply(null, function(v) is.null(K("autoparse_num", v)), TRUE)))
  # Dates are checked against their month and leap year.
  expect_null(K("autoparse_num", c(20200101L, 21000229L)))
  expect_identical(K("autoparse_num", c(20000229L, NA))[[1]], c(11016L, NA))
})

test_that("names are copied by num2* and autoparse_num, not by *2num", {
  x <- c(a = 20201L, b = 20213L)
  for (f in c("num2q", "num2m", "num2w", "num2d")) expect_named(K(f, x), c("a", "b"))
  for (f in c("q2num", "m2num", "w2num", "d2num")) expect_null(names(K(f, x)))
  expect_named(K("autoparse_num", x)[[1]], c("a", "b"))
  expect_null(names(K("autoparse_num", x)))
  for (f in c("num2q", "num2m", "num2w", "num2d", "q2num", "m2num", "w2num", "d2num")) {
    expect_identical(K(f, integer()), integer())
    expect_identical(K(f, c(NA_integer_, NA_integer_)), c(NA_integer_, NA_integer_))
  }
})

test_that("wrong argument types are clean R errors", {
  for (f in c("num2q", "num2m", "num2w", "num2d", "q2num", "m2num", "w2num", "d2num", "autoparse_num")) {
    expect_error(K(f, 20201), "integer")
    expect_error(K(f, "20201"), "integer")
    expect_error(K(f, NULL), "integer")
  }
})

test_that("the routines survive garbage collection at every allocation", {
  skip_unless_full()
  x <- c(a = 20200229L, b = NA)
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- K("num2d", x)
  b <- K("d2num", 18321L)
  d <- K("autoparse_num", x)
  w <- K("num2w", 202053L)
  gctorture(FALSE)
  expect_identical(a, c(a = 18321L, b = NA))
  expect_identical(b, 20200229L)
  expect_identical(d, list(c(a = 18321L, b = NA), "d"))
  expect_identical(w, 2661L)
})
