# The converter: detection of kinds and forms, format strings and orders,
# numbers, base R classes and conversion between kinds.

test_that("default text forms of every kind are detected and read back", {
  set.seed(11)
  d <- sample(-719528L:2932896L, 300)
  cases <- list(
    year = new_kalo(sample(0:9999, 50), "year"),
    quarter = new_kalo(sample(0:39999, 50), "quarter"),
    month = new_kalo(sample(0:119999, 50), "month"),
    week = new_kalo(sample(-102789:418985, 50), "week"),
    date = new_kalo(d, "date"),
    time = new_kalo(round(runif(50, 0, 86399), 2), "time"),
    datetime = new_kalo(round(as.double(d[1:50]) * 86400 + runif(50, 0, 86400), 3), "datetime", tz = "UTC")
  )
  for (k in names(cases)) {
    x <- cases[[k]]
    back <- kalo(format(x), tz = "UTC")
    expect_identical(back, x, info = k)
  }
})

test_that("detection picks the first form that reads every element", {
  cases <- list(
    list("2024-07-15", "date", 19919L),
    list("2024Q3", "quarter", 8098L),
    list("2024-W05", "week", 2822L),
    list("2024-07", "month", 24294L),
    list("2024", "year", 2024L),
    list("13:05:09.25", "time", 47109.25),
    list("13:05", "time", 47100),
    list("2024-07-15 13:05:09.25+0200", "datetime", 1721041509.25),
    list("2024-07-15T11:05:09.25Z", "datetime", 1721041509.25),
    list("2024-07-15 11:05 UTC", "datetime", 1721041500),
    list("2024/07/15", "date", 19919L),
    list("20240715", "date", 19919L),
    list("2024/7/5", "date", 19909L),
    list(c("07/15/2024", "1/2/2024"), "date", c(19919L, 19724L)),
    list(c("15/07/2024", "1/2/2024"), "date", c(19919L, 19754L)),
    list("15.07.2024", "date", 19919L),
    list(c("July 15, 2024", "march 1, 2025", "DEC 31 2024"), "date", c(19919L, 20148L, 20088L)),
    list(c("15 Jul 2024", "1 aug 2024"), "date", c(19919L, 19936L)),
    list(c("Jul 2024", "January 2025"), "month", c(24294L, 24300L)),
    list("2024-Q3", "quarter", 8098L),
    list("2024W05", "week", 2822L),
    list("2020-W53-5", "date", 18628L),
    list("1:05 PM", "time", 47100),
    list("12:30 am", "time", 1800),
    list("7/15/2024 1:05 PM", "datetime", 1721048700),
    list(c("2024-07-15", NA, "", "NA", "  "), "date", c(19919L, NA, NA, NA, NA))
  )
  for (cs in cases) {
    r <- expect_silent(kalo(cs[[1]], tz = "UTC"))
    expect_identical(kind_of_r(r), cs[[2]], info = cs[[1]][1])
    expect_identical(unclass_all(r), cs[[3]], info = cs[[1]][1])
  }
})

test_that("unreadable texts are NA with one warning giving count, position and text", {
  expect_warning(r <- kalo(c("2024-01-01", "soon", "2024-02-30", NA, "")),
                 "^2 texts could not be read and are NA; the first is element 2: \"soon\"\\.$")
  expect_identical(unclass_all(r), c(19723L, NA, NA, NA, NA))
  expect_warning(kalo(c("x", "2024-01-01"), format = "%Y-%m-%d"), "1 text could not be read.*element 1")
  expect_silent(kalo(c(NA, "", "NA"), format = "%Y-%m-%d"))
  expect_identical(kind_of_r(expect_silent(kalo(c(NA_character_, "")))), "date")
})

test_that("format strings and orders give the kind their fields make", {
  cases <- list(
    list(c("15 07 2024"), list(format = "%d %m %Y"), "date", 19919L),
    list(c("2024 7"), list(orders = "ym"), "month", 24294L),
    list(c("2024/3"), list(orders = "Yq"), "quarter", 8098L),
    list(c("15-07-2024 13:05:09"), list(orders = "dmy HMS", tz = "UTC"), "datetime", 1721048709),
    list(c("2024-07-15 13:05:09"), list(orders = "ymd_hms", tz = "UTC"), "datetime", 1721048709),
    list(c("2024-07-15 13:05:09.5"), list(orders = "Ymd HMOS", tz = "UTC"), "datetime", 1721048709.5),
    list(c("July 2024"), list(orders = "By"), "month", 24294L),
    list(c("1:05pm"), list(format = "%I:%M%p"), "time", 47100),
    list(c("Monday 15 july 2024"), list(format = "%A %d %B %Y"), "date", 19919L),
    list(c("2024-197"), list(format = "%Y-%j"), "date", 19919L),
    list(c("2020-W53"), list(format = c("%G-W%V")), "week", 2661L),
    list(c("20/1/5", "2020-01-05"), list(orders = c("ymd", "dmy")), "date", c(18266L, 18266L))
  )
  for (cs in cases) {
    r <- do.call(kalo, c(list(cs[[1]]), cs[[2]]))
    expect_identical(kind_of_r(r), cs[[3]], info = cs[[1]][1])
    expect_identical(unclass_all(r), cs[[4]], info = cs[[1]][1])
  }
  # A kind asked for converts the result.
  expect_identical(format(kalo("2024-07-15", "quarter")), "2024Q3")
  expect_identical(format(kalo("15/07/2024", "month", format = "%d/%m/%Y")), "2024-07")
})

