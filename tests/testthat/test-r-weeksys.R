# Week systems and fiscal quarters for grouping: dates from (year, week) in
# every system for a wide span of dates, labels against base R's ISO weeks
# and lubridate's epidemiological weeks, fiscal quarters against
# quarter_label(), rounding to the nearest block.

test_that("(year, week, weekday) of every date of 1800-2200 builds the date back, in every system", {
  d <- kalo("1800-01-01") + 0:146096
  wd <- weekday_of(d)
  for (s in c("epi", "us", "iso")) {
    y <- weekyear_of(d, s)
    w <- week_of(d, s)
    expect_identical(from_yw(y, w, wd, system = s), d, info = s)
  }
  # Without a weekday: the week's Sunday for epidemiological weeks, its first
  # day in the year for US weeks.
  sun <- floor_to(d, "week", week_start = 7)
  expect_identical(from_yw(weekyear_of(d, "epi"), week_of(d, "epi"), system = "epi"), sun)
  jan1 <- floor_to(d, "year")
  expect_identical(from_yw(year_of(d), week_of(d, "us"), system = "us"), pmax(sun, jan1))
})

test_that("weeks a year does not have are NA", {
  cases <- data.frame(
    year = c(2020L, 2021L, 2025L, 2025L, 2023L, 2023L, 2024L, 2024L, 9999L, 0L, NA, 2024L),
    week = c(53L, 53L, 0L, 1L, 53L, 54L, 53L, 54L, 52L, 1L, 1L, NA),
    epi = c("2020-12-27", NA, NA, "2024-12-29", NA, NA, NA, NA, "9999-12-26", "0000-01-02", NA, NA),
    us = c("2020-12-27", "2021-12-26", NA, "2025-01-01", "2023-12-31", NA, "2024-12-29", NA, "9999-12-19",
           "0000-01-01", NA, NA),
    stringsAsFactors = FALSE)
  expect_identical(format(from_yw(cases$year, cases$week, system = "epi")), cases$epi)
  expect_identical(format(from_yw(cases$year, cases$week, system = "us")), cases$us)
  # The weekday of a US week outside its calendar year has no date.
  expect_identical(format(from_yw(2025L, 1L, c(7L, 3L, 6L), system = "us")), c(NA, "2025-01-01", "2025-01-04"))
  expect_identical(from_yw(c(a = 2025), 1, system = "epi"), kalo(c(a = "2024-12-29")))
  expect_error(from_yw(2025, 1, system = "cdc"), "`system` must be")
})

test_that("week labels: ISO against base R, epidemiological against lubridate", {
  d <- kalo("1950-01-01") + 0:40000
  expect_identical(week_label(d), format(as.Date(d), "%G-W%V"))
  expect_identical(week_label(kalo(d, "week")), format(as.Date(d), "%G-W%V"))
  skip_if_not(has_pkg("lubridate"), "lubridate not installed")
  b <- as.Date(d)
  expect_identical(week_label(d, "epi"), sprintf("%04d-W%02d", lubridate::epiyear(b), lubridate::epiweek(b)))
  t <- kalo(c(x = "2024-12-29 00:30", y = NA), tz = "Pacific/Auckland")
  expect_identical(week_label(t, "epi"), c(x = "2025-W01", y = NA))
  expect_identical(week_label(kalo("2024-12-31"), "us"), "2024-W53")
  expect_error(week_label(kalo("2024-W05"), "epi"), "kalo date or datetime vector")
})

test_that("fiscal quarters group as factors in time order, labelled as quarter_label()", {
  m <- kalo("2019-01") + 0:120
  for (fs in 1:12) {
    f <- fiscal_quarter(m, fs)
    expect_identical(as.character(f), unname(quarter_label(m, fs)), info = fs)
    expect_false(is.unsorted(as.integer(f)), info = fs)
  }
  d <- kalo(c(a = "2025-03-31", b = "2024-04-01", c = NA, d = "2024-04-30"))
  f <- fiscal_quarter(d, 4)
  expect_identical(levels(f), c("FY2025Q1", "FY2025Q4"))
  expect_identical(names(f), names(d))
  expect_identical(as.vector(table(f)), c(2L, 1L))
  expect_error(fiscal_quarter(kalo("2024Q1"), 2), "fiscal years of quarters must start")
})

test_that("rounding to the nearest block, with week and fiscal starts", {
  d <- kalo("2023-01-01") + 0:800
  for (u in c("week", "month", "quarter", "year")) expect_identical(nearest_to(d, u), round(d, u), info = u)
  for (ws in c(3, 7)) {
    lo <- floor_to(d, "week", week_start = ws)
    hi <- ceiling_to(d, "week", week_start = ws)
    want <- ifelse(as.integer(hi - d) <= as.integer(d - lo), hi, lo)
    expect_identical(as.integer(nearest_to(d, "week", week_start = ws)), want)
  }
  expect_identical(format(nearest_to(kalo(c("2024-05-10", "2024-06-20")), "quarter", fiscal_start = 2)),
                   c("2024-05-01", "2024-08-01"))
  t <- kalo("2024-07-15 13:05:09", tz = "Europe/Berlin")
  expect_identical(nearest_to(t, "15 min"), round(t, "15 min"))
  expect_error(nearest_to(d, "fortnight"), "`unit` must be a unit")
})
