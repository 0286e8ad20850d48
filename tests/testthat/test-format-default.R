# Default text forms: yqmwd2char, t2char, h2char.

test_that("yqmwd2char writes the default form of every kind", {
  cases <- list(
    list(2024L, "y", "2024"), list(0L, "y", "0000"), list(5L, "y", "0005"), list(9999L, "y", "9999"),
    list(8098L, "q", "2024Q3"), list(0L, "q", "0000Q1"), list(39999L, "q", "9999Q4"),
    list(24294L, "m", "2024-07"), list(0L, "m", "0000-01"), list(119999L, "m", "9999-12"),
    list(2822L, "w", "2024-W05"), list(2661L, "w", "2020-W53"), list(0L, "w", "1970-W01"),
    list(-1L, "w", "1969-W52"), list(WEEK_MIN, "w", "0000-W01"), list(WEEK_MAX, "w", "9999-W52"),
    list(19919L, "d", "2024-07-15"), list(DATE_MIN, "d", "0000-01-01"), list(DATE_MAX, "d", "9999-12-31"),
    list(0L, "d", "1970-01-01"), list(-1L, "d", "1969-12-31"),
    # the first character of the first element is the type code
    list(19919L, c("dmy", "y"), "2024-07-15"),
    # any other code: "" for every non-NA element
    list(19919L, "x", ""), list(19919L, "", ""), list(19919L, character(), ""),
    list(19919L, NA_character_, ""), list(19919L, "D", "")
  )
  got <- vapply(cases, function(k) K("yqmwd2char", k[[1]], k[[2]]), "")
  expect_identical(got, vapply(cases, `[[`, "", 3))
})

test_that("yqmwd2char agrees with an independent calendar", {
  y <- 0:9999
  expect_identical(K("yqmwd2char", y, "y"), sprintf("%04d", y))
  q <- 0:39999
  expect_identical(K("yqmwd2char", q, "q"), sprintf("%04dQ%d", q %/% 4L, q %% 4L + 1L))
  m <- 0:119999
  expect_identical(K("yqmwd2char", m, "m"), sprintf("%04d-%02d", m %/% 12L, m %% 12L + 1L))
  d <- sample_dates()
  f <- civil(d)
  expect_identical(K("yqmwd2char", d, "d"), sprintf("%04d-%02d-%02d", f$y, f$m, f$d))
  # A week's ISO year is the year of its Thursday, its number counts the
  # Thursdays of that year: every week of the range.
  w <- seq.int(WEEK_MIN, WEEK_MAX)
  th <- civil(7L * w)
  ystr <- sprintf("%04d", 0:9999)
  wstr <- sprintf("-W%02d", 0:53)
  expect_identical(K("yqmwd2char", w, "w"), paste0(ystr[th$y + 1L], wstr[(th$yday - 1L) %/% 7L + 2L]))
})

test_that("the independent calendar agrees with base R", {
  d <- sample_dates()
  d <- d[d >= -25567L & d <= 47482L]
  lt <- as.POSIXlt(as.Date(d, origin = "1970-01-01"), tz = "UTC")
  f <- civil(d)
  expect_identical(f[c("y", "m", "d", "yday")], list(y = lt$year + 1900L, m = lt$mon + 1L, d = lt$mday, yday = lt$yday + 1L))
})

test_that("yqmwd2char keeps NA and names, and takes empty input", {
  x <- c(a = 19919L, b = NA, c = 0L)
  expect_identical(K("yqmwd2char", x, "d"), c(a = "2024-07-15", b = NA, c = "1970-01-01"))
  expect_identical(K("yqmwd2char", x, "x"), c(a = "", b = NA, c = ""))
  expect_identical(K("yqmwd2char", integer(), "d"), character())
  expect_identical(K("yqmwd2char", setNames(integer(), character()), "d"), setNames(character(), character()))
  expect_identical(K("yqmwd2char", NA, "d"), NA_character_)  # logical NA is integer data
})

