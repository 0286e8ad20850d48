# Seconds-valued kinds: date-times and times of day.

imax <- .Machine$integer.max
T_MIN <- -62167165200; T_MAX <- 253402246800

# Microsecond rounding written independently: halves away from zero taken as
# trunc(y) + (fraction >= 0.5), which is exact (R's own round() rounds halves
# to even), then the same multiply-and-add.
round_half_away <- function(y) { t <- trunc(y); t + sign(y) * (abs(y - t) >= 0.5) }
ref_round_us <- function(x) { f <- floor(x); round_half_away((x - f) * 1e6) * 0.000001 + f }

test_that("microsecond rounding is bit-exact in its fixed order of operations", {
  expect_identical(K("validate_t", c(0.1, 1.23456789, 59.9999996)), c(0.09999999999999999, 1.2345679999999999, 60))
  expect_identical(sprintf("%.17g", K("validate_t", c(0.1, 1.23456789))), c("0.099999999999999992", "1.2345679999999999"))
  set.seed(5)
  x <- c(runif(1e5, T_MIN, T_MAX), runif(1e5, -1e4, 1e4), round(runif(1e4, -1e6, 1e6)) / 1e6 + 5e-7,
         (0:9999) / 1e4)
  expect_identical(K("validate_t", x), ref_round_us(x))
  h <- c(runif(1e5, 0, 86400), (0:86399) + 0.0000005, 86400 - (1:1000) * 1e-7)
  expect_identical(K("validate_h", h), ref_round_us(h))
})

test_that("validate_t and validate_h keep their closed ranges and reject the rest", {
  t <- c(T_MIN, T_MAX, T_MIN - 0.0001, T_MAX + 0.0001, Inf, -Inf, NaN, NA, -0.0000004, 0.0000005, -1e300, 1e300)
  expect_identical(K("validate_t", t), c(T_MIN, T_MAX, NA, NA, NA, NA, NA, NA, 0, 0.000001, NA, NA))
  h <- c(0, 86400, 86399.9999996, 86400.000001, -0.0000001, 3725.5, NaN, Inf, NA)
  expect_identical(K("validate_h", h), c(0, 86400, 86400, NA, NA, 3725.5, NA, NA, NA))
  expect_identical(K("validate_h", c(a = 1.5, b = -1)), c(a = 1.5, b = NA))
  expect_identical(K("validate_t", numeric(0)), numeric(0))
})

test_that("validate_hms builds times of day from valid hours, minutes and seconds", {
  cases <- data.frame(
    h = c(24L, 24L, 24L, 24L, 23L, 12L, -1L, 23L, 0L, 12L, 12L, NA, 12L, 12L, 12L, 25L, 12L),
    m = c(0L, 0L, 1L, 0L, 60L, 0L, 0L, 59L, 0L, 30L, 30L, 0L, NA, 0L, 0L, 0L, -1L),
    s = c(0, 0.5, 0, -0, 0, 60, 0, 59.9999996, 0, 15.25, -0.1, 0, 0, NaN, Inf, 0, 0),
    want = c(86400, NA, NA, 86400, NA, NA, NA, 86400, 0, 45015.25, NA, NA, NA, NA, NA, NA, NA))
  expect_identical(K("validate_hms", cases$h, cases$m, cases$s), cases$want)
  # every hour and minute, with rounded seconds
  g <- expand.grid(m = 0:59, h = 0:23)
  s <- runif(nrow(g), 0, 60)
  expect_identical(K("validate_hms", g$h, g$m, s), (g$h * 3600 + g$m * 60) + ref_round_us(s))
})

test_that("validate_hms recycles and takes names from the first full-length argument", {
  expect_recycles("validate_hms", list(c(24L, 1L, NA, 12L, 23L, 0L), c(0L, 2L, 3L, 60L, 59L, 0L),
                                       c(0, 3.5, 1, 2, 59.9999996, NaN)))
  r <- K("validate_hms", c(a = 1L, b = 2L, c = 3L, d = 4L), 0L, c(0, 0.5))
  expect_identical(r, c(a = 3600, b = 7200.5, c = 10800, d = 14400.5))
  expect_null(names(K("validate_hms", 1:4, c(x = 0L), c(y = 0, z = 0.5))))
  expect_identical(K("validate_hms", 1:3, 0L, NaN), rep(NA_real_, 3))
  expect_identical(K("validate_hms", NA_integer_, c(a = 0L, b = 1L), 0), c(a = NA_real_, b = NA))
  expect_identical(K("validate_hms", integer(0), 1:2, 0), numeric(0))
  expect_identical(K("validate_hms", 1L, 1L, numeric(0)), numeric(0))
})

