# Decimal years: every date there and back, the other kinds, and lubridate's
# decimal dates as the peer.

test_that("every date goes to its decimal year and back", {
  d <- ALL_DATES
  y <- K("d2yf", d)
  expect_identical(K("yf2d", y), d)
  # Just below a day's fraction is the day before; the year's last instant
  # is its last day.
  inner <- d[d > DATE_MIN]
  expect_identical(K("yf2d", K("d2yf", inner) - 1e-9), inner - 1L)
  expect_identical(K("yf2d", c(2024 + (1 - 1e-12), 9999.9999999, 10000, -0.1, NA, NaN, Inf)),
                   c(20088L, DATE_MAX, NA, NA, NA, NA, NA))
  dd <- kalo(c(a = "2024-07-02", b = NA))
  expect_identical(decimal_year(dd), c(a = 2024.5, b = NA))
  expect_identical(from_decimal(c(a = 2024.5, b = NA)), dd)
})

test_that("months, quarters, years and weeks as decimal years, and back", {
  m <- kalo("0000-01") + 0:119999
  expect_identical(from_decimal(decimal_year(m), "month"), m)
  q <- kalo("0000Q1") + 0:39999
  expect_identical(from_decimal(decimal_year(q), "quarter"), q)
  expect_identical(format(from_decimal(c(2024.2499, 2024.25, 2024.9999), "quarter")), c("2024Q1", "2024Q2", "2024Q4"))
  expect_identical(format(from_decimal(c(1999.99, 2000), "year")), c("1999", "2000"))
  expect_identical(decimal_year(kalo(c("2024", "2025"))), c(2024, 2025))
  expect_identical(decimal_year(kalo("2020-W53")), 2020 + 52 / 53)
})

test_that("date-times divide their local year, as lubridate's decimal dates do", {
  skip_if_not(has_pkg("lubridate"), "lubridate not installed")
  set.seed(9)
  for (tz in c("UTC", "Europe/Berlin", "America/Sao_Paulo")) {
    t <- as.POSIXct("1950-01-01", tz = tz) + round(runif(3000, 0, 3e9))
    expect_equal(decimal_year(kalo(t)), lubridate::decimal_date(t), tolerance = 1e-13, info = tz)
    y <- runif(3000, 1950, 2050)
    got <- from_decimal(y, "datetime", tz = tz)
    want <- lubridate::date_decimal(y, tz = tz)
    expect_true(all(abs(as.numeric(got) - as.numeric(want)) <= 1e-6), info = tz)
    # And back, to the microsecond.
    expect_true(all(abs(as.numeric(from_decimal(decimal_year(got), "datetime", tz = tz)) - as.numeric(got)) <= 1e-6),
                info = tz)
  }
  d <- as.Date("1900-01-01") + 0:80000
  expect_identical(decimal_year(kalo(d)), lubridate::decimal_date(d))
})

test_that("date-times at the ends of the valid range and in a year with a shorter day", {
  first <- kalo_limits("datetime")
  expect_true(all(is.finite(decimal_year(first))))
  expect_true(all(diff(decimal_year(first)) > 0))
  t <- from_decimal(2024.5, "datetime", tz = "UTC")
  expect_identical(format(t), "2024-07-02 00:00Z")
  # Berlin's 2024 lasts 366 days of local time but 366 * 86400 seconds, as the
  # hour lost in March comes back in October; the midpoint is an hour from
  # the local midnight in summer.
  b <- from_decimal(2024.5, "datetime", tz = "Europe/Berlin")
  expect_identical(format(b), "2024-07-02 01:00+0200")
  expect_error(from_decimal("2024.5"), "`y` must be a numeric vector")
  expect_error(from_decimal(2024.5, "week"), "`kind` must be one of")
  expect_error(from_decimal(2024.5, "datetime", tz = "Mars/Base"), "time zone")
  expect_error(decimal_year(kalo("10:00")), "kalo year, quarter, month, week, date or datetime vector")
})

test_that("the decimal-year routine survives gctorture", {
  expect_identical(under_gctorture(K("yf2d", c(x = 2024.5, y = NA))), c(x = 19906L, y = NA))
})
