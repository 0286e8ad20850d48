# Text forms: default forms, format strings, printing, locale names.

test_that("default forms agree with base R, format strings with strftime", {
  set.seed(8)
  d <- c(sample(-354285L:2932896L, 5000), NA)  # base R pads years to 4 digits only from 1000
  x <- new_kalo(d, "date")
  expect_identical(format(x), format(.Date(d)))
  C <- kalo_locale(lc_time = "C")
  for (f in c("%d/%m/%Y", "%A %e %B %Y", "%a %b %d %j %u", "%G-W%V")) {
    ok <- !is.na(d)
    expect_identical(format(x[ok], f, locale = C), format(.Date(d[ok]), f), info = f)
  }
  t <- round(runif(2000, -2208988800, 4102444800))
  for (z in c("Europe/London", "America/Los_Angeles")) {
    kt <- new_kalo(t, "datetime", tz = z)
    p <- .POSIXct(t, tz = z)
    expect_identical(format(kt, "%Y-%m-%d %H:%M:%S %z", locale = C), format(p, "%Y-%m-%d %H:%M:%S %z"), info = z)
    expect_identical(format(kt, "%H:%M %Z", locale = C), format(p, "%H:%M %Z"), info = z)
  }
})

test_that("names survive formatting; as.character drops them", {
  x <- kalo(c(a = "2024-07-15", b = NA))
  expect_identical(format(x), c(a = "2024-07-15", b = NA))
  expect_identical(as.character(x), c("2024-07-15", NA))
  expect_identical(format(kalo("13:05"), "%I:%M %p"), "01:05 PM")
  expect_identical(format(kalo("2024Q3"), "Q%q/%y"), "Q3/24")
  expect_identical(format(kalo("2024-07-15 13:05:09.25Z", tz = "UTC")), "2024-07-15 13:05:09.25Z")
})

test_that("print shows a header with the kind and the zone, then the values", {
  expect_output(print(kalo(c("2024-07-15", NA))), "<kalo date\\[2\\]>\n\\[1\\] 2024-07-15 NA")
  expect_output(print(kalo("2024-07-15 13:05+0200", tz = "Asia/Tokyo")),
                "<kalo datetime\\[1\\]> Asia/Tokyo\n\\[1\\] 2024-07-15 20:05\\+0900")
  expect_output(print(kalo(character(), "month")), "<kalo month\\[0\\]>")
  expect_output(print(kalo_locale(lc_time = "C")), "months: +January")
  df <- data.frame(when = kalo(c("2024Q1", "2024Q2")), n = 1:2)
  expect_output(print(df), "2024Q1 1")
  expect_output(str(df), "kalo_quarter \\[1:2\\] 2024Q1 2024Q2")
})

test_that("kalo_locale builds the 40 names and refuses wrong counts", {
  l <- kalo_locale(months = month.name, weekdays = c("Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"), ampm = c("vorm.", "nachm."))
  expect_length(l, 40L)
  expect_identical(unclass(l)[c(1, 13, 25, 32, 39)], c("Jan", "January", "Mo", "Mo", "vorm."))
  expect_error(kalo_locale(months = month.name[1:11]), "`months` must be 12 non-empty names, not 11 names")
  expect_error(kalo_locale(ampm = "AM"), "`ampm` must be 2 non-empty names")
  expect_error(kalo_locale(lc_time = "xx_XX.nowhere"), "`lc_time` must be a locale this system has")
  expect_error(format(kalo("2024"), format = 1), "`format` must be a single string")
})
