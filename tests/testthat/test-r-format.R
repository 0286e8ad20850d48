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

test_that("R's strftime directives write as base R writes them", {
  set.seed(19)
  d <- sample(-25567L:47482L, 3000)  # 1900 ... 2099
  x <- new_kalo(d, "date")
  C <- kalo_locale(lc_time = "C")
  f <- "%F|%D|%x|%h|%C|%y|%e|%U|%W|%w|%u|%j|%s|%n|%t"
  expect_identical(format(x, f, locale = C), format(.Date(d), f))
  t <- round(runif(3000, -2208988800, 4102444800), 2)
  kt <- new_kalo(t, "datetime", tz = "America/Los_Angeles")
  p <- as.POSIXlt(.POSIXct(t, tz = "America/Los_Angeles"))
  f <- "%F %T|%R|%X|%k|%l|%I|%p|%U %W %w|%c|%r"
  expect_identical(format(kt, f, locale = C), format(p, f))
  # %s is the instant itself (base R writes it right only in the session's zone)
  expect_identical(format(kt, "%s"), sprintf("%.0f", floor(t)))
  expect_identical(format(kalo(c("00:00", "12:30:05", "23:59:59.5")), "%k|%l|%r|%T|%OS1"),
                   c(" 0|12|12:00:00 AM|00:00:00|00.0", "12|12|12:30:05 PM|12:30:05|05.0",
                     "23|11|11:59:59 PM|23:59:59|59.5"))
})

test_that("the composites the reader's kind rule expands are those the engine writes", {
  t <- kalo(c("2024-07-15 13:05:09", "1999-12-31 00:00:00"), tz = "UTC")
  comp <- c(F = "%Y-%m-%d", T = "%H:%M:%S", D = "%m/%d/%y", R = "%H:%M", h = "%b",
            c = "%a %b %e %H:%M:%S %Y", x = "%m/%d/%y", X = "%H:%M:%S", r = "%I:%M:%S %p")
  for (k in names(comp)) {
    expect_identical(format(t, paste0("%", k)), format(t, comp[[k]]), info = k)
    # The kind a reading format gives is that of its expansion.
    expect_identical(K("pattern_kind", paste0("%", k), 0L), K("pattern_kind", comp[[k]], 0L), info = k)
  }
})

test_that("texts written with a directive read back with the same format", {
  set.seed(20)
  d <- new_kalo(sample(-25567L:47482L, 500), "date")
  for (f in c("%F", "%Y %U %w", "%Y %W %u", "%C%y-%j", "%a %e %h %Y")) {
    expect_identical(kalo(format(d, f), format = f), d, info = f)
  }
  # two-digit years: 1969 ... 2068 by the default cutoff
  d2 <- new_kalo(sample(-365L:36159L, 500), "date")
  for (f in c("%D", "%x")) expect_identical(kalo(format(d2, f), format = f), d2, info = f)
  t <- new_kalo(round(runif(500, 0, 4102444800)), "datetime", tz = "UTC")
  for (f in c("%F %T", "%c", "%s", "%Y-%m-%d %r", "%Y-%m-%d %k:%M:%S")) {
    expect_identical(kalo(format(t, f), format = f, tz = "UTC"), t, info = f)
  }
  expect_identical(kalo(format(t, "%s"), format = "%s", tz = "Asia/Tokyo"), in_zone(t, "Asia/Tokyo"))
  expect_identical(kalo(c("13:05", " 9:05"), format = "%k:%M"), kalo(c("13:05", "09:05")))
})

test_that("unknown, incomplete and out-of-kind directives are errors that name them", {
  d <- kalo("2024-07-15")
  cases <- list(
    list(quote(format(d, "100%")), "ends in an incomplete directive \"%\".*\"%%\""),
    list(quote(format(d, "%Y%O")), "incomplete directive \"%O\""),
    list(quote(format(d, "%Q")), "\"%Q\", which is not a directive"),
    list(quote(format(d, "%Ey")), "\"%E\", which is not a directive"),
    list(quote(format(d, "%OX")), "\"%OX\", which is not a directive"),
    list(quote(format(d, "%\u00e9t\u00e9")), "\"%\u00e9\", which is not a directive"),
    list(quote(format(kalo("12:00"), "%OS9")), "9 fraction digits.*\"%OS0\" to \"%OS6\""),
    list(quote(format(kalo("2024-W29"), "%Y-%m-%d")), "week carries no year.*\"%Y\".*\"%G\".*kalo\\(x, \"date\"\\)"),
    list(quote(format(kalo("2024-W29"), "%G %m")), "week carries no month.*\"%m\".*Monday"),
    list(quote(format(d, "%F %T")), "date carries no time of day.*\"%T\".*kalo\\(x, \"datetime\"\\)"),
    list(quote(format(d, "%H")), "date carries no time of day.*\"%H\""),
    list(quote(format(d, "%z")), "date carries no zone offset"),
    list(quote(format(kalo("2024Q3"), "%m")), "quarter carries no month.*first day of each quarter"),
    list(quote(format(kalo("2024-07"), "%d")), "month carries no day"),
    list(quote(format(kalo("2024"), "%q")), "year carries no quarter"),
    list(quote(format(kalo("2024-07"), "%s")), "month carries no instant"),
    list(quote(format(kalo("13:05"), "%F")), "time of day carries no year.*from_local"),
    list(quote(kalo("2024", format = "%Y%Q")), "\"%Q\", which is not a directive"),
    list(quote(kalo("2024", format = c("%Y", "%Y%"))), "\"%Y%\" ends in an incomplete directive"),
    list(quote(kalo("2024 05", format = "%Y %U")), "week of the year, %U or %W, needs a weekday")
  )
  for (k in cases) expect_error(eval(k[[1]]), k[[2]], info = deparse(k[[1]]))
  # what every kind can write stays allowed
  expect_identical(format(kalo("2024-W29"), "%G-W%V %g"), "2024-W29 24")
  expect_identical(format(kalo("2024Q3"), "%C%y Q%q"), "2024 Q3")
  expect_identical(format(d, "100%% %s"), "100% 1721001600")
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
