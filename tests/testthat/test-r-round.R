# Rounding to blocks of units.

test_that("floor_to and ceiling_to keep the kind, for every kind and unit", {
  d <- kalo(c(a = "2024-02-14", b = "2024-07-01", c = "2024-12-31", d = NA))
  cases <- list(
    list(floor_to(d, "quarter"), kalo(c(a = "2024-01-01", b = "2024-07-01", c = "2024-10-01", d = NA))),
    list(ceiling_to(d, "quarter"), kalo(c(a = "2024-04-01", b = "2024-07-01", c = "2025-01-01", d = NA))),
    list(ceiling_to(d, "month"), kalo(c(a = "2024-03-01", b = "2024-07-01", c = "2025-01-01", d = NA))),
    list(floor_to(d, "week"), kalo(c(a = "2024-02-12", b = "2024-07-01", c = "2024-12-30", d = NA))),
    list(floor_to(d, "day", 15), kalo(c(a = "2024-02-01", b = "2024-07-01", c = "2024-12-16", d = NA))),
    list(floor_to(d, "year", 10), kalo(c(a = "2020-01-01", b = "2020-01-01", c = "2020-01-01", d = NA))),
    list(floor_to(kalo("2024Q3"), "year", 10), kalo("2020Q1")),
    list(ceiling_to(kalo("2024Q1"), "year"), kalo("2024Q1")),
    list(ceiling_to(kalo("2024Q2"), "2 quarters"), kalo("2024Q3")),
    list(floor_to(kalo("2024-08"), "quarter"), kalo("2024-07")),
    list(ceiling_to(kalo("2024-08"), "year"), kalo("2025-01")),
    list(floor_to(from_yw(2020, 53), "year"), from_yw(2020, 1)),
    list(ceiling_to(from_yw(2020, 53), "year"), from_yw(2021, 1)),
    list(floor_to(from_yw(2020, 53), "2 weeks"), from_yw(2020, 51)),
    list(floor_to(kalo("13:05:09.25"), "15 min"), kalo("13:00")),
    list(ceiling_to(kalo("23:50"), "hour"), kalo("24:00")),
    list(floor_to(kalo("2024-07-15 13:05:09", tz = "UTC"), tdiff(1, "hour")), kalo("2024-07-15 13:00", tz = "UTC")),
    list(ceiling_to(kalo("2024-07-15 00:00", tz = "UTC"), "day"), kalo("2024-07-15 00:00", tz = "UTC")),
    list(ceiling_to(kalo("2024-07-15 00:00:01", tz = "UTC"), "day"), kalo("2024-07-16 00:00", tz = "UTC"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
})

test_that("date-times round on their local time, also around daylight-saving changes", {
  tz <- "Europe/Berlin"
  t <- kalo(c("2024-07-15 13:05:09+0200", "2024-10-27 02:40:00+0100", "2024-10-27 02:40:00+0200",
              "2024-03-31 03:30+0200"), tz = tz)
  expect_identical(format(floor_to(t, "15 min")),
                   c("2024-07-15 13:00+0200", "2024-10-27 02:30+0100", "2024-10-27 02:30+0200", "2024-03-31 03:30+0200"))
  expect_identical(format(floor_to(t, "day")),
                   c("2024-07-15 00:00+0200", "2024-10-27 00:00+0200", "2024-10-27 00:00+0200", "2024-03-31 00:00+0100"))
  expect_identical(format(ceiling_to(t, "hour")),
                   c("2024-07-15 14:00+0200", "2024-10-27 03:00+0100", "2024-10-27 02:00+0100", "2024-03-31 04:00+0200"))
  expect_identical(format(floor_to(t[4], "6 hours")), "2024-03-31 00:00+0100")
})

test_that("rounding agrees with lubridate's floor_date and ceiling_date", {
  skip_if_not(has_pkg("lubridate"))
  set.seed(7)
  d <- sample(-100000:100000, 3000)
  x <- as.Date(d, origin = "1970-01-01")
  k <- new_kalo(d, "date")
  units <- list(c("year", "year"), c("quarter", "quarter"), c("month", "month"), c("2 months", "bimonth"),
                c("6 months", "halfyear"), c("day", "day"))
  for (u in units) {
    expect_identical(as.Date(floor_to(k, u[1])), lubridate::floor_date(x, u[2]), info = u[1])
    expect_identical(as.Date(ceiling_to(k, u[1])), lubridate::ceiling_date(x, u[2], change_on_boundary = FALSE),
                     info = u[1])
  }
  expect_identical(as.Date(floor_to(k, "week")), lubridate::floor_date(x, "week", week_start = 1))
  expect_identical(as.Date(floor_to(k, "year", 10)), lubridate::floor_date(x, "10 years"))
  s <- runif(3000, -1e9, 3e9)
  for (tz in c("UTC", "America/New_York")) {
    p <- as.POSIXct(s, origin = "1970-01-01", tz = tz)
    t <- kalo(p)
    for (u in c("sec", "15 min", "hour", "day", "month", "quarter")) {
      f <- lubridate::floor_date(p, u)
      c <- lubridate::ceiling_date(p, u, change_on_boundary = FALSE)
      expect_equal(as.numeric(floor_to(t, u)), as.numeric(f), tolerance = 0, info = paste(tz, u))
      expect_equal(as.numeric(ceiling_to(t, u)), as.numeric(c), tolerance = 0, info = paste(tz, u))
    }
  }
})

test_that("rounding agrees with base R's cut.Date", {
  set.seed(3)
  d <- as.Date(sample(0:20000, 500), origin = "1970-01-01")
  for (u in c("month", "quarter", "year", "week")) {
    want <- as.Date(as.character(cut(d, u)))
    expect_identical(as.Date(floor_to(kalo(d), u)), want, info = u)
  }
})

test_that("bad units and blocks say what is allowed", {
  d <- kalo("2024-07-15")
  expect_error(floor_to(kalo("2024-07"), "day"), "A kalo month can't be rounded to days; it rounds to years, quarters or months")
  expect_error(floor_to(d, "hour"), "A kalo date can't be rounded to seconds")
  expect_error(floor_to(kalo("2024-W10"), "month"), "rounds to years or weeks")
  expect_error(floor_to(d, "4 days"), "Blocks of days must be 1, 2, 3, 7, 15 or 30 days, not 4")
  expect_error(floor_to(d, "fortnight"), "`unit` must be a unit")
  expect_error(floor_to(d, "month", 0), "`n` must be a single whole number of at least 1")
  expect_error(floor_to(as.Date("2024-07-15"), "month"), "Convert it first")
})

test_that("rounding survives gctorture", {
  skip_unless_full()
  t <- kalo(c("2024-07-15 13:05", NA), tz = "Europe/Berlin")
  d <- kalo("2024-02-14")
  r <- under_gctorture(list(floor_to(t, "15 min"), ceiling_to(d, "quarter")))
  expect_identical(format(r[[1]]), c("2024-07-15 13:00+0200", NA))
  expect_identical(r[[2]], kalo("2024-04-01"))
})