test_that("format strings agree with base R on random dates", {
  set.seed(3)
  d <- sample(-25567L:47482L, 2000)
  for (f in c("%d/%m/%Y", "%Y%m%d", "%B %d, %Y", "%d %b %Y", "%A %d %B %Y")) {
    txt <- format(.Date(d), f)
    expect_identical(unclass_all(kalo(txt, format = f, locale = kalo_locale(lc_time = "C"))), d, info = f)
  }
})

test_that("names are read in any case; the locale gives other languages", {
  de <- kalo_locale(months = c("Januar", "Februar", "M\u00e4rz", "April", "Mai", "Juni", "Juli", "August",
                               "September", "Oktober", "November", "Dezember"),
                    weekdays = c("Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"))
  r <- kalo(c("15. M\u00c4RZ 2024", "1. m\u00e4rz 2024"), orders = "dmy", locale = de)
  expect_identical(unclass_all(r), c(19797L, 19783L))
  expect_warning(kalo("15 JULY 2024", format = "%d %B %Y", ignore_case = FALSE), "could not be read")
  x <- format(kalo("2024-03-15"), "%e. %B %Y", locale = de)
  expect_identical(x, "15. M\u00e4rz 2024")
  expect_identical(Encoding(x), "UTF-8")
  expect_identical(kalo(x, format = "%e. %B %Y", locale = de), kalo("2024-03-15"))
})

test_that("date-times: offsets in the text give instants, others are wall-clock times in tz", {
  a <- kalo(c("2024-07-15 13:05:09+0200", "2024-07-15 11:05:09Z", "2024-07-15 13:05:09"), tz = "Europe/Berlin")
  expect_identical(unclass_all(a), rep(1721041509, 3))
  expect_identical(zone_of(a), "Europe/Berlin")
  # Around daylight-saving changes.
  b <- kalo(c("2024-03-31 02:30:00", "2024-10-27 02:30:00"), tz = "Europe/Berlin")
  expect_identical(format(b), c("2024-03-31 03:30+0200", "2024-10-27 02:30+0200"))
  b2 <- kalo("2024-10-27 02:30:00", tz = "Europe/Berlin", ambiguous = "latest")
  expect_identical(format(b2), "2024-10-27 02:30+0100")
  # An NA asked for is still an NA that a text became: counted in the warning.
  expect_warning(r <- kalo("2024-03-31 02:30", tz = "Europe/Berlin", nonexistent = "NA"), "1 text")
  expect_identical(unclass_all(r), NA_real_)
})

test_that("numbers, logicals, factors and base R classes convert", {
  cases <- list(
    list(kalo(c(2024, 1999)), "year", c(2024L, 1999L)),
    list(kalo(c(20243L, 20201L)), "quarter", c(8098L, 8080L)),
    list(kalo(c(a = 202407, b = NA)), "month", c(a = 24294L, b = NA)),
    list(kalo(c(20240715, 20230228)), "date", c(19919L, 19416L)),
    list(suppressWarnings(kalo(c(20240715, 20230229), "date")), "date", c(19919L, NA)),
    list(kalo(202053, "week"), "week", 2661L),
    list(kalo(20240715, "d"), "date", 19919L),
    list(kalo(3600.5, "time"), "time", 3600.5),
    list(kalo(0.0000005, "datetime", tz = "UTC"), "datetime", 1e-6),
    list(kalo(NA), "date", NA_integer_),
    list(kalo(c(NA, NA), "month"), "month", c(NA_integer_, NA_integer_)),
    list(kalo(factor(c("2024Q1", "2024Q3", "2024Q1"))), "quarter", c(8096L, 8098L, 8096L)),
    list(kalo(as.Date(c("2024-07-15", NA))), "date", c(19919L, NA)),
    list(kalo(.Date(1e9)), "date", NA_integer_),
    list(kalo(as.POSIXct("2024-07-15 13:05:09", tz = "UTC")), "datetime", 1721048709),
    list(kalo(as.POSIXlt("2024-07-15 13:05:09", tz = "UTC")), "datetime", 1721048709),
    list(kalo(as.POSIXct("2024-07-15 13:05:09", tz = "UTC"), "date"), "date", 19919L)
  )
  for (i in seq_along(cases)) {
    expect_identical(kind_of_r(cases[[i]][[1]]), cases[[i]][[2]], info = i)
    expect_identical(unclass_all(cases[[i]][[1]]), cases[[i]][[3]], info = i)
  }
  expect_identical(zone_of(kalo(as.POSIXct(0, tz = "Asia/Tokyo", origin = "1970-01-01"))), "Asia/Tokyo")
})

test_that("kinds convert to each other as the calendar says", {
  d <- kalo(c(a = "2024-07-15", b = "2021-01-01"))
  tbl <- list(
    list(kalo(d, "year"), c(a = "2024", b = "2021")),
    list(kalo(d, "quarter"), c(a = "2024Q3", b = "2021Q1")),
    list(kalo(d, "month"), c(a = "2024-07", b = "2021-01")),
    list(kalo(d, "week"), c(a = "2024-W29", b = "2020-W53")),
    list(kalo(kalo("2024-07"), "date"), "2024-07-01"),
    list(kalo(kalo("2024Q3"), "month"), "2024-07"),
    list(kalo(kalo("2024Q3"), "week"), "2024-W27"),
    list(kalo(kalo("2024"), "quarter"), "2024Q1"),
    list(kalo(kalo("2020-W53"), "date"), "2020-12-28"),
    list(kalo(kalo("2020-W53"), "year"), "2020"),
    list(kalo(kalo("2024-07-15 23:30:00+0000"), "date", tz = "UTC"), "2024-07-15"),
    list(kalo(in_zone(kalo("2024-07-15 23:30:00Z"), "Asia/Tokyo"), "date"), "2024-07-16"),
    list(kalo(kalo("2024-07-15"), "datetime", tz = "Europe/Berlin"), "2024-07-15 00:00+0200")
  )
  for (i in seq_along(tbl)) expect_identical(format(tbl[[i]][[1]]), tbl[[i]][[2]], info = i)
  expect_error(kalo(kalo("13:05"), "date"), "A time cannot become a date")
  expect_error(kalo(kalo("2024-07"), "time"), "holds no time of day")
})

