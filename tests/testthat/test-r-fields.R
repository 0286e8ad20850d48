# Fields of every kind, against base R's POSIXlt as the oracle.

test_that("date fields agree with POSIXlt over random dates of the whole range", {
  set.seed(5)
  d <- c(sample(-719528L:2932896L, 20000), -719528L, 2932896L, 0L, NA)
  x <- new_kalo(d, "date")
  lt <- as.POSIXlt(.Date(d), tz = "UTC")
  expect_identical(year_of(x), lt$year + 1900L)
  expect_identical(month_of(x), lt$mon + 1L)
  expect_identical(quarter_of(x), lt$mon %/% 3L + 1L)
  expect_identical(day_of(x), lt$mday)
  expect_identical(yday_of(x), lt$yday + 1L)
  expect_identical(weekday_of(x), (lt$wday + 6L) %% 7L + 1L)
  ok <- !is.na(d) & d >= -719526L
  expect_identical(week_of(x)[ok], as.integer(format(.Date(d[ok]), "%V")))
  expect_identical(isoyear_of(x)[ok], as.integer(format(.Date(d[ok]), "%G")))
})

test_that("every kind answers the fields it carries, with names kept", {
  tbl <- list(
    list(year_of, kalo(c(a = "2024Q3")), c(a = 2024L)),
    list(quarter_of, kalo(c(a = "2024Q3")), c(a = 3L)),
    list(year_of, kalo("2024-07"), 2024L),
    list(quarter_of, kalo("2024-07"), 3L),
    list(month_of, kalo("2024-07"), 7L),
    list(year_of, kalo("2024"), 2024L),
    list(week_of, kalo("2020-W53"), 53L),
    list(isoyear_of, kalo("2020-W53"), 2020L),
    list(hour_of, kalo("13:05:09.25"), 13L),
    list(minute_of, kalo("13:05:09.25"), 5L),
    list(second_of, kalo("13:05:09.25"), 9.25),
    list(hour_of, kalo("24:00"), 24L)
  )
  for (i in seq_along(tbl)) expect_identical(tbl[[i]][[1]](tbl[[i]][[2]]), tbl[[i]][[3]], info = i)
})

test_that("date-time fields are local to the zone and agree with POSIXlt", {
  set.seed(6)
  t <- round(c(runif(3000, -2208988800, 4102444800), 1711846800 + (-3:3) * 1800, 1729990800 + (-3:3) * 1800), 3)
  for (z in c("Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu", "UTC")) {
    x <- new_kalo(t, "datetime", tz = z)
    lt <- as.POSIXlt(.POSIXct(t, tz = z))
    expect_identical(year_of(x), lt$year + 1900L, info = z)
    expect_identical(day_of(x), lt$mday, info = z)
    expect_identical(hour_of(x), lt$hour, info = z)
    expect_identical(minute_of(x), lt$min, info = z)
    expect_equal(second_of(x), lt$sec, tolerance = 1e-6, info = z)
    expect_identical(format(date_of(x)), format(lt, "%Y-%m-%d"), info = z)
  }
})

test_that("a field a kind does not carry is an error naming the kinds that do", {
  expect_error(month_of(kalo("2024Q3")), "`x` must be a kalo month, date or datetime vector, not a kalo quarter vector")
  expect_error(day_of(kalo("2024-07")), "A month does not carry")
  expect_error(hour_of(kalo("2024-07-15")), "must be a kalo time or datetime vector")
  expect_error(year_of("2024-07-15"), "Convert it first, e.g. `year_of\\(kalo\\(x\\)\\)`")
  expect_error(year_of(as.Date("2024-07-15")), "not a Date vector")
  expect_error(week_of(list()), "not a list")
  expect_error(date_of(kalo("2024-07-15")), "must be a kalo datetime vector")
  expect_error(year_of(NULL), "not NULL")
})

test_that("fields survive gctorture", {
  skip_unless_full()
  x <- new_kalo(c(19919L, NA), "date")
  t <- new_kalo(c(1721041509.25, NA), "datetime", tz = "Europe/Berlin")
  r <- under_gctorture(list(year_of(x), hour_of(t)))
  expect_identical(r, list(c(2024L, NA), c(13L, NA)))
})

