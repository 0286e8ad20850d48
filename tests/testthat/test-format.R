# Format-directed formatting: format(x, h, offsets, zones, type, fmt, locale_names).

LOC <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
         c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")
# format over integer indices of a kind, and over times of day.
F <- function(x, type, fmt, h = NULL, offsets = NULL, zones = NULL, loc = LOC)
  K("format", x, h, offsets, zones, type, fmt, loc)
FH <- function(h, fmt, loc = LOC) K("format", NULL, h, NULL, NULL, "h", fmt, loc)
# The R layer's formatter, with R's strftime directives as well.
FX <- function(x, type, fmt, h = NULL, offsets = NULL, zones = NULL, loc = LOC)
  K("format_ext", x, h, offsets, zones, type, fmt, loc)

test_that("every directive on every kind letter", {
  all <- "%Y|%y|%G|%g|%q|%m|%b|%B|%d|%e|%j|%V|%u|%a|%A|%H|%I|%p|%M|%S|%OS|%z|%Z|%n|%t|%%"
  tail0 <- "|CEST|\n|\t|%"
  cases <- list(
    d = list(19919L, NULL, "2024|24|2024|24|3|07|Jul|July|15|15|197|29|1|Mon|Monday|00|12|AM|00|00|00|"),
    t = list(19919L, 47109.25, "2024|24|2024|24|3|07|Jul|July|15|15|197|29|1|Mon|Monday|13|01|PM|05|09|09.25|+0200"),
    w = list(2822L, NULL, "0000|00|2024|24|0|00|||00| 0|000|05|0|||00|12|AM|00|00|00|"),
    m = list(24294L, NULL, "2024|24|0000|00|3|07|Jul|July|00| 0|000|00|0|||00|12|AM|00|00|00|"),
    q = list(8098L, NULL, "2024|24|0000|00|3|00|||00| 0|000|00|0|||00|12|AM|00|00|00|"),
    y = list(2024L, NULL, "2024|24|0000|00|0|00|||00| 0|000|00|0|||00|12|AM|00|00|00|"),
    h = list(NULL, 47109.25, "0000|00|0000|00|0|00|||00| 0|000|00|0|||13|01|PM|05|09|09.25|"),
    x = list(19919L, 47109.25, "0000|00|0000|00|0|00|||00| 0|000|00|0|||00|12|AM|00|00|00|")
  )
  got <- vapply(names(cases), function(k) F(cases[[k]][[1]], k, all, h = cases[[k]][[2]], offsets = 7200L, zones = "CEST"), "")
  expect_identical(got, vapply(cases, function(k) paste0(k[[3]], tail0), ""))
})

test_that("the worked examples of each kind", {
  cases <- list(
    list(19919L, "d", "%Y-%m-%d %j %u %V %G %q", "2024-07-15 197 1 29 2024 3"),
    list(18628L, "d", "%G-W%V-%u", "2020-W53-5"),
    list(18628L, "d", "%Y %g %y", "2021 20 21"),
    list(18627L, "d", "%a %A %b %B %e", "Thu Thursday Dec December 31"),
    list(18632L, "d", "%e|%d", " 5|05"),
    list(2661L, "w", "%Y", "0000"),
    list(2661L, "w", "%G-W%V", "2020-W53"),
    list(0L, "w", "%G-W%V", "1970-W01"),
    list(8098L, "q", "%Y Q%q", "2024 Q3"),
    list(8098L, "q", "%m", "00"),
    list(24294L, "m", "%Y-%m %q %b", "2024-07 3 Jul"),
    list(0L, "y", "%Y %y", "0000 00"),
    list(9999L, "y", "%Y %y", "9999 99"),
    # the first two days of year 0 lie in the last ISO week of year -1
    list(DATE_MIN, "d", "%Y-%m-%d %G %g %V %u", "0000-01-01 -001 99 52 6"),
    list(DATE_MAX, "d", "%Y-%m-%d %G %V %j", "9999-12-31 9999 52 365"),
    list(19919L, "d", "%%|%n|%t", "%|\n|\t"),
    list(19919L, "d", "a%Qb", "ab"),
    list(19919L, "d", "", ""),
    list(19919L, "d", "no directives", "no directives"),
    # incomplete directives at the end of the format write nothing
    list(19919L, "d", "%Y%", "2024"),
    list(19919L, "d", "%Y%O", "2024"),
    list(19919L, "d", "%OS", "00"),
    # the character after %O is skipped unread, even a "%"
    list(19919L, "d", "%O%Y", "00Y"),
    # ... and the directive after that one reads its fields
    list(19919L, "d", "%O%%d|%O%%A|%O%%j|%O%%G", "0015|00Monday|00197|002024")
  )
  got <- vapply(cases, function(k) F(k[[1]], k[[2]], k[[3]]), "")
  expect_identical(got, vapply(cases, `[[`, "", 4))
})