test_that("bad arguments are errors that say what was expected", {
  tbl <- list(
    list(quote(kalo(1:3, kind = "mnth")), "`kind` must be one of \"year\".*got \"mnth\""),
    list(quote(kalo(list(1))), "`x` must be texts, calendar numbers.*got a list"),
    list(quote(kalo(c(20240715.5))), "whole numbers"),
    list(quote(kalo(c(1L, 5L))), "Cannot tell the kind of these numbers"),
    list(quote(kalo("2024", format = 1)), "`format` must be a character vector of format strings"),
    list(quote(kalo("2024", format = "%Y", orders = "y")), "not both"),
    list(quote(kalo("2024", orders = "ymdx")), "`orders` must be field orders.*\"ymdx\""),
    list(quote(kalo("2024", orders = "")), "`orders` must be field orders"),
    list(quote(kalo("2024", format = "%H:%Y")), "a time needs a full date"),
    list(quote(kalo("2024", format = c("%Y", "%Y-%m"))), "must all give one kind"),
    list(quote(kalo("2024-01-01 10:00", tz = "Mars/Olympus")), "`tz` must name a time zone.*\"Mars/Olympus\""),
    list(quote(kalo("2024", tz = NA)), "`tz` must be a single string naming a time zone"),
    list(quote(kalo(c(TRUE, NA))), "all NA"),
    list(quote(kalo("2024", locale = c("a", "b"))), "`locale` must be 40 .* not 2 names")
  )
  for (t in tbl) expect_error(eval(t[[1]]), t[[2]], info = deparse(t[[1]]))
})

test_that("loose orders never read week or other texts as something else", {
  expect_warning(r <- kalo(c("2024-W53", "2020-W53")), "1 text could not be read.*\"2024-W53\"")
  expect_identical(kind_of_r(r), "week")
  expect_warning(r <- kalo("2024-W53"), "could not be read")
  expect_identical(unclass_all(r), NA_integer_)
  expect_identical(unclass_all(kalo(c("Mon, 15 Jul 2024", "Thursday, August 1, 2024"))), c(19919L, 19936L))
  # All missing with a kind asked for: NA of that kind.
  expect_identical(kalo(NA_character_, "time"), new_kalo(NA_real_, "time"))
  expect_identical(zone_of(kalo(c("", NA), "datetime", tz = "UTC")), "UTC")
})

test_that("order-based forms read only texts of their shape", {
  # Orders skip letters between fields; a text with a name where a number
  # stands must not be read as another date.
  # "1 aug 2024" is no month-first date: the day-first form reads it.
  expect_identical(format(kalo(c("July 15, 2024", "1 aug 2024"))), c("2024-07-15", "2024-08-01"))
  expect_warning(r <- kalo(c("7/15/2024", "1 aug 2024 13:00")), "1 text could not be read.*\"1 aug 2024 13:00\"")
  expect_identical(format(r), c("2024-07-15", NA))
  expect_warning(kalo(c("2024-01-01", "the 3rd of May 2024")), "element 2")
})

test_that("a column of mixed forms reads whole, each text by the first form that reads it", {
  cases <- list(
    list(c("2024-07-15", "15.07.2024", "July 15, 2024", "", NA, "2024/7/16", "16 Jul 2024"),
         c(19919L, 19919L, 19919L, NA, NA, 19920L, 19920L)),
    # month first unless a first field over 12 proves day first, for the whole vector
    list(c("01/02/2024", "03/04/2024", "2024-07-15"), c(19724L, 19786L, 19919L)),
    list(c("01/02/2024", "13/04/2024", "July 15, 2024", "2024-07-15"), c(19754L, 19826L, 19919L, 19919L)),
    list(c("2024-07-15", "01.02.2024", "31-12-2024"), c(19919L, 19754L, 20088L)),
    # repeated texts are read once and placed everywhere they stand
    list(rep(c("2024-07-15", "1 aug 2024", "8/1/2024"), 3), rep(c(19919L, 19936L, 19936L), 3))
  )
  for (k in cases) expect_identical(unclass_all(kalo(k[[1]])), k[[2]], info = k[[1]][2])
  # Date-times of several forms, offsets among them.
  x <- c("2024-07-15T13:05:00 UTC", "1985-03-09 05:33+10", "Jul 15, 2024 1:05 PM", "15.07.2024 13:05:09",
         "2024-07-15 13:05:09.5+02:00")
  expect_identical(format(kalo(x, tz = "UTC")),
                   c("2024-07-15 13:05:00.0Z", "1985-03-08 19:33:00.0Z", "2024-07-15 13:05:00.0Z",
                     "2024-07-15 13:05:09.0Z", "2024-07-15 11:05:09.5Z"))
  # A numeric date the day-first decision rules out is NA with the warning.
  expect_warning(r <- kalo(c("13/01/2024", "12/25/2024")), "1 text could not be read.*element 2: \"12/25/2024\"")
  expect_identical(unclass_all(r), c(19735L, NA))
})