test_that("plt_ymd2d is the day count of broken-down dates", {
  # every valid date, from its civil fields in POSIXlt's layout
  y <- K("d2y", ALL_DATES)
  expect_identical(K("plt_ymd2d", y - 1900L, K("d2m", ALL_DATES) - 12L * y, K("d2day", ALL_DATES), NULL), ALL_DATES)
  # and base R's own broken-down dates, on a sample
  d <- sample(ALL_DATES, 20000L)
  lt <- as.POSIXlt(Date(d), tz = "UTC")
  expect_identical(K("plt_ymd2d", lt$year, lt$mon, lt$mday, NULL), d)
  # months and days outside their ranges run through the formula linearly
  cases <- data.frame(
    y = c(70L, 100L, NA, 70L, 70L, 70L, 70L, 70L, 124L, 70L, 70L),
    m = c(0L, 1L, 1L, 0L, 12L, -1L, 13L, NA, 2L, -12L, 0L),
    d = c(1L, 29L, 1L, 0L, 1L, 1L, 1L, 1L, 0L, 1L, NA),
    want = c(0L, 11016L, NA, -1L, 365L, -31L, 396L, NA, as.integer(as.Date("2024-02-29")), -365L, NA))
  expect_identical(K("plt_ymd2d", cases$y, cases$m, cases$d, NULL), cases$want)
})

test_that("plt_ymd2d computes without overflow and gives NA where the count leaves int32", {
  # the 32-bit formula would overflow in 365 * y here although the count fits
  y <- c(5000000L, -5000000L, imax, -imax, 0L, 0L)
  m <- c(0L, 0L, 0L, 0L, imax, -imax)
  d <- c(-1826000000L, 1826000000L, 1L, 1L, 1L, 1L)
  tdiv <- function(a, b) trunc(a / b)
  ref <- function(year, month, day) {
    a <- tdiv(13 - month, 12); yy <- year + 6700 - a; mm <- month + 1 + 12 * a - 3
    r <- day + tdiv(153 * mm + 2, 5) + 365 * yy + tdiv(yy, 4) - tdiv(yy, 100) + tdiv(yy, 400) - 2472633
    ifelse(abs(r) <= imax, r, NA)
  }
  want <- as.integer(ref(as.double(y), as.double(m), as.double(d)))
  expect_identical(K("plt_ymd2d", y, m, d, NULL), want)
  expect_identical(is.na(want), c(FALSE, FALSE, TRUE, TRUE, TRUE, TRUE))
  expect_identical(K("plt_ymd2d", c(70L, 70L, 70L), c(0L, 0L, imax), c(imax, -imax, -imax), NULL), c(imax - 1L, NA, NA))
})

test_that("plt_hms2h gives seconds of broken-down times without range checks", {
  cases <- data.frame(
    h = c(0L, 23L, 1L, 25L, 12L, NA, 12L, -1L, 596523L, 596524L, imax, 12L, 12L),
    m = c(0L, 59L, 2L, 0L, 0L, 0L, NA, 0L, 0L, 0L, 0L, 0L, 0L),
    s = c(0, 59.9999996, 3.5, 0, 61, 0, 0, 0.5, 0, 0, 0, NA, Inf),
    want = c(0, 86400, 3723.5, 90000, 43261, NA, NA, -3599.5, 596523 * 3600, NA, NA, NA, NA))
  expect_identical(K("plt_hms2h", cases$h, cases$m, cases$s, NULL), cases$want)
})

test_that("plt_ routines take their names from the names object and run over the first argument", {
  nm <- c("a", "b")
  expect_identical(K("plt_ymd2d", c(70L, 70L), 0L, 1:2, nm), c(a = 0L, b = NA))
  expect_identical(K("plt_hms2h", c(1L, 2L), 0:1, c(0.5, 1), nm), c(a = 3600.5, b = 7261))
  expect_identical(K("plt_hms2h", c(1L, 2L), 0:1, 0.5, nm), c(a = 3600.5, b = NA))
  expect_null(names(K("plt_ymd2d", c(x = 70L), 0L, 1L, NULL)))
  expect_identical(K("plt_ymd2d", integer(0), 0L, 1L, NULL), integer(0))
  expect_identical(K("plt_hms2h", integer(0), integer(0), numeric(0), character(0)),
                   stats::setNames(numeric(0), character(0)))
  expect_error(K("plt_ymd2d", 70L, 0L, 1L, 1L), "names")
  expect_error(K("plt_ymd2d", c(70L, 71L), 0:1, 1:2, "a"), "names")
  expect_error(K("plt_hms2h", 1L, 0L, 0, c("a", "b")), "names")
})

