# Resolution, step, regularity and limits.

test_that("resolution and step of every kind", {
  x15 <- kalo("2024-07-15 00:05", tz = "UTC") + tdiff(15 * (0:7), "min")
  cases <- list(
    list(resolution(kalo(c("2020", "2030"), "year")), tdiff(10, "year")),
    list(resolution(kalo(c("2024Q1", "2024Q3"))), tdiff(2, "quarter")),
    list(resolution(kalo(c("2024Q1", "2026Q1"))), tdiff(2, "year")),
    list(resolution(kalo(c("2024-01", "2024-04"))), tdiff(3, "month")),
    list(resolution(kalo(c("2024-W01", "2024-W27"))), tdiff(26, "week")),
    list(resolution(kalo(c("2024-01-01", "2024-07-01"))), tdiff(6, "month")),
    list(resolution(kalo(c("2020-01-01", "2030-01-01"))), tdiff(10, "year")),
    list(resolution(kalo(c("2024-07-15", "2024-07-22"))), tdiff(1, "week")),
    list(resolution(kalo(c("2024-07-15", "2024-07-29"))), tdiff(2, "week")),
    list(resolution(kalo(c("2024-07-01", "2024-07-16"))), tdiff(15, "day")),
    list(resolution(kalo(c("2024-07-15", "2024-07-17"))), tdiff(1, "day")),
    list(resolution(x15), tdiff(5, "min")),
    list(step_of(x15), tdiff(15, "min")),
    list(resolution(kalo(c("2024-07-15 00:00", "2024-08-01 00:00"), tz = "Europe/Berlin")), tdiff(1, "day")),
    list(resolution(kalo(c("2024-07-01 00:00", "2024-08-01 00:00"), tz = "Europe/Berlin")), tdiff(1, "month")),
    list(resolution(kalo(c("13:00:00.5", "14:00"))), tdiff(0.5, "sec")),
    list(resolution(kalo(c("06:00", "12:00"))), tdiff(6, "hour")),
    list(step_of(kalo(c("2024-01-01", "2024-04-01", "2024-10-01"))), tdiff(3, "month")),
    list(step_of(kalo(c("2024-01-03", "2024-01-09", "2024-01-30"))), tdiff(3, "day")),
    list(step_of(kalo(c("2024-07-15 00:00:00", "2024-07-15 00:00:00.25", "2024-07-15 00:00:01"), tz = "UTC")),
         tdiff(0.25, "sec"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
  expect_error(resolution("2024-01-01"), "Convert it first")
})

test_that("steps are exact on the microsecond grid", {
  berlin_days <- kalo("2024-03-29 00:00", tz = "Europe/Berlin") + tdiff(0:4, "day")
  cases <- list(
    list(step_of(kalo(c(0, 0.01, 0.02, 0.03), "time")), tdiff(0.01, "sec")),
    list(step_of(kalo(c(0, 1e-6, 864000), "datetime", tz = "UTC")), tdiff(1e-6, "sec")),
    list(step_of(kalo(c(0, 1e-6, 864000) + 1.7e9, "datetime", tz = "UTC")), tdiff(1e-6, "sec")),
    list(step_of(kalo(c("00:00:00.000003", "00:00:00.000009", "23:59:59.999997"))), tdiff(6e-6, "sec")),
    list(step_of(kalo(c(86400 * 3, 86400 * 10.5), "datetime", tz = "UTC")), tdiff(86400 * 7.5, "sec")),
    # Local midnights across a change of the clocks: days, not hours.
    list(step_of(berlin_days), tdiff(1, "day")),
    list(step_of(berlin_days[c(1, 3, 5)]), tdiff(2, "day")),
    # NA breaks the chain of neighbours; repeats alone give the resolution.
    list(step_of(kalo(c("2024-01-01", NA, "2024-01-04", "2024-01-10"))), tdiff(6, "day")),
    list(step_of(kalo(c("2024-07-17", "2024-07-17"))), tdiff(1, "day")),
    list(step_of(kalo(c("12:00:00.5", "12:00:00.5"))), tdiff(0.5, "sec")),
    list(step_of(kalo(c("2024-07-15 13:05", NA, "2024-07-15 13:20"), tz = "UTC")[c(1, 2)]), tdiff(300, "sec"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
})

test_that("resolution and step of an empty or all-NA vector are NA in the kind's unit", {
  kinds <- c(year = "year", quarter = "quarter", month = "month", week = "week", date = "day",
             datetime = "second", time = "second")
  for (k in names(kinds)) {
    na <- if (k %in% c("datetime", "time")) NA_real_ else NA_integer_
    for (x in list(new_kalo(na[0], k), new_kalo(c(na, na), k))) {
      want <- tdiff(na, kinds[[k]])
      expect_identical(resolution(x), want, info = k)
      expect_identical(step_of(x), want, info = k)
    }
  }
})

test_that("step_of agrees with Euclid's algorithm on microsecond counts", {
  set.seed(83)
  for (i in 1:100) {
    step <- sample(c(1, 10, 250, 999, 15e6, 600e6), 1)
    us <- sample.int(1e9, 1) + step * cumsum(sample(c(1:3, 40), sample(2:20, 1), TRUE))
    x <- new_kalo(us %% 86400e6 / 1e6, "time")
    us <- round((as.numeric(x) - floor(as.numeric(x))) * 1e6) + floor(as.numeric(x)) * 1e6
    d <- abs(diff(us))
    g <- 0
    for (v in d) while (v > 0) { r <- g %% v; g <- v; v <- r }
    want <- if (g == 0) resolution(x) else tdiff(g / 1e6, "sec")
    expect_identical(step_of(x), want, info = paste(format(as.numeric(x), digits = 17), collapse = " "))
  }
})

test_that("resolution of months agrees with the months of the same dates", {
  set.seed(5)
  m <- new_kalo(24000L + 6L * sample(0:200, 50), "month")
  expect_identical(resolution(kalo(m, "date")), resolution(m))
})

test_that("is_regular with and without a step", {
  x <- kalo("2024-07-15 00:05", tz = "UTC") + tdiff(15 * (0:7), "min")
  expect_true(is_regular(x))
  expect_false(is_regular(x[-3]))
  expect_false(is_regular(rev(x)))
  expect_false(is_regular(c(x, NA)))
  expect_true(is_regular(x[1]))
  expect_true(is_regular(x, "15 min"))
  expect_true(is_regular(x, 900))
  expect_false(is_regular(x, tdiff(1, "hour")))
  me <- kalo(c("2024-01-31", "2024-02-29", "2024-03-29"))
  expect_true(is_regular(me, tdiff(1, "month")))
  expect_true(is_regular(kalo(c("2024-01", "2024-04", "2024-07"))))
  expect_true(is_regular(kalo(c("2024-01", "2024-04", "2024-07")), tdiff(1, "quarter")))
  expect_error(is_regular(kalo(c("2024-01", "2024-02")), "day"), "finer than a month")
  expect_error(is_regular(me, "fortnight"), "`step` must be a unit")
})

test_that("limits of each kind", {
  lim <- lapply(c("year", "quarter", "month", "week", "date", "time"), function(k) as.numeric(kalo_limits(k)))
  expect_identical(lim, list(c(0, 9999), c(0, 39999), c(0, 119999), c(-102789, 418985), c(-719528, 2932896),
                             c(0, 86400)))
  expect_identical(attr(kalo_limits("t"), "tzone"), "UTC")
  expect_error(kalo_limits("decade"), "`kind` must be one of")
})

test_that("resolution survives gctorture", {
  skip_unless_full()
  d <- kalo(c("2024-01-01", "2024-07-01"))
  r <- under_gctorture(list(resolution(d), step_of(d), is_regular(d)))
  expect_identical(r, list(tdiff(6, "month"), tdiff(6, "month"), TRUE))
})