test_that("an offset is never read as seconds, in a vector of any mix", {
  set.seed(7)
  # Texts with an offset after hours and minutes, among others of many forms:
  # each is its instant, wherever it stands.
  n <- if (full_tier()) 20000L else 200L
  t <- round(runif(n, -2e9, 4e9) / 60) * 60
  off <- sample(-12:14, n, replace = TRUE)
  local <- format(.POSIXct(t + off * 3600, tz = "UTC"), "%Y-%m-%d %H:%M")
  txt <- sprintf("%s%s%02d", local, ifelse(off < 0, "-", "+"), abs(off))
  others <- c("2024-07-15T13:05:00 UTC", "7/15/2024 13:05", "2024-07-15 13:05:09Z", "15 Jul 2024 13:05")
  mixed <- sample(c(txt, others))
  r <- kalo(mixed, tz = "UTC")
  expect_identical(unclass_all(r)[match(txt, mixed)], t)
})

test_that("every NA that a text became is counted in the one warning", {
  expect_warning(r <- kalo(c("9999-12-31 12:00", "garbage", "", NA), tz = "UTC"),
                 "^2 texts could not be read and are NA; the first is element 1: \"9999-12-31 12:00\"\\.$")
  expect_identical(unclass_all(r), rep(NA_real_, 4))
  expect_warning(kalo(c("2024-07-15 10:00", "9999-12-31 23:00"), tz = "Asia/Tokyo"), "^1 text.*element 2")
  expect_warning(kalo(c("x", "y", "x", "2024-07-15", "NA")), "^3 texts could not be read.*element 1: \"x\"")
  expect_warning(kalo(c("2024-07-15", "x", "2024-07-16", "x")), "^2 texts.*element 2: \"x\"")
  expect_warning(kalo(c("9999-12-31 23:00", "2024-07-15 10:00", "x"), tz = "Asia/Tokyo"), "^2 texts.*element 1")
})

test_that("a factor reads exactly as its texts, with element positions in messages", {
  f <- factor(c("b", "2024-07-16", "2024-07-17"))
  expect_warning(r <- kalo(f), "element 1: \"b\"")
  expect_identical(r, suppressWarnings(kalo(as.character(f))))
  # The level order differs from the element order: detection follows the elements.
  g <- factor(c("03/04/2024", "13/04/2024"), levels = c("13/04/2024", "03/04/2024"))
  expect_identical(kalo(g), kalo(as.character(g)))
  h <- factor(c(a = "2024Q1", b = NA, c = "2024Q3"))
  expect_identical(kalo(h), kalo(c(a = "2024Q1", b = NA, c = "2024Q3")))
})

test_that("detection reads the locale's names in any script", {
  de <- kalo_locale(months = c("Januar", "Februar", "M\u00e4rz", "April", "Mai", "Juni", "Juli", "August",
                               "September", "Oktober", "November", "Dezember"),
                    weekdays = c("Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"))
  expect_identical(kalo("15 M\u00e4rz 2024", locale = de), kalo("2024-03-15"))
  expect_identical(kalo(c("15. m\u00e4rz 2024", "1 Mai 2024", "M\u00e4rz 3, 2024"), locale = de),
                   kalo(c("2024-03-15", "2024-05-01", "2024-03-03")))
  expect_identical(kalo("M\u00e4rz 2024", locale = de), kalo("2024-03"))
  ru <- kalo_locale(months = c("\u044f\u043d\u0432\u0430\u0440\u044f", "\u0444\u0435\u0432\u0440\u0430\u043b\u044f",
                               "\u043c\u0430\u0440\u0442\u0430", "\u0430\u043f\u0440\u0435\u043b\u044f",
                               "\u043c\u0430\u044f", "\u0438\u044e\u043d\u044f", "\u0438\u044e\u043b\u044f",
                               "\u0430\u0432\u0433\u0443\u0441\u0442\u0430", "\u0441\u0435\u043d\u0442\u044f\u0431\u0440\u044f",
                               "\u043e\u043a\u0442\u044f\u0431\u0440\u044f", "\u043d\u043e\u044f\u0431\u0440\u044f",
                               "\u0434\u0435\u043a\u0430\u0431\u0440\u044f"))
  expect_identical(kalo(c("15 \u0438\u044e\u043b\u044f 2024", "1 \u043c\u0430\u044f 2024"), locale = ru),
                   kalo(c("2024-07-15", "2024-05-01")))
})

test_that("an argument no method reads is an error naming the nearest one the method takes", {
  tbl <- list(
    list(quote(kalo(c("03/04/2024", "04/05/2024"), order = "dmy")), "no argument `order` for texts.*`orders`"),
    list(quote(kalo("2024-01-15 10:00", timezone = "Europe/Berlin")), "no argument `timezone`.*`tz`"),
    list(quote(kalo("2024", formt = "%Y")), "no argument `formt`.*`format`"),
    list(quote(kalo(factor("2024-01-01"), order = "ymd")), "no argument `order`.*`orders`"),
    list(quote(kalo(kalo("2024-07-15"), "quarter", fiscal_start = 4)), "no argument `fiscal_start`.*quarter_of"),
    list(quote(kalo(as.Date("2024-07-15"), "quarter", fiscal_start = 4)), "no argument `fiscal_start` for a Date"),
    list(quote(kalo(.POSIXct(0, tz = "UTC"), timezone = "UTC")), "no argument `timezone` for a date-time.*`tz`"),
    list(quote(kalo(20240715, tzone = "UTC")), "no argument `tzone` for numbers.*`tz`"),
    list(quote(kalo(NA, order = "ymd")), "no argument `order` for a logical"),
    list(quote(kalo("2024", "year", "extra")), "1 more unnamed argument"),
    list(quote(kalo("2024", blah = 1)), "no argument `blah`.*It takes `kind`, `format`")
  )
  for (t in tbl) expect_error(eval(t[[1]]), t[[2]], info = deparse(t[[1]]))
})

