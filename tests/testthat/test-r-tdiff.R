# The tdiff class: construction, printing, vector methods, summaries, base
# R's units and difftime.

test_that("tdiff reads counts, unit names and texts", {
  cases <- list(
    list(tdiff(c(a = 1, b = -2), "month"), structure(c(a = 1L, b = -2L), unit = "month", class = "kalo_tdiff")),
    list(tdiff(2, "15 min"), structure(1800, unit = "second", class = "kalo_tdiff")),
    list(tdiff(3, "2 weeks"), structure(6L, unit = "week", class = "kalo_tdiff")),
    list(tdiff(1, "hours"), structure(3600, unit = "second", class = "kalo_tdiff")),
    list(tdiff(1, "1 day 2 hours"), structure(93600, unit = "second", class = "kalo_tdiff")),
    list(tdiff(c("3 months", "-1 month")), structure(c(3L, -1L), unit = "month", class = "kalo_tdiff")),
    list(tdiff("1d02h"), structure(93600, unit = "second", class = "kalo_tdiff")),
    list(tdiff(c(NA, 5), "y"), structure(c(NA, 5L), unit = "year", class = "kalo_tdiff")),
    list(tdiff(10001, "year"), structure(NA_integer_, unit = "year", class = "kalo_tdiff")),
    list(tdiff(1e12, "day"), structure(NA_integer_, unit = "day", class = "kalo_tdiff"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
  expect_error(tdiff(1.5, "month"), "whole numbers; element 1 is 1.5")
  expect_error(tdiff(1, "fortnight"), "`unit` must be a unit such as \"month\".*got \"fortnight\"")
  expect_error(tdiff(c("3 months", "2 days")), "one unit")
  expect_error(tdiff(list(1), "day"), "must be an integer vector, not a list")
})

test_that("tdiff formats, prints, combines and summarises", {
  x <- tdiff(c(a = 1, b = 45, c = NA), "day")
  expect_identical(format(x), c(a = "1d", b = "45d", c = NA))
  expect_identical(format(x, aux = TRUE)[["b"]], "45d (~1.5m)")
  expect_identical(format(tdiff(93784.5, "sec")), "1d02h03m04.5s")
  # a format string is refused, never silently ignored
  for (call in list(quote(format(x, "%d")), quote(format(x, format = "%d")), quote(format(x, aux = NA))))
    expect_error(eval(call), "takes no format string|`aux` must be TRUE or FALSE", info = deparse(call))
  expect_identical(as.character(format(data.frame(d = x))$d), c("1d", "45d", "NA"))
  expect_output(print(x), "<kalo tdiff\\[3\\]> days")
  expect_identical(as.numeric(x), c(1, 45, NA))
  expect_identical(unname(c(x, tdiff(2, "day"))[4]), tdiff(2, "day"))
  expect_error(c(x, tdiff(1, "month")), "Can't combine differences in days with differences in months")
  expect_identical(sum(tdiff(1:4, "week")), tdiff(10, "week"))
  expect_identical(max(x, na.rm = TRUE), tdiff(45, "day"))
  expect_identical(x[2:3], tdiff(c(b = 45, c = NA), "day"))
  y <- x
  y[1] <- tdiff(7, "day")
  expect_identical(as.integer(y), c(7L, 45L, NA))
  expect_error(y[1] <- 7, "must be a time difference in days")
  expect_identical(as.data.frame(x)$x, unname(x))
})

test_that("time differences honour units and convert to and from difftime", {
  td <- kalo("2024-07-15 16:00", tz = "UTC") - kalo("2024-07-15 12:30", tz = "UTC")
  tbl <- list(
    list(td, "hours", 3.5), list(td, "mins", 210), list(td, "secs", 12600), list(td, "auto", 12600),
    list(td, "days", 12600 / 86400), list(tdiff(14, "day"), "weeks", 2), list(tdiff(2, "week"), "days", 14),
    list(tdiff(1, "day"), "hours", 24), list(tdiff(6, "month"), "years", 0.5), list(tdiff(2, "quarter"), "months", 6),
    list(tdiff(2, "year"), "quarters", 8), list(tdiff(c(a = 1L, b = NA), "day"), "hours", c(24, NA))
  )
  for (t in tbl) expect_identical(as.numeric(t[[1]], units = t[[2]]), t[[3]], info = t[[2]])
  expect_identical(units(td), "secs")
  expect_identical(units(tdiff(1, "month")), "months")
  expect_identical(as.numeric(td, units = "hours"), as.numeric(as.difftime(12600, units = "secs"), units = "hours"))
  expect_error(as.numeric(tdiff(1, "month"), units = "days"), "A month has no fixed length in days")
  expect_error(as.numeric(tdiff(1, "day"), units = "months"), "`units` must be one of \"secs\", .* not \"months\"")
  expect_error(as.numeric(td, units = c("a", "b")), "`units` must be one unit name")
  expect_identical(tdiff(as.difftime(c(x = 90), units = "mins")), tdiff(c(x = 5400), "sec"))
  expect_identical(tdiff(as.difftime(3, units = "days")), tdiff(3, "day"))
  expect_identical(tdiff(as.difftime(1.5, units = "days")), tdiff(1.5 * 86400, "sec"))
  expect_identical(tdiff(as.difftime(2, units = "weeks")), tdiff(2, "week"))
  # And back.
  back <- as.difftime(as.numeric(td, units = "hours"), units = "hours")
  expect_identical(tdiff(back), td)
  # Never the counts of one unit read as another.
  expect_false(is.numeric(td))
  expect_error(as.difftime(td, units = "hours"), "not character or numeric")
})