test_that("unknown directives write nothing and consume their letter", {
  chars <- strsplit(rawToChar(as.raw(32:126)), "")[[1]]
  base <- strsplit("YyGgqmbBdejVuaAHIpMSOzZnt%", "")[[1]]
  extended <- strsplit("CUWwklsFTDRhcxXr", "")[[1]]
  for (fn in c("format", "format_ext")) {
    unknown <- setdiff(chars, c(base, if (fn == "format_ext") extended))
    got <- vapply(unknown, function(ch) K(fn, 19919L, 47109.25, 7200L, "CEST", "t", paste0("a%", ch, "b"), LOC), "")
    expect_identical(unname(got), rep("ab", length(unknown)), info = fn)
    expect_identical(K(fn, 19919L, NULL, NULL, NULL, "d", "%\xe9|%", LOC), "|", info = fn)
  }
  # R's strftime letters are no directives for format: "a%kb" gives "ab"
  got <- vapply(extended, function(ch) F(19919L, "t", paste0("a%", ch, "b"), h = 47109.25, offsets = 7200L), "")
  expect_identical(unname(got), rep("ab", length(extended)))
})

test_that("the strftime directives R users bring, and their C-locale composites", {
  # 2024-07-15 is a Monday; 2023-01-01 a Sunday; 13:05:09.25 local at +0200
  cases <- list(
    list(19919L, "d", NULL, NULL, "%F|%D|%x|%h|%C|%y", "2024-07-15|07/15/24|07/15/24|Jul|20|24"),
    list(19919L, "d", NULL, NULL, "%U %W %w %u %j", "28 29 1 1 197"),
    list(19358L, "d", NULL, NULL, "%U %W %w %j", "01 00 0 001"),
    list(19359L, "d", NULL, NULL, "%U %W %w", "01 01 1"),
    list(19919L, "t", 47109.25, 7200L, "%T|%R|%X|%r|%k|%l", "13:05:09|13:05|13:05:09|01:05:09 PM|13| 1"),
    list(19919L, "t", 47109.25, 7200L, "%c", "Mon Jul 15 13:05:09 2024"),
    list(19919L, "t", 300, 7200L, "%k|%l|%I|%r", " 0|12|12|12:05:00 AM"),
    list(19919L, "t", 43200, 7200L, "%k|%l|%p", "12|12|PM"),
    # seconds since 1970-01-01 UTC: of the instant, of midnight UTC for a date
    list(19919L, "t", 47109.25, 7200L, "%s", "1721041509"),
    list(19919L, "t", 47109.25, NA_integer_, "[%s]", "[]"),
    list(19919L, "t", 47109.25, integer(), "%s", "1721048709"),
    list(19919L, "d", NULL, NULL, "%s", "1721001600"),
    list(-1L, "d", NULL, NULL, "%s", "-86400"),
    list(DATE_MIN, "t", 0, 50400L, "%s", "-62167269600"),
    list(DATE_MAX, "d", NULL, NULL, "%C%y %s", "9999 253402214400"),
    list(DATE_MIN, "d", NULL, NULL, "%C %U %W %w", "00 00 00 6"),
    # composites stand for their expansion, also next to %O and %%
    list(19919L, "t", 47109.25, 7200L, "%%F|%OS1%F", "%F|09.22024-07-15"),
    list(8098L, "q", NULL, NULL, "%C", "20"),
    list(NULL, "h", 47109.25, NULL, "%T %k", "13:05:09 13")
  )
  got <- vapply(cases, function(k) FX(k[[1]], k[[2]], k[[5]], h = k[[3]], offsets = k[[4]]), "")
  expect_identical(got, vapply(cases, `[[`, "", 6))
})