test_that("yqmwd2char on values outside the valid ranges stays within its width", {
  x <- c(.Machine$integer.max, -.Machine$integer.max, -1L, 10000L)
  for (k in c("y", "q", "m", "w", "d")) {
    r <- K("yqmwd2char", x, k)
    expect_type(r, "character")
    expect_true(all(nchar(r) <= 10L))
  }
  expect_identical(K("yqmwd2char", c(-1L, 10000L), "y"), c("-001", "0000"))
})

test_that("h2char chooses one seconds and fraction width for the vector", {
  cases <- list(
    list(c(3600, 3660), c("01:00", "01:01")),
    list(c(3600, 3601), c("01:00:00", "01:00:01")),
    list(c(0.5, 1.25), c("00:00:00.50", "00:00:01.25")),
    list(c(47109.5, 47109.25), c("13:05:09.50", "13:05:09.25")),
    list(47109.25, "13:05:09.25"),
    list(c(0, 0.000001), c("00:00:00.000000", "00:00:00.000001")),
    list(c(1, 0.123456), c("00:00:01.000000", "00:00:00.123456")),
    list(c(0.1, 0.02, 0.003), c("00:00:00.100", "00:00:00.020", "00:00:00.003")),
    list(86400, "24:00"),
    list(c(86400, 1), c("24:00:00", "00:00:01")),
    list(0, "00:00"),
    # seconds within the minute below one microsecond do not count
    list(c(60.0000004, 120), c("00:01", "00:02")),
    list(c(60.0000004, 1.5), c("00:01:00.0", "00:00:01.5")),
    # a fraction that rounds up to a whole second carries into the seconds,
    # minutes and hours; the vector's width comes from the rounded values
    list(5.9999999, "00:00:06"),
    list(c(5.9999999, 0.25), c("00:00:06.00", "00:00:00.25")),
    list(59.9999999, "00:01"),
    list(3599.9999996, "01:00"),
    list(86399.9999999, "24:00"),
    list(c(86399.9999999, 0.5), c("24:00:00.0", "00:00:00.5")),
    list(5.9999994, "00:00:05.999999"),
    list(0.0000005, "00:00:00.000001"),
    list(c(NA, NaN, Inf, -Inf), rep(NA_character_, 4)),
    # non-finite elements take no part in the width
    list(c(NA, 60), c(NA, "00:01"))
  )
  got <- lapply(cases, function(k) K("h2char", k[[1]]))
  expect_identical(got, lapply(cases, `[[`, 2))
})

test_that("h2char agrees with an independent rendering of every whole second and many fractions", {
  s <- 0:86400
  exp <- sprintf("%02d:%02d:%02d", s %/% 3600L, s %/% 60L %% 60L, s %% 60L)
  expect_identical(K("h2char", as.double(s)), exp)
  set.seed(4)
  us <- sample.int(86400e6, 1e4) - 1
  v <- us / 1e6
  whole <- us %/% 1e6
  exp <- sprintf("%02d:%02d:%02d.%06d", whole %/% 3600, whole %/% 60 %% 60, whole %% 60, us %% 1e6)
  expect_identical(K("h2char", c(v, 0.000001)), c(exp, "00:00:00.000001"))
})

test_that("h2char keeps names, takes empty input and rejects other types", {
  expect_identical(K("h2char", c(a = 60, b = NA)), c(a = "00:01", b = NA))
  expect_identical(K("h2char", double()), character())
  expect_error(K("h2char", 1L), "double")
  expect_error(K("h2char", "01:00"), "double")
  expect_error(K("h2char", NULL), "double")
  r <- K("h2char", c(-1, 1e300, -1e300, .Machine$double.xmax, 1e15, 5e-324))
  expect_type(r, "character")
  expect_length(r, 6)
})