test_that("US and epidemiological weeks agree with base R's %U and lubridate over 1900-2099", {
  d <- seq.int(as.integer(as.Date("1900-01-01")), as.integer(as.Date("2099-12-31")))
  k <- new_kalo(d, "date")
  x <- as.Date(d, origin = "1970-01-01")
  u <- as.integer(format(x, "%U"))
  jan1_sunday <- format(as.Date(paste0(format(x, "%Y"), "-01-01")), "%u") == "7"
  expect_identical(week_of(k, "us"), u + !jan1_sunday)
  expect_identical(weekyear_of(k, "us"), year_of(k))
  expect_identical(week_of(k, "iso"), week_of(k))
  expect_identical(weekyear_of(k), isoyear_of(k))
  skip_if_not(has_pkg("lubridate"))
  expect_identical(week_of(k, "epi"), as.integer(lubridate::epiweek(x)))
  expect_identical(weekyear_of(k, "epi"), as.integer(lubridate::epiyear(x)))
})

test_that("week systems of date-times use the local date; bad systems say what is allowed", {
  t <- kalo(c(a = "2025-01-04 23:30+0000", b = NA), tz = "Asia/Tokyo")   # Sunday 2025-01-05 in Tokyo
  expect_identical(week_of(t, "epi"), c(a = 2L, b = NA))
  expect_identical(week_of(t, "us"), c(a = 2L, b = NA))
  expect_identical(weekyear_of(t, "epi"), c(a = 2025L, b = NA))
  expect_error(week_of(kalo("2024-W05"), "us"), "must be a kalo date or datetime vector")
  expect_error(week_of(kalo("2024-07-15"), "mmwr"), "`system` must be one of \"iso\", \"us\", \"epi\"; got \"mmwr\"")
  expect_error(week_of(kalo("2024-07-15"), c("us", "epi")), "`system` must be")
})

test_that("fiscal years and quarters agree with lubridate for every start month over 1900-2099", {
  d <- seq.int(as.integer(as.Date("1900-01-01")), as.integer(as.Date("2099-12-31")))
  k <- new_kalo(d, "date")
  expect_identical(year_of(k, fiscal_start = 1), year_of(k))
  expect_identical(quarter_of(k, fiscal_start = 1), quarter_of(k))
  skip_if_not(has_pkg("lubridate"))
  x <- as.Date(d, origin = "1970-01-01")
  for (m in 1:12) {
    want <- lubridate::quarter(x, type = "year.quarter", fiscal_start = m)
    expect_identical(year_of(k, fiscal_start = m) + quarter_of(k, fiscal_start = m) / 10, want, info = m)
  }
})

test_that("fiscal fields of months, quarters and date-times; bad starts say what is allowed", {
  cases <- list(
    list(year_of(kalo(c(a = "2024-03", b = "2024-04", c = NA)), fiscal_start = 4), c(a = 2024L, b = 2025L, c = NA)),
    list(quarter_of(kalo(c("2024-03", "2024-04", "2024-10")), fiscal_start = 4), c(4L, 1L, 3L)),
    list(year_of(kalo(c("2024Q3", "2024Q4")), fiscal_start = 10), c(2024L, 2025L)),
    list(quarter_of(kalo(c("2024Q3", "2024Q4")), fiscal_start = 10), c(4L, 1L)),
    list(year_of(kalo("2024-09-30 23:30+0000", tz = "Asia/Tokyo"), fiscal_start = 10), 2025L),
    list(year_of(kalo("2024-09-30 23:30+0000", tz = "UTC"), fiscal_start = 10), 2024L)
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
  expect_error(year_of(kalo("2024Q3"), fiscal_start = 2), "must start in January, April, July or October, not in month 2")
  expect_error(year_of(kalo("2024-07"), fiscal_start = 13), "`fiscal_start` must be the month fiscal years start in, 1 \\(January\\) to 12 \\(December\\), not 13")
  expect_error(quarter_of(kalo("2024"), fiscal_start = 4), "must be a kalo quarter, month, date or datetime vector")
  expect_error(year_of(kalo("2024-07"), fiscal_start = NA), "`fiscal_start` must be")
})

test_that("quarter labels, calendar and fiscal", {
  d <- kalo(c(a = "2024-02-14", b = "2024-04-01", c = NA))
  expect_identical(quarter_label(d), c(a = "2024Q1", b = "2024Q2", c = NA))
  expect_identical(quarter_label(d, fiscal_start = 4), c(a = "FY2024Q4", b = "FY2025Q1", c = NA))
  expect_identical(quarter_label(kalo("2024Q4"), fiscal_start = 10), "FY2025Q1")
  for (fs in c(1, 4)) expect_identical(quarter_label(kalo(character(), "month"), fiscal_start = fs), character())
  expect_identical(quarter_label(kalo(c("2023Q4", "2024Q3"))), format(kalo(c("2023Q4", "2024Q3"))))
  expect_error(quarter_label(kalo("2024")), "`x` must be a kalo quarter, month, date or datetime vector")
})