# %U %W %w %C of every date in the range, against base R.
sweep_uwc <- function(d) {
  fmt <- "%U %W %w %C"
  expect_identical(FX(as.integer(d), "d", fmt), format(d, fmt))
}

test_that("%U %W %w %C agree with base R on a sample of 1900 ... 2099", {
  set.seed(19)
  d <- as.Date("1900-01-01") + sort(c(sample.int(73049L, 3000L) - 1L, 0L, 73048L))
  # the first and last days of every year, where the weeks of the year turn
  ends <- as.Date(c(sprintf("%d-01-%02d", rep(1900:2099, each = 7), 1:7), sprintf("%d-12-31", 1900:2099)))
  sweep_uwc(c(d, ends))
})

test_that("%U %W %w %C agree with base R on every date of 1900 ... 2099", {
  skip_unless_full()
  sweep_uwc(seq(as.Date("1900-01-01"), as.Date("2099-12-31"), by = "day"))
})

test_that("format_check finds the first fault and the fields a kind lacks", {
  # fault, 1-based position, length, missing field bits (1 year, 2 quarter,
  # 4 month, 8 day, 16 ISO week, 32 time, 64 zone, 128 instant)
  cases <- list(
    list("%F %T %OS6 %s %z", "t", c(0L, 0L, 0L, 0L)),
    list("%Y-%m-%d %U %W %w %C %c", "", c(0L, 0L, 0L, 0L)),
    list("100%", "d", c(2L, 4L, 1L, 0L)),
    list("%Y%O", "d", c(2L, 3L, 2L, 0L)),
    list("a%Qb%Y", "d", c(1L, 2L, 2L, 0L)),
    list("%OX", "", c(1L, 1L, 3L, 0L)),
    list("%Ey", "", c(1L, 1L, 2L, 0L)),
    list("%OS7", "h", c(3L, 1L, 4L, 0L)),
    list("%OS69", "h", c(0L, 0L, 0L, 0L)),
    list("%%d %H", "d", c(4L, 5L, 2L, 32L)),
    list("%Y-%m-%d", "w", c(4L, 1L, 2L, 1L)),
    list("%G %m", "w", c(4L, 4L, 2L, 4L)),
    list("%c", "d", c(4L, 1L, 2L, 32L)),
    list("%c", "m", c(4L, 1L, 2L, 40L)),
    list("%q %V", "q", c(4L, 4L, 2L, 16L)),
    list("%Z", "d", c(4L, 1L, 2L, 64L)),
    list("%s", "m", c(4L, 1L, 2L, 128L)),
    list("%s", "d", c(0L, 0L, 0L, 0L)),
    list("%F", "h", c(4L, 1L, 2L, 13L)),
    list("%OS3", "d", c(4L, 1L, 4L, 32L)),
    list("", "d", c(0L, 0L, 0L, 0L)),
    list(NA_character_, "d", c(0L, 0L, 0L, 0L)),
    list("%Q", NA_character_, c(1L, 1L, 2L, 0L))
  )
  got <- lapply(cases, function(k) K("format_check", k[[1]], k[[2]]))
  expect_identical(got, lapply(cases, `[[`, 3))
  expect_identical(K("format_check", "\xe9%\xe9", "d"), c(1L, 2L, 2L, 0L))
  expect_error(K("format_check", 1, "d"), "fmt")
  expect_error(K("format_check", "%Y", NULL), "type")
  expect_identical(under_gctorture(K("format_check", "%Y-%m %H", "m")), c(4L, 7L, 2L, 32L))
})

test_that("times of day: 12-hour clock, markers, 24:00", {
  h <- c(0, 43200, 86400, 3600 * 11 + 59 * 60, 3600 * 13, 3600 * 23 + 59 * 60 + 59)
  expect_identical(FH(h, "%I:%M %p|%H"),
                   c("12:00 AM|00", "12:00 PM|12", "12:00 PM|24", "11:59 AM|11", "01:00 PM|13", "11:59 PM|23"))
})