test_that("t2char writes date, time and the suffix its arguments choose", {
  d <- c(19919L, 19919L)
  h <- c(47109.25, 47100)
  cases <- list(
    list(NULL, NULL, c("2024-07-15 13:05:09.25", "2024-07-15 13:05:00.00")),
    list(c(7200L, -16200L), NULL, c("2024-07-15 13:05:09.25+0200", "2024-07-15 13:05:00.00-0430")),
    # leftover seconds of an offset are dropped
    list(c(0L, 19830L), NULL, c("2024-07-15 13:05:09.25+0000", "2024-07-15 13:05:00.00+0530")),
    list(c(-20468L, -3600L), NULL, c("2024-07-15 13:05:09.25-0541", "2024-07-15 13:05:00.00-0100")),
    list(c(54000L, -54000L), NULL, c("2024-07-15 13:05:09.25+1500", "2024-07-15 13:05:00.00-1500")),
    list(integer(), NULL, c("2024-07-15 13:05:09.25Z", "2024-07-15 13:05:00.00Z")),
    list(NULL, c("CEST", NA), c("2024-07-15 13:05:09.25 CEST", "2024-07-15 13:05:00.00 NA")),
    list(NULL, character(), c("2024-07-15 13:05:09.25 UTC", "2024-07-15 13:05:00.00 UTC")),
    # offsets win over zones
    list(c(3600L, 3600L), c("CET", "CET"), c("2024-07-15 13:05:09.25+0100", "2024-07-15 13:05:00.00+0100")),
    list(integer(), c("CET", "CET"), c("2024-07-15 13:05:09.25Z", "2024-07-15 13:05:00.00Z")),
    # NA offset for a date that is there: the same text as format's %z
    list(c(NA, 3600L), NULL, c("2024-07-15 13:05:09.25+-????", "2024-07-15 13:05:00.00+0100")),
    # vectors shorter than d: a missing offset is NA, a missing zone empty
    list(3600L, NULL, c("2024-07-15 13:05:09.25+0100", "2024-07-15 13:05:00.00+-????")),
    list(NULL, "CET", c("2024-07-15 13:05:09.25 CET", "2024-07-15 13:05:00.00 "))
  )
  got <- lapply(cases, function(k) K("t2char", d, h, k[[1]], k[[2]]))
  expect_identical(got, lapply(cases, `[[`, 3))
})

test_that("t2char_ext writes the seconds of an offset, and is t2char otherwise", {
  d <- c(19919L, 19919L, NA, 19919L)
  h <- c(47109.25, 47100, 0, 0)
  cases <- list(
    # seconds of an offset are written when they are not zero, so the text reads back
    list(c(0L, 19830L, 0L, -16200L), c("+0000", "+053030", NA, "-0430")),
    list(c(-20468L, -3600L, 1L, -57368L), c("-054108", "-0100", NA, "-155608")),
    list(c(54000L, -59L, 0L, NA), c("+1500", "-000059", NA, "+-????"))
  )
  for (k in cases) {
    want <- ifelse(is.na(k[[2]]), NA, paste0(K("t2char", d, h, NULL, NULL), k[[2]]))
    expect_identical(K("t2char_ext", d, h, k[[1]], NULL), want)
  }
  # without offsets it writes what t2char writes
  for (z in list(NULL, integer(), character(), c("CET", "CEST", NA, "UTC")))
    expect_identical(K("t2char_ext", d, h, if (is.integer(z)) z, if (is.character(z)) z),
                     K("t2char", d, h, if (is.integer(z)) z, if (is.character(z)) z))
})