test_that("plt_midnightdiff measures from the midnight that begins the given date", {
  cases <- list(
    date = c(0L, 0L, 0L, 0L, NA, 0L, 0L, 0L, 0L),
    y = c(69L, 70L, 70L, 71L, 70L, NA, 70L, 70L, imax),
    m = c(11L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L),
    d = c(31L, 1L, 2L, 1L, 1L, 1L, 1L, 1L, 1L),
    h = c(23L, 1L, 0L, 0L, 0L, 0L, NA, 1L, 1L),
    mi = c(0L, 0L, 30L, 0L, 0L, 0L, 0L, 0L, 0L),
    s = c(0, 0, 0, 0, 0, 0, 0, NA, 0),
    want = c(-3600, 3600, 1800 - 86400, -86400, NA, NA, NA, NA, 3600 - 86400))
  expect_identical(do.call(K, c(list("plt_midnightdiff"), unname(cases[1:7]))), cases$want)
  # shorter companions read as NA; no names
  expect_identical(K("plt_midnightdiff", c(a = 0L, b = 0L), 70L, 0L, 1L, 1L, 0L, c(0, 0)), c(3600, NA))
})

test_that("dh2t_aux adds times of day to day starts and flags days of another length", {
  D <- c(0, 0, 0, 0, NaN, 0, 0, 0, 86400, 0)
  E <- c(82800, 82800, NA, NA, 86400, 86400, 86400, 90000, 172800, 86400)
  H <- c(3600, 86400, 86400, 3600, 0, Inf, 43200.5, 0, 60, NA)
  r <- K("dh2t_aux", D, E, H)
  expect_identical(r, list(c(3600, 82800, NA, 3600, NA, NA, 43200.5, 0, 86460, NA),
                           c(TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE)))
  # shorter companions read as NA; no names
  expect_identical(K("dh2t_aux", c(a = 0, b = 0), 86400, c(1, 2)), list(c(1, 2), c(FALSE, TRUE)))
  expect_identical(K("dh2t_aux", c(0, 0), c(86400, 86400), 1), list(c(1, NA), c(FALSE, FALSE)))
  expect_identical(K("dh2t_aux", numeric(0), 1, 1), list(numeric(0), logical(0)))
})

test_that("h2hour, h2min and h2sec split times of day", {
  x <- c(86400, 3725.5, 0, 59.9999996, 3599.9999999, -1, -3600.5, NA, NaN, Inf, -Inf)
  expect_identical(K("h2hour", x), c(24L, 1L, 0L, 0L, 0L, -1L, -2L, NA, NA, NA, NA))
  expect_identical(K("h2min", x), c(0L, 2L, 0L, 0L, 59L, -1L, -1L, NA, NA, NA, NA))
  expect_identical(K("h2sec", x), c(0, 5.5, 0, 60, 60, 59, 59.5, NA, NA, NA, NA))
  h <- runif(1e5, 0, 86400)
  expect_identical(K("h2sec", h), ref_round_us(h - floor(h / 60) * 60))
  expect_identical(K("h2hour", c(a = 7200)), c(a = 2L))
})

test_that("h2hour and h2min give NA where the count leaves int32", {
  x <- c(imax * 3600, (imax + 1) * 3600, -imax * 3600, -(imax + 1) * 3600, 1e300, -1e300, .Machine$double.xmax)
  expect_identical(K("h2hour", x), c(imax, NA, -imax, NA, NA, NA, NA))
  x <- c(imax * 60, (imax + 1) * 60, -imax * 60, -(imax + 1) * 60, 1e300, -1e300)
  expect_identical(K("h2min", x), c(7L, NA, -7L, NA, NA, NA))
  # seconds stay within the minute or are NA, however large the value
  set.seed(7)
  big <- c(10^runif(1e4, 10, 308), -10^runif(1e4, 10, 308), 253402246800.5, -62167165199.25)
  s <- K("h2sec", big)
  expect_true(all(is.na(s) | (s >= 0 & s <= 60)))
  expect_identical(tail(s, 2), c(0.5, 0.75))
})

test_that("floor_h and ceiling_h round to blocks of the unit", {
  x <- c(3725.5, 3720, 0, -0.5, 59.9999996, 86400, NA, NaN, Inf, -Inf, 1e303, 0.1234567)
  expect_identical(K("floor_h", x, 60), c(3720, 3720, 0, -60, 60, 86400, NA, NA, NA, NA, NA, 0))
  expect_identical(K("ceiling_h", x, 60), c(3780, 3720, 0, 0, 60, 86400, NA, NA, NA, NA, NA, 60))
  expect_identical(K("floor_h", c(a = 1.23456789, b = 2), 0.001), c(a = 1.234, b = 2))
  expect_identical(K("ceiling_h", 1.23456789, 0.001), 1.2349999999999999)
  # the same steps written independently, over many values and units
  set.seed(6)
  v <- c(runif(2e4, -1e5, 1e5), runif(2e4, T_MIN, T_MAX))
  for (u in c(1, 60, 900, 3600, 0.25, 0.001, 7.5, 86400)) {
    q <- round_half_away(v * 1e6) / round_half_away(u * 1e6)
    expect_identical(K("floor_h", v, u), ref_round_us(floor(q) * u), info = u)
    expect_identical(K("ceiling_h", v, u), ref_round_us(ceiling(q) * u), info = u)
  }
  # values on a boundary stay
  b <- (-1000:1000) * 900
  expect_identical(K("floor_h", b, 900), b)
  expect_identical(K("ceiling_h", b, 900), b)
})