test_that("%OS with and without a precision digit", {
  cases <- list(
    list(c(0.5, 1.25), "%OS", c("00.50", "01.25")),
    list(c(0.5, 1.25), "%OS1", c("00.5", "01.2")),
    list(c(0.5, 1.25), "%OS0", c("00", "01")),
    list(c(0.5, 1.25), "%OS6", c("00.500000", "01.250000")),
    list(c(0.5, 1.25), "%OS7", c("00.507", "01.257")),
    list(c(0.5, 1.25), "%S", c("00", "01")),
    list(c(0.5, 1.25), "%OX", c("00.50", "01.25")),
    list(5.123456, "%OS3", "05.123"),
    list(5.123456, "%OS", "05.123456"),
    list(5.123456, "%OS0", "05"),
    list(c(60, 120), "%OS", c("00", "00")),
    list(c(60, 120.001), "%M:%OS", c("01:00.000", "02:00.001")),
    # below a microsecond of seconds counts as none
    list(60.0000004, "%M:%OS", "01:00"),
    # a fraction rounding up to a whole second carries before the fields split
    list(5.9999999, "%OS2|%S|%OS", "06.00|06|06"),
    list(c(5.9999999, 0.25), "%OS", c("06.00", "00.25")),
    list(59.9999999, "%H:%M:%S|%OS3", "00:01:00|00.000"),
    list(3599.9999999, "%H:%M:%OS", "01:00:00"),
    list(86399.9999999, "%H:%M:%OS", "24:00:00"),
    list(5.9999994, "%OS", "05.999999"),
    list(0.0000005, "%OS", "00.000001")
  )
  got <- lapply(cases, function(k) FH(k[[1]], k[[2]]))
  expect_identical(got, lapply(cases, `[[`, 3))
})

test_that("date-times: offsets, zones and the default precision", {
  d <- c(19919L, 19919L)
  h <- c(47109.25, 47100)
  cases <- list(
    list(integer(), NULL, "%z", c("Z", "Z")),
    list(NULL, NULL, "%z", c("Z", "Z")),
    list(c(19800L, NA), NULL, "%z", c("+0530", "+-????")),
    list(c(-3600L, -16200L), NULL, "%z", c("-0100", "-0430")),
    list(c(59L, -59L), NULL, "%z", c("+0000", "-0000")),
    list(c(54000L, 0L), NULL, "%z", c("+1500", "+0000")),
    # vectors shorter than x: a missing offset is NA, a missing zone writes nothing
    list(19800L, "CET", "%z|%Z|", c("+0530|CET|", "+-????||")),
    list(NULL, c("CET", NA), "%Z", c("CET", "NA")),
    list(NULL, NULL, "%Y-%m-%d %H:%M:%OS", c("2024-07-15 13:05:09.25", "2024-07-15 13:05:00.00"))
  )
  got <- lapply(cases, function(k) F(d, "t", k[[3]], h = h, offsets = k[[1]], zones = k[[2]]))
  expect_identical(got, lapply(cases, `[[`, 4))
  # %z of other kinds writes nothing
  expect_identical(F(19919L, "d", "[%z]", offsets = 3600L), "[]")
  # every finite time of day sets the default precision, also where the date is NA
  expect_identical(F(c(19919L, NA), "t", "%OS", h = c(1, 1.5)), c("01.0", NA))
  # a missing or non-finite time of day leaves the date-time unknown
  expect_identical(F(c(19919L, 19919L, 19919L), "t", "%Y", h = c(NA, Inf, 0)), c(NA, NA, "2024"))
  expect_identical(F(c(19919L, 19919L), "t", "%Y", h = 0), c("2024", NA))
})

test_that("the locale names vector: any length, NA names, long names", {
  expect_identical(F(19919L, "d", "%b|%B|%a|%A|%p", loc = LOC[1:12]), "Jul||||")
  expect_identical(F(19919L, "d", "%b|%B|%a|%A|%p", loc = character()), "||||")
  expect_identical(F(19919L, "d", "%b|%B|%a|%A|%p", loc = NULL), "||||")
  expect_identical(F(19919L, "d", "%b|%p", loc = rep(NA_character_, 40)), "NA|NA")
  long <- LOC
  long[19] <- strrep("July", 1000)
  long[39] <- strrep("ante", 500)
  expect_identical(F(c(19919L, 19920L), "d", "%B%B|%p%A"),
                   c("JulyJuly|AMMonday", "JulyJuly|AMTuesday"))
  expect_identical(F(c(19919L, 19920L), "d", "%B%B|%p%A", loc = long),
                   paste0(strrep("July", 2000), "|", strrep("ante", 500), c("Monday", "Tuesday")))
  # names are copied byte for byte
  utf <- LOC
  utf[7] <- "juil."
  utf[19] <- "\u00e9t\u00e9"
  expect_identical(F(19919L, "d", "%b %B", loc = utf), "juil. \u00e9t\u00e9")
})

