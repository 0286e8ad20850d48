# Calendar rules.

test_that("calendar rules give dates, counts and flags", {
  cases <- list(
    list(easter_of(c(a = 2024, b = 2025, c = NA)), kalo(c(a = "2024-03-31", b = "2025-04-20", c = NA))),
    list(easter_of(kalo("2026", "year")), kalo("2026-04-05")),
    list(nth_weekday_in(kalo("2024-11"), wday = 4, n = 4), kalo("2024-11-28")),
    list(nth_weekday_in(kalo(c("2024-02", "2024-03")), wday = 4, n = 5), kalo(c("2024-02-29", NA))),
    list(nth_weekday_in(kalo("2024-05-20"), wday = 1, n = 1:2), kalo(c("2024-05-06", "2024-05-13"))),
    list(last_weekday_in(kalo("2024-05"), wday = 1), kalo("2024-05-27")),
    list(weekday_after(kalo(c("2024-07-15", "2024-07-19")), wday = 5), kalo(c("2024-07-19", "2024-07-26"))),
    list(weekday_before(kalo("2024-07-15"), wday = 7, n = 2), kalo("2024-07-07")),
    list(month_days(kalo(c(a = "2023-02", b = "2024-02", c = NA))), c(a = 28L, b = 29L, c = NA)),
    list(month_days(kalo("2024-04-15")), 30L),
    list(quarter_days(kalo(c("2023Q1", "2024Q1", "2024Q3"))), c(90L, 91L, 92L)),
    list(year_weeks(c(2020, 2021)), c(53L, 52L)),
    list(year_weeks(kalo("2021-01-01")), 53L),
    list(is_leap(c(1900, 2000, 2024, 2023, NA)), c(FALSE, TRUE, TRUE, FALSE, NA)),
    list(is_leap(kalo("2024-07-15")), TRUE)
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
})

test_that("calendar rules agree with base R on random inputs", {
  set.seed(11)
  y <- sample(1:9999, 2000)
  leap <- (y %% 4 == 0 & y %% 100 != 0) | y %% 400 == 0
  expect_identical(is_leap(y), leap)
  m <- new_kalo(sample(0:119999, 2000), "month")
  first <- as.Date(kalo(m, "date"))
  nxt <- as.Date(kalo(m + 1, "date"))
  ok <- !is.na(nxt)
  expect_identical(month_days(m)[ok], as.integer(nxt - first)[ok])
  d <- new_kalo(sample(-700000:2900000, 2000), "date")
  w <- sample(1:7, 2000, TRUE)
  a <- weekday_after(d, w)
  expect_true(all(weekday_of(a) == w & a > d & a - d <= tdiff(7, "day")))
  b <- weekday_before(d, w, 2)
  expect_true(all(weekday_of(b) == w & d - b > tdiff(7, "day") & d - b <= tdiff(14, "day")))
  l <- last_weekday_in(m, w)
  expect_true(all(weekday_of(l)[ok] == w[ok] & kalo(l, "month")[ok] == m[ok] & kalo(l + 7, "month")[ok] != m[ok]))
})

test_that("bad arguments to calendar rules are clear errors", {
  expect_error(easter_of("2024"), "`x` must be years")
  expect_error(nth_weekday_in(kalo("2024-11"), wday = 8), "`wday` must hold weekday numbers from 1 to 7; element 1 is 8")
  expect_error(nth_weekday_in(kalo("2024-11"), wday = 1, n = 6), "`n` must hold counts from 1 to 5")
  expect_error(nth_weekday_in(kalo("2024Q1"), wday = 1), "must be a kalo month, date or datetime vector")
  expect_error(weekday_after(kalo("2024-07"), 1), "must be a kalo date vector")
  expect_error(month_days(2024), "Convert it first")
  expect_error(is_leap(kalo("2024-W01")), "must be a kalo")
})

test_that("calendar rules survive gctorture", {
  skip_unless_full()
  r <- under_gctorture(list(easter_of(2024:2025), nth_weekday_in(kalo("2024-11"), 4, 4)))
  expect_identical(r, list(kalo(c("2024-03-31", "2025-04-20")), kalo("2024-11-28")))
})