test_that("numbers: orders and formats read their digits, NA is counted in the one warning", {
  cases <- list(
    list(quote(kalo(20100201, orders = "ydm")), "date", 14611L),
    list(quote(kalo(c(a = 20100201, b = NA), orders = "ymd")), "date", c(a = 14641L, b = NA)),
    list(quote(kalo(150724L, format = "%d%m%y")), "date", 19919L),
    list(quote(kalo(20240715130509, orders = "ymdHMS", tz = "UTC")), "datetime", 1721048709),
    list(quote(kalo(c(NA, NA), orders = "ymd HMS", tz = "UTC")), "datetime", c(NA_real_, NA_real_)),
    list(quote(kalo(NA, format = "%Y-%m")), "month", NA_integer_)
  )
  for (cs in cases) {
    r <- expect_silent(eval(cs[[1]]))
    expect_identical(kind_of_r(r), cs[[2]], info = deparse(cs[[1]]))
    expect_identical(unclass_all(r), cs[[3]], info = deparse(cs[[1]]))
  }
  expect_error(kalo(2010.5, orders = "y"), "whole numbers to be read by `orders`; element 1 is 2010.5")
  warned <- list(
    list(quote(kalo(c(20240101, 20241332), "date")), "^1 number could not be read and is NA; the first is element 2: 20241332\\.$"),
    list(quote(kalo(c(202413, 202401, 202400), "month")), "^2 numbers could not be read and are NA; the first is element 1: 202413\\.$"),
    list(quote(kalo(1e12, "datetime")), "element 1: 1000000000000\\."),
    list(quote(kalo(c(1, 86401), "time")), "element 2: 86401"),
    list(quote(kalo(c(2024, 10000), "year")), "element 2: 10000"),
    list(quote(kalo(202454, "week")), "element 1: 202454"),
    list(quote(kalo(20245, "quarter")), "element 1: 20245")
  )
  for (t in warned) expect_warning(eval(t[[1]]), t[[2]], info = deparse(t[[1]]))
  expect_silent(kalo(c(NA, 20240101), "date"))
  # Detection names the first number that does not fit the first one's kind.
  tbl <- list(
    list(quote(kalo(c(20240101, 20240229, 20230229))), "element 3 \\(20230229\\) is not a date like element 1"),
    list(quote(kalo(c(2024, 12345678))), "element 2 \\(12345678\\) is not a year number like element 1 \\(2024\\)"),
    list(quote(kalo(c(NA, 1L, 5L))), "element 2 \\(1\\) is none"),
    list(quote(kalo(c(202401, 290001))), "element 2 \\(290001\\) is not a month number")
  )
  for (t in tbl) expect_error(eval(t[[1]]), t[[2]], info = deparse(t[[1]]))
})

test_that("detection: the kind of the first readable text, however much junk stands before it", {
  for (n in c(99L, 100L, 101L, 1500L)) {
    x <- c(paste0("junk", seq_len(n)), "2024-07-15", "2024-07-16")
    expect_warning(r <- kalo(x), sprintf("^%d texts could not be read.*element 1: \"junk1\"", n))
    expect_identical(kind_of_r(r), "date", info = n)
    expect_identical(unclass_all(r)[n + 1:2], c(19919L, 19920L), info = n)
  }
  # Names in another case than the locale's, after the first block.
  x <- c(paste0("junk", 1:150), "JULY 15, 2024")
  expect_identical(unclass_all(suppressWarnings(kalo(x)))[151], 19919L)
})

test_that("a column of dates and date-times reads as date-times, a date at its midnight", {
  cases <- list(
    list(c("2007-01-01", "2007-08-01 00:01:02"), "UTC", c("2007-01-01 00:00:00Z", "2007-08-01 00:01:02Z")),
    list(c("2007-08-01 00:01:02", "2007-01-01", "15.07.2024", NA), "UTC",
         c("2007-08-01 00:01:02Z", "2007-01-01 00:00:00Z", "2024-07-15 00:00:00Z", NA)),
    list(c("2007-01-01", "15.07.2024 13:05"), "Europe/Berlin", c("2007-01-01 00:00+0100", "2024-07-15 13:05+0200")),
    list(c("July 1, 2024", "2024-07-15T13:05:00Z"), "Asia/Tokyo", c("2024-07-01 00:00+0900", "2024-07-15 22:05+0900"))
  )
  for (cs in cases) {
    for (k in list(NULL, "datetime")) {
      r <- expect_silent(kalo(cs[[1]], k, tz = cs[[2]]))
      expect_identical(format(r), cs[[3]], info = cs[[1]][2])
      # Each text reads the same alone.
      one <- vapply(cs[[1]], function(t) as.numeric(kalo(kalo(t, tz = cs[[2]]), "datetime", tz = cs[[2]])), 0)
      expect_identical(unname(one), as.numeric(r), info = cs[[1]][2])
    }
  }
  expect_warning(r <- kalo(c("2007-01-01", "x", "2007-08-01 00:01:02"), tz = "UTC"), "^1 text.*element 2: \"x\"")
  expect_identical(kind_of_r(r), "datetime")
  # Interval bounds from texts of both kinds.
  i <- tinterval("2007-01-01", "2007-08-01 00:01:02", tz = "UTC")
  expect_identical(format(i), "2007-01-01 00:00:00Z -- 2007-08-01 00:01:02Z")
})

