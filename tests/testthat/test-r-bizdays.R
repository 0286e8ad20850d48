# Business days through the R interface: arguments, kinds, names; the rules
# themselves are checked against a model in test-bizdays.R.

test_that("business days on dates, months, quarters and years", {
  hol <- kalo(c("2025-01-01", "2024-12-25", "2024-12-26", "2024-12-25", NA))
  d <- kalo(c(a = "2024-12-24", b = "2024-12-25", c = "2024-12-28", d = NA))
  expect_identical(is_bizday(d, holidays = hol), c(a = TRUE, b = FALSE, c = FALSE, d = NA))
  expect_identical(format(add_bizdays(d, 1, holidays = hol)), c(a = "2024-12-27", b = "2024-12-27",
                                                                 c = "2024-12-30", d = NA))
  expect_identical(format(add_bizdays(d[1], c(-1, 0, 2), holidays = hol)), c("2024-12-23", "2024-12-24", "2024-12-30"))
  expect_identical(bizdays_between(kalo("2024-12-01"), kalo(c("2025-01-01", "2024-11-01")), holidays = hol),
                   c(20L, -21L))
  cases <- list(
    list(x = kalo("2024-12"), n = 1, want = "2024-12-02"),
    list(x = kalo("2024-12-17"), n = -1, want = "2024-12-31"),
    list(x = kalo("2025Q1"), n = 1, want = "2025-01-02"),
    list(x = kalo("2024"), n = -1, want = "2024-12-31"),
    list(x = kalo("2024-02"), n = 22, want = NA_character_),
    list(x = kalo("9999-12"), n = -1, want = "9999-12-31")
  )
  for (cs in cases) {
    expect_identical(format(nth_bizday_in(cs$x, cs$n, holidays = hol)), cs$want, info = format(cs$x))
  }
  # Sunday-Thursday weeks.
  expect_identical(format(add_bizdays(kalo("2024-12-19"), 1:2, weekend = 5:6)), c("2024-12-22", "2024-12-23"))
  expect_true(all(is_bizday(kalo("2024-12-21") + 0:6, weekend = integer())))
})

test_that("business-day arguments are checked", {
  d <- kalo("2024-12-24")
  expect_error(is_bizday("2024-12-24"), "`x` must be a kalo date vector")
  expect_identical(is_bizday(as.Date("2024-12-24")), TRUE)
  expect_error(is_bizday(kalo("2024-12-24 10:00", tz = "UTC")), "date_of")
  expect_error(is_bizday(d, weekend = 0), "weekday numbers from 1")
  expect_error(is_bizday(d, weekend = 1:7), "no business day")
  expect_error(is_bizday(d, holidays = "2024-12-25"), "`holidays` must be a kalo date vector")
  expect_error(add_bizdays(d, 1.5), "whole numbers")
  expect_error(bizdays_between(d, "2025-01-01"), "`to` must be a kalo date vector")
  expect_error(nth_bizday_in(kalo("2024-W05"), 1), "year, quarter, month or date")
})