test_that("t2char chooses the width over the elements whose date is there", {
  cases <- list(
    list(c(19919L, 19919L), c(47100, 47160), "2024-07-15 13:05"),
    list(c(19919L, 19919L), c(47100, 47101), "2024-07-15 13:05:00"),
    list(c(19919L, NA), c(47100, 47101.5), "2024-07-15 13:05"),
    list(c(19919L, NA), c(47100.5, NA), "2024-07-15 13:05:00.5"),
    list(c(DATE_MIN, DATE_MAX), c(0, 86400), "0000-01-01 00:00"),
    # 24:00 keeps its date; a carry at the microsecond stays within the day
    list(DATE_MAX, 86400, "9999-12-31 24:00"),
    list(19919L, 86399.9999999, "2024-07-15 24:00"),
    list(19919L, 47159.9999999, "2024-07-15 13:06"),
    list(c(19919L, 19919L), c(47105.9999999, 0.125), "2024-07-15 13:05:06.000")
  )
  got <- vapply(cases, function(k) K("t2char", k[[1]], k[[2]], NULL, NULL)[1], "")
  expect_identical(got, vapply(cases, `[[`, "", 3))
  expect_identical(K("t2char", c(NA, 19919L), c(1, 2), c(0L, 0L), NULL), c(NA, "2024-07-15 00:00:02+0000"))
})

test_that("t2char matches base R's rendering of date-times", {
  # Years from 1000 on, where base R pads the year to four digits; quarter
  # seconds are exact in a double, so base R's cut to two digits is exact too.
  set.seed(41)
  tt <- round(runif(2000, -30610224000, 253402300799)) + sample(c(0, 0.25, 0.5, 0.75), 2000, TRUE)
  d <- as.integer(floor(tt / 86400))
  h <- tt - 86400 * d
  expect_identical(K("t2char", d, h, NULL, NULL),
                   format(as.POSIXct(tt, origin = "1970-01-01", tz = "UTC"), "%Y-%m-%d %H:%M:%OS2", tz = "UTC"))
})

test_that("t2char writes zone abbreviations of any length", {
  z <- strrep("Z", c(1, 36, 37, 64, 1000, 1e5))
  r <- K("t2char", rep(19919L, length(z)), rep(0, length(z)), NULL, z)
  expect_identical(r, paste0("2024-07-15 00:00 ", z))
})

test_that("t2char: missing times, names, empty input and wrong types", {
  # a date whose time of day is missing or not finite is an unknown date-time
  expect_identical(K("t2char", c(19919L, 19919L, 19919L), c(NA, Inf, 60), NULL, NULL),
                   c(NA, NA, "2024-07-15 00:01"))
  expect_identical(K("t2char", c(19919L, 19919L), 60, NULL, NULL), c("2024-07-15 00:01", NA))
  expect_identical(K("t2char", c(a = 19919L, b = NA), c(60, 60), NULL, NULL), c(a = "2024-07-15 00:01", b = NA))
  expect_identical(K("t2char", integer(), double(), NULL, NULL), character())
  expect_identical(K("t2char", integer(), double(), integer(), NULL), character())
  expect_error(K("t2char", 19919, 0, NULL, NULL), "integer")
  expect_error(K("t2char", 19919L, 0L, NULL, NULL), "double")
  expect_error(K("t2char", 19919L, 0, 3600, NULL), "integer")
  expect_error(K("t2char", 19919L, 0, NULL, 1L), "character")
  r <- K("t2char", c(.Machine$integer.max, -.Machine$integer.max), c(1e300, -5), c(.Machine$integer.max, -.Machine$integer.max), NULL)
  expect_type(r, "character")
})

test_that("the default forms survive gctorture", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- K("yqmwd2char", c(x = 19919L, y = NA), "d")
  b <- K("h2char", c(0.5, 60))
  c <- K("t2char", c(19919L, 19919L), c(1, 2), NULL, c("CET", strrep("X", 100)))
  gctorture(FALSE)
  expect_identical(a, c(x = "2024-07-15", y = NA))
  expect_identical(b, c("00:00:00.5", "00:01:00.0"))
  expect_identical(c, c("2024-07-15 00:00:01 CET", paste0("2024-07-15 00:00:02 ", strrep("X", 100))))
})