test_that("incomplete field sets: every field written is read, or an error names what is missing", {
  # Read as R's strptime reads them: a 12-hour hour without AM/PM is a
  # morning hour, minutes and seconds without an hour are those of hour 0.
  cases <- list(
    list("04:30:10", list(format = "%I:%M:%S"), "time", 16210),
    list(c("12:30:10", "4:05:01"), list(format = "%I:%M:%S"), "time", c(1810, 14701)),
    list("1996-12-17 04:00:00", list(format = "%Y-%m-%d %I:%M:%S", tz = "UTC"), "datetime", 850795200),
    list("03:03", list(orders = "MS"), "time", 183),
    list("03:03", list(format = "%M:%S"), "time", 183),
    list("10", list(format = "%S"), "time", 10),
    list("2024 29 1", list(format = "%G %V %u"), "date", 19919L),
    list("2024 29", list(orders = "yw"), "week", 2846L)
  )
  for (cs in cases) {
    r <- do.call(kalo, c(list(cs[[1]]), cs[[2]]))
    expect_identical(kind_of_r(r), cs[[3]], info = cs[[1]][1])
    expect_identical(unclass_all(r), cs[[4]], info = cs[[1]][1])
  }
  # The same values as base R's strptime gives for the times it reads.
  ref <- strptime(c("12:30:10", "04:30:10", "4:05:01"), "%I:%M:%S", tz = "UTC")
  expect_identical(unclass_all(kalo(c("12:30:10", "04:30:10", "4:05:01"), format = "%I:%M:%S")),
                   as.numeric(ref) - as.numeric(trunc(ref, "days")))
  errs <- list(
    list(quote(kalo("2024 29", format = "%Y %V")), "ISO week \\(%V\\) without its ISO year \\(%G\\)"),
    list(quote(kalo("2024 29 1", format = "%Y %V %u")), "without its ISO year"),
    list(quote(kalo("29", orders = "w")), "ISO week \\(w\\) without its ISO year \\(y\\)"),
    list(quote(kalo("2024-07-15", format = "%G-%m-%d")), "ISO week year \\(%G\\) with calendar fields.*write %Y"),
    list(quote(kalo("07-15", format = "%m-%d")), "\"%m-%d\" reads a month and day without a year; add %Y or %y"),
    list(quote(kalo("07-15", orders = "md")), "\"md\" reads a month and day without a year; add y"),
    list(quote(kalo("07-15 10:00", format = "%m-%d %H:%M")), "month and day without a year"),
    list(quote(kalo("200", format = "%j")), "day of the year without a year"),
    list(quote(kalo("7", format = "%m")), "month without a year"),
    list(quote(kalo("3", orders = "q")), "quarter without a year"),
    list(quote(kalo("2024", format = c("%Y", "%b %d"))), "\"%b %d\" reads a month and day without a year")
  )
  for (t in errs) expect_error(eval(t[[1]]), t[[2]], info = deparse(t[[1]]))
})

test_that("orders read texts as R users write them; names where numbers stand fail the order", {
  jp <- kalo_locale(months = paste0(1:12, "\u6708"))
  ko <- kalo_locale(months = paste0(1:12, "\uc6d4"))
  # text, arguments, kind, value (NA: the text is not read, with the warning)
  cases <- list(
    list("1 aug 2024", list(orders = "mdy"), "date", NA_integer_),
    list("1 aug 2024", list(orders = c("mdy", "dmy")), "date", 19936L),
    list("02-Sep-2017", list(orders = "mdY"), "date", NA_integer_),
    list("02-Sep-2017", list(orders = c("mdY", "dbY")), "date", 17411L),
    list("15/07/24", list(orders = "dmY"), "date", NA_integer_),
    list("15/07/24", list(orders = "dmy"), "date", 19919L),
    list("2010-01-02 3:04:05", list(orders = "ymd HMS", tz = "UTC"), "datetime", 1262401445),
    list("3:3:3", list(orders = "HMS"), "time", 10983),
    list("100102", list(orders = "ymd"), "date", 14611L),
    list("20100102", list(orders = "ymd"), "date", 14611L),
    list("Sep. 5, 2024", list(orders = "mdy"), "date", 19971L),
    list("apr.12.50", list(orders = "mdy"), "date", 29321L),
    list("2024-07-15 13:05:09,25", list(orders = "ymd HMS", tz = "UTC"), "datetime", 1721048709.25),
    list("July 1st, 2024", list(orders = "mdy"), "date", 19905L),
    list("2024 July 1st", list(orders = "ymd"), "date", 19905L),
    list("2024-07-15T13:05:00", list(orders = "ymdHMS", tz = "UTC"), "datetime", 1721048700),
    list("3\u6708 05 2019", list(orders = "mdy", locale = jp), "date", 17960L),
    list("2019\ub144 3\uc6d4 5\uc77c", list(orders = "ymd", locale = ko), "date", 17960L),
    list("3\uc6d4 05 2019", list(orders = "mdy", locale = ko), "date", 17960L),
    list("2013 Qtr 3", list(orders = "yq"), "quarter", 8054L),
    list("Quarter 3 2013", list(orders = "qy"), "quarter", 8054L),
    list("2013 W3", list(orders = "yw"), "week", 2246L),
    list("Week 3 2013", list(orders = "wy"), "week", 2246L),
    list("2013 Month 3", list(orders = "ym"), "month", NA_integer_),
    # CJK date and time words separate the fields.
    list("2019\u5e743\u67085\u65e5", list(orders = "ymd"), "date", 17960L),
    list("2019\u5e743\u67085\u65e5", list(orders = "ymd", locale = jp), "date", 17960L),
    list("2019\ub144 3\uc6d4 5\uc77c", list(orders = "ymd"), "date", 17960L),
    list("2019\u5e743\u67085\u65e5 13\u664205\u5206", list(orders = "ymd HM", tz = "UTC"), "datetime", 1551791100),
    list("1 \u0438\u044e\u043b\u044f 2024", list(orders = "mdy"), "date", NA_integer_)
  )
  for (cs in cases) {
    r <- if (is.na(cs[[4]])) expect_warning(do.call(kalo, c(list(cs[[1]]), cs[[2]])), "1 text could not be read") else
      expect_silent(do.call(kalo, c(list(cs[[1]]), cs[[2]])))
    if (is.na(cs[[4]])) r <- suppressWarnings(do.call(kalo, c(list(cs[[1]]), cs[[2]])))
    expect_identical(kind_of_r(r), cs[[3]], info = cs[[1]])
    expect_identical(unclass_all(r), cs[[4]], info = cs[[1]])
  }
  # What kalo writes with a locale whose month names begin with a digit reads
  # back, by orders, by the format and by detection; without such names the
  # number is the month and the sign for month a separator.
  d <- kalo(c("2019-03-05", "2019-12-31"))
  txt <- format(d, "%b %d %Y", locale = jp)
  expect_identical(kalo(txt, orders = "mdy", locale = jp), d)
  expect_identical(kalo(txt, format = "%b %d %Y", locale = jp), d)
  expect_identical(kalo(txt, locale = jp), d)
  expect_identical(kalo(format(d, "%d %b %Y", locale = ko), locale = ko), d)
  expect_identical(kalo(txt), d)
  # lubridate reads the same texts to the same dates.
  skip_if_not(has_pkg("lubridate"))
  both <- list(list("1 aug 2024", "dmy"), list("02-Sep-2017", "dmy"), list("100102", "ymd"),
               list("Sep. 5, 2024", "mdy"), list("July 1st, 2024", "mdy"), list("20100102", "ymd"))
  for (b in both) {
    expect_identical(as.integer(kalo(b[[1]], orders = b[[2]])),
                     as.integer(as.numeric(lubridate::parse_date_time(b[[1]], b[[2]], quiet = TRUE)) %/% 86400), info = b[[1]])
  }
})