test_that("formats and zones longer than the initial buffer are written in full", {
  lit <- strrep("abcdefghij", 500)
  expect_identical(F(19919L, "d", paste0(lit, "%Y", lit)), paste0(lit, "2024", lit))
  many <- strrep("%Y-%m-%d ", 1000)
  expect_identical(F(c(19919L, 0L), "d", many), c(strrep("2024-07-15 ", 1000), strrep("1970-01-01 ", 1000)))
  z <- strrep("Z", c(1, 100, 1e5))
  expect_identical(F(c(1L, 2L, 3L), "y", "%Z.%Y", zones = z), paste0(z, c(".0001", ".0002", ".0003")))
  # a long element after a short one, and the reverse
  expect_identical(F(c(1L, 2L, 3L), "y", "%Z", zones = z[c(3, 1, 3)]), z[c(3, 1, 3)])
})

test_that("NA elements, formats that are missing, names", {
  expect_identical(F(c(a = 19919L, b = NA), "d", "%Y"), c(a = "2024", b = NA))
  expect_identical(FH(c(a = 1, b = NA, c = NaN, d = Inf, e = -Inf), "%H"), c(a = "00", b = NA, c = NA, d = NA, e = NA))
  # kind h takes length and names from h, the others from x
  expect_identical(K("format", c(u = 1L), c(v = 3600, w = 7200), NULL, NULL, "h", "%H", LOC), c(v = "01", w = "02"))
  expect_identical(K("format", c(u = 19919L), c(v = 3600, w = 7200), NULL, NULL, "t", "%H", LOC), c(u = "01"))
  expect_identical(F(c(a = 19919L, b = NA), "d", ""), c(a = "", b = NA))
  expect_identical(F(c(a = 19919L, b = NA), "d", NA_character_), c(a = NA_character_, b = NA))
  expect_identical(F(c(a = 19919L, b = NA), "d", character()), c(a = NA_character_, b = NA))
  expect_identical(F(19919L, "d", c("%Y", "%m")), "2024")
  expect_identical(F(integer(), "d", "%Y"), character())
  expect_identical(FH(double(), "%H"), character())
  expect_identical(F(integer(), "t", "%Y", h = double()), character())
  # an unknown or missing type code carries no fields
  expect_identical(F(19919L, character(), "%Y|%H"), "0000|00")
  expect_identical(F(19919L, NA_character_, "%Y|%H"), "0000|00")
})

test_that("wrong argument types give an R error", {
  expect_error(F(19919, "d", "%Y"), "integer")
  expect_error(F("2024", "y", "%Y"), "integer")
  expect_error(FH(3600L, "%H"), "double")
  expect_error(F(19919L, "t", "%H", h = 1L), "double")
  expect_error(F(19919L, "t", "%z", h = 1, offsets = 3600), "integer")
  expect_error(F(19919L, "d", 1L), "character")
  expect_error(F(19919L, 1L, "%Y"), "character")
  expect_error(F(19919L, "d", "%Y", zones = 1L), "character")
  expect_error(F(19919L, "d", "%Y", loc = 1:40), "character")
  # vectors the kind does not read are not looked at
  expect_identical(F(19919L, "d", "%Y", h = "x", offsets = "y"), "2024")
  expect_identical(K("format", "x", 3600, NULL, NULL, "h", "%H", LOC), "01")
})

test_that("values outside the valid ranges stay within their fields", {
  all <- "%Y|%y|%G|%g|%q|%m|%b|%B|%d|%e|%j|%V|%u|%a|%A|%H|%I|%p|%M|%S|%OS|%z|%Z"
  x <- c(.Machine$integer.max, -.Machine$integer.max, -1L, 0L)
  for (k in c("d", "t", "w", "m", "q", "y")) {
    r <- F(x, k, all, h = c(1e300, -1e300, .Machine$double.xmax, -5), offsets = c(.Machine$integer.max, -.Machine$integer.max))
    expect_type(r, "character")
    expect_true(all(nchar(r, "bytes") <= 110L))
  }
  r <- FH(c(1e300, -1e300, 1e15, -0.5, 5e-324), all)
  expect_true(all(nchar(r, "bytes") <= 110L))
})