test_that("utc_blocks is validate_t of floor_h or ceiling_h, to the bit", {
  same <- function(x, u) {
    for (up in c(FALSE, TRUE)) {
      want <- K("validate_t", K(if (up) "ceiling_h" else "floor_h", x, u))
      got <- K("utc_blocks", x, u, up)
      expect_true(identical(got, want, num.eq = FALSE), info = paste(u, up))
    }
  }
  set.seed(1408)
  edge <- c(T_MIN, T_MAX, T_MIN - 1, T_MAX + 1, T_MIN + 0.5, T_MAX - 0.5, 0, -0, 5e-7, -5e-7, -1e-7, 1e-7,
            NA, NaN, Inf, -Inf, 1e303, -1e303, 4503599627370496, -4503599627370496, 2^52 + 0.5, 0.5, -0.5, 1.5)
  x <- c(edge, runif(2e4, T_MIN - 86400, T_MAX + 86400), round(runif(2e4, T_MIN, T_MAX)),
         round(runif(2e4, -1e6, 1e6) * 1e6) / 1e6, runif(2e4, -10, 10), round(runif(2e4, -1e5, 1e5)) + 0.5)
  for (u in c(1, 2, 60, 900, 1800, 3600, 7200, 21600, 43200, 86400, 0.5, 0.25, 0.001, 1e-6, 7.5, 1.5, 0, -1, NA)) {
    same(x, u)
  }
  # every second of a day and its neighbours, in whole and half seconds
  d <- c(seq(-86400, 2 * 86400), seq(-86400, 2 * 86400) + 0.5)
  for (u in c(1, 900, 3600, 86400)) same(d, u)
  expect_identical(K("utc_blocks", c(a = 3725.5, b = NA), 60, FALSE), c(a = 3720, b = NA))
  expect_error(K("utc_blocks", 0, 60, NA), "'up'")
})

test_that("a missing, zero, negative or unusable unit gives all NA with the names of x", {
  x <- c(a = 1, b = 2)
  na <- c(a = NA_real_, b = NA_real_)
  for (u in list(NA_real_, NaN, 0, -60, numeric(0), NULL, Inf, 1e-7, 60L, "60")) {
    expect_identical(K("floor_h", x, u), na, info = deparse(u))
    expect_identical(K("ceiling_h", x, u), na, info = deparse(u))
  }
  expect_identical(K("floor_h", c(3725.5, 1), c(60, 1)), c(3720, 0))  # only the first element is read
})

test_that("wrong argument types are a clean error", {
  expect_error(K("validate_t", 1L), "double")
  expect_error(K("validate_h", "1"), "double")
  expect_error(K("validate_hms", 1L, 1L, 1L), "double")
  expect_error(K("validate_hms", 1, 1L, 1), "integer")
  expect_error(K("plt_ymd2d", 70, 0L, 1L, NULL), "integer")
  expect_error(K("plt_hms2h", 1L, 0L, 0L, NULL), "double")
  expect_error(K("plt_midnightdiff", 0L, 70L, 0L, 1L, 0L, 0L, 0L), "double")
  expect_error(K("dh2t_aux", 0L, 0, 0), "double")
  expect_error(K("h2hour", 1L), "double")
  expect_error(K("h2min", NULL), "double")
  expect_error(K("h2sec", TRUE), "double")
  expect_error(K("floor_h", 1L, 60), "double")
  expect_error(K("ceiling_h", "1", 60), "double")
})

test_that("time-of-day routines survive garbage collection at every allocation", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- K("validate_hms", c(a = 1L, b = 24L), 0L, c(0.5, 0))
  b <- K("plt_ymd2d", 70L, 0L, 1L, "x")
  d <- K("dh2t_aux", 0, 82800, 3600)
  f <- K("floor_h", c(p = 3725.5), 60)
  gctorture(FALSE)
  expect_identical(a, c(a = 3600.5, b = 86400))
  expect_identical(b, c(x = 0L))
  expect_identical(d, list(3600, TRUE))
  expect_identical(f, c(p = 3720))
})