test_that("format strings read texts by R's strptime input rules, as base R reads them", {
  # text, format, kind; base R's strptime gives the value (in UTC)
  cases <- list(
    list("8/1/2012", "%m/%d/%Y", "date"),
    list(c("2024-7-5 1:02:03", "2024-07-05   01:02:03", "2024-07-0501:02:03", "2024-07-05 01:02:03"),
         "%Y-%m-%d %H:%M:%S", "datetime"),
    list(c("July 5 2024", "Jul 5 2024", "jul 05 2024"), "%b %d %Y", "date"),
    list(c("Jul 5 2024", "July 5 2024"), "%B %d %Y", "date"),
    list(c("5/7/24", "5/7/69", "05/07/68"), "%d/%m/%y", "date"),
    list(c("5/7/124", "5/7/2024"), "%d/%m/%Y", "date"),
    list(c("2024-5", "2024-050", "2024-366"), "%Y-%j", "date"),
    list(c("Mon Jul  1 10:00:00 2024", "Monday July 1 10:00:00 2024"), "%a %b %d %H:%M:%S %Y", "datetime"),
    list(c("1:2:3", "01:02:03", " 1: 2: 3"), "%H:%M:%S", "time"),
    list(c("12:30 PM", "1:05 am"), "%I:%M %p", "time")
  )
  for (cs in cases) {
    r <- expect_silent(kalo(cs[[1]], format = cs[[2]], tz = "UTC"))
    expect_identical(kind_of_r(r), cs[[3]], info = cs[[2]])
    ref <- strptime(cs[[1]], cs[[2]], tz = "UTC")
    want <- switch(cs[[3]], date = as.integer(floor(as.numeric(ref) / 86400)), datetime = as.numeric(ref),
                   time = as.numeric(ref) %% 86400)
    expect_identical(unclass_all(r), want, info = cs[[2]])
  }
  # Where kalo differs from strptime: text left after the format, and values
  # out of range, are NA with the warning, never a part of the text.
  differ <- list(list("2024-07-15 junk", "%Y-%m-%d"), list("2024-13-01", "%Y-%m-%d"), list("24:30", "%H:%M"))
  for (d in differ) expect_warning(kalo(d[[1]], format = d[[2]]), "1 text could not be read", info = d[[1]])
  # Detection's own forms keep their exact widths: "12" is no year 12.
  expect_warning(kalo(c("2024", "12")), "1 text could not be read.*\"12\"")
  expect_identical(unclass_all(kalo("12", format = "%Y")), 12L)
  # The seconds may carry a decimal comma.
  expect_identical(unclass_all(kalo("2024-07-15 13:05:09,5", format = "%Y-%m-%d %H:%M:%OS", tz = "UTC")),
                   1721048709.5)
})