test_that("dates agree with base R in the C locale", {
  old <- Sys.getlocale("LC_TIME")
  on.exit(Sys.setlocale("LC_TIME", old), add = TRUE)
  Sys.setlocale("LC_TIME", "C")
  base_fmt <- function(d, f) format(as.Date(d, origin = "1970-01-01"), f)
  rest <- "%m|%d|%j|%u|%V|%g|%y|%e|%b|%B|%a|%A"
  # every date of 1900 ... 2100, where base R pads years to four digits
  d <- seq.int(-25567L, 47482L)
  full <- paste0("%Y|%G|", rest)
  expect_identical(F(d, "d", full), base_fmt(d, full))
  # a sample over years 0 ... 9999: years built with sprintf, since base R
  # writes years below 1000 without padding
  d <- sample_dates()
  d <- d[d < -25567L | d > 47482L]
  expect_identical(F(d, "d", paste0("%Y|%G|", rest)),
                   paste0(sprintf("%04d", as.integer(base_fmt(d, "%Y"))), "|",
                          sprintf("%04d", as.integer(base_fmt(d, "%G"))), "|", base_fmt(d, rest)))
})

test_that("dates agree with the week and day arithmetic of the independent calendar", {
  d <- sample_dates()
  f <- civil(d)
  th <- civil(d - f$wday + 4L)  # Thursday of the date's ISO week
  expect_identical(F(d, "d", "%Y-%m-%d %j %u %G %V"),
                   sprintf("%04d-%02d-%02d %03d %d %04d %02d", f$y, f$m, f$d, f$yday, f$wday, th$y, (th$yday - 1L) %/% 7L + 1L))
})

test_that("format agrees with the default forms", {
  w <- seq.int(WEEK_MIN, WEEK_MAX, by = 7L)
  expect_identical(F(w, "w", "%G-W%V"), K("yqmwd2char", w, "w"))
  m <- seq.int(0L, 119999L, by = 7L)
  expect_identical(F(m, "m", "%Y-%m"), K("yqmwd2char", m, "m"))
  q <- seq.int(0L, 39999L, by = 3L)
  expect_identical(F(q, "q", "%YQ%q"), K("yqmwd2char", q, "q"))
  set.seed(42)
  h <- c(sample.int(86400e6, 1e4) / 1e6, 5.9999999, 86399.9999999)
  expect_identical(FH(h, "%H:%M:%OS"), K("h2char", h))
  d <- sample(ALL_DATES, 1e4)
  expect_identical(F(d, "t", "%Y-%m-%d %H:%M:%OS%z", h = h[seq_along(d)], offsets = rep(19800L, 1e4)),
                   K("t2char", d, h[seq_along(d)], rep(19800L, 1e4), NULL))
})

test_that("format survives gctorture", {
  skip_unless_full()
  lit <- paste0(strrep("-", 100), "%B %A")
  zones <- c("CET", strrep("X", 100))
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- K("format", c(x = 19919L, y = NA), NULL, NULL, NULL, "d", lit, LOC)
  b <- K("format", NULL, c(0.5, 60), NULL, NULL, "h", "%H:%M:%OS %p", LOC)
  c <- K("format", c(19919L, 19919L), c(1, 2), 3600L, zones, "t", "%z %Z", LOC)
  gctorture(FALSE)
  expect_identical(a, c(x = paste0(strrep("-", 100), "July Monday"), y = NA))
  expect_identical(b, c("00:00:00.5 AM", "00:01:00.0 AM"))
  expect_identical(c, c("+0100 CET", paste0("+-???? ", strrep("X", 100))))
})

test_that("format writes native texts; format_ext keeps the mark of UTF-8 names", {
  loc <- LOC
  loc[3] <- enc2utf8("M\u00e4r")
  base <- F(19800L, "d", "%b %Y", loc = loc)
  ext <- FX(19800L, "d", "%b %Y", loc = loc)
  expect_identical(charToRaw(base), charToRaw(ext))
  expect_identical(Encoding(base), "unknown")
  expect_identical(Encoding(ext), "UTF-8")
  # ASCII texts carry no mark either way
  expect_identical(Encoding(FX(19800L, "d", "%Y", loc = loc)), "unknown")
})