test_that("zone abbreviations of the table or the caller's, and zone suffixes after an offset", {
  # text, arguments, instant (NA: unread, with the warning)
  cases <- list(
    list("2024-01-15 10:00 EST", list(), 1705330800),
    list("2024-07-15 10:00:00 CEST", list(), 1721030400),
    list("2024-07-15 10:00 PDT", list(format = "%Y-%m-%d %H:%M %Z"), 1721062800),
    list("2024-01-15 10:00 NST", list(orders = "ymdHMz"), 1705325400),
    list("2024-01-15 10:00 GMT", list(), 1705312800),
    list("2024-01-15 10:00 CST", list(), NA_real_),
    list("2024-01-15 10:00 CST", list(zones = c(CST = -6)), 1705334400),
    list("2024-01-15 10:00 IST", list(format = "%Y-%m-%d %H:%M %Z", zones = c(IST = 5.5)), 1705293000),
    list("2024-01-15 10:00 EST", list(zones = c(EST = 10)), 1705276800),
    list("2024-07-15T13:05:00+02:00[Europe/Berlin]", list(), 1721041500),
    list("2024-07-15T13:05:00Z[!UTC][u-ca=iso8601]", list(), 1721048700),
    list("2024-07-15T13:05:00+0200[Europe/Berlin]", list(orders = "ymdHMSz"), 1721041500),
    list("2024-07-15T13:05:00[Europe/Berlin]", list(), NA_real_)
  )
  for (cs in cases) {
    f <- function() do.call(kalo, c(list(cs[[1]], tz = "UTC"), cs[[2]]))
    if (is.na(cs[[3]])) {
      expect_warning(r <- f(), sprintf("1 text could not be read.*\\Q%s\\E", cs[[1]]), info = cs[[1]])
    } else {
      r <- expect_silent(f())
      expect_identical(kind_of_r(r), "datetime", info = cs[[1]])
    }
    expect_identical(as.numeric(r), cs[[3]], info = cs[[1]])
  }
  for (z in list(c(cst = 1), c(CST = 16), 5, c(CST = NA), c(CST = 1/7))) {
    expect_error(kalo("2024-01-15 10:00", zones = z), "`zones` must be offsets in hours east of UTC")
  }
})

test_that("quarter, month and week labels as other tools write them are detected", {
  cases <- list(
    list(c("2013 Qtr 3", "Quarter 3 2013", "2013 Q4", "2013 q1"), "quarter", c("2013Q3", "2013Q3", "2013Q4", "2013Q1")),
    list(c("2019 M01", "2019 M12", "2019M03"), "month", c("2019-01", "2019-12", "2019-03")),
    list(c("2013 W3", "Week 3 2013", "2013 wk 52", "2013-W05"), "week", c("2013-W03", "2013-W03", "2013-W52", "2013-W05"))
  )
  for (cs in cases) {
    r <- expect_silent(kalo(cs[[1]]))
    expect_identical(kind_of_r(r), cs[[2]], info = cs[[1]][1])
    expect_identical(format(r), cs[[3]], info = cs[[1]][1])
  }
  expect_warning(r <- kalo(c("2013 Q3", "2013 Q5")), "1 text could not be read.*\"2013 Q5\"")
  expect_identical(kind_of_r(r), "quarter")
})

test_that("what format() writes, kalo(format =) reads back, for every kind and many formats", {
  set.seed(29)
  n <- if (full_tier()) 20000L else 200L
  d <- sample(-719528L:2932896L, n, replace = TRUE)
  d69 <- sample(-365L:36158L, n, replace = TRUE)   # 1969 ... 2068: two-digit years by the cutoff
  whole <- round(as.double(d[d < 2932800L]) * 86400 + runif(sum(d < 2932800L), 0, 86399))
  tbl <- list(
    list(new_kalo(sample(0:9999, n, replace = TRUE), "year"), c("%Y", "year %Y")),
    list(new_kalo(sample(0:39999, n, replace = TRUE), "quarter"), c("%YQ%q", "Q%q %Y", "%Y-%q")),
    list(new_kalo(sample(0:119999, n, replace = TRUE), "month"), c("%Y-%m", "%b %Y", "%B %Y", "%m/%Y", "%Y%m")),
    list(new_kalo(sample(-102789:418985, n, replace = TRUE), "week"), c("%G-W%V", "%GW%V", "week %V of %G")),
    list(new_kalo(d, "date"), c("%Y-%m-%d", "%d/%m/%Y", "%B %d, %Y", "%a %d %b %Y", "%Y-%j", "%d.%m.%Y",
                                "%e %B %Y", "%Y%m%d", "%A, %e. %B %Y")),
    list(new_kalo(d69, "date"), c("%m/%d/%y", "%y%m%d", "%d-%b-%y")),
    list(new_kalo(whole, "datetime", tz = "UTC"),
         c("%Y-%m-%d %H:%M:%S", "%d/%m/%Y %I:%M:%S %p", "%Y-%m-%dT%H:%M:%S%z", "%b %d %Y %H:%M:%S")),
    # Since 1893, Berlin's offsets are whole minutes, which "%z" writes; the
    # fractions are exact in binary, so every digit written is the value's.
    list(new_kalo(whole[whole > -2422054408] + sample(0:7, sum(whole > -2422054408), replace = TRUE) / 8,
                  "datetime", tz = "Europe/Berlin"),
         c("%Y-%m-%d %H:%M:%OS3%z", "%Y-%m-%dT%H:%M:%OS3 %z")),
    list(new_kalo(round(runif(n, 0, 86399)), "time"), c("%H:%M:%S", "%I:%M:%S %p", "%H%M%S", "%k:%M:%S")),
    list(new_kalo(round(runif(n, 0, 86399), 2), "time"), c("%H:%M:%OS2"))
  )
  for (t in tbl) {
    x <- t[[1]]
    for (f in t[[2]]) {
      txt <- format(x, f)
      back <- kalo(txt, format = f, tz = if (kind_of_r(x) == "datetime") zone_of(x) else "UTC", locale = kalo_locale(lc_time = "C"))
      expect_identical(kind_of_r(back), kind_of_r(x), info = f)
      if (kind_of_r(x) %in% c("datetime", "time")) {
        expect_equal(as.numeric(back), as.numeric(x), tolerance = 0, info = f)
      } else {
        expect_identical(unclass_all(back), unclass_all(x), info = f)
      }
    }
  }
})
