# Index parsers: strpkalo (format strings) and parse (field orders).

LN <- c(month.abb, month.name,
        c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
        c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"),
        "AM", "PM")
ZONES <- c("UTC", "CET")

strp <- function(x, f, type = "d", tolerant = 1L, zones = ZONES, cutoff = 69L, names = LN)
  K("strpkalo", x, f, type, tolerant, names, zones, cutoff)
prs <- function(x, o, type = "d", tolerant = 1L, zones = ZONES, cutoff = 69L, names = LN)
  K("parse", x, o, type, tolerant, names, zones, cutoff)

# Microsecond rounding as the parsers apply it to seconds.
us_round <- function(s) floor(s) + round((s - floor(s)) * 1e6) * 1e-6
date_of <- function(s) as.integer(as.Date(s))

# A table of single-text cases: each row gives the text, the formats (or
# orders), the mode and the expected index, seconds and zone code (NA where
# the mode has no such vector or the element fails).
cs <- function(x, p, type = "d", index = NA, tod = NA, zone = NA, zones = ZONES, cutoff = 69L)
  list(x = x, p = p, type = type, want = c(index = index, tod = tod, zone = zone), zones = zones, cutoff = cutoff)
run_cases <- function(fn, cases) {
  one <- function(c) {
    r <- K(fn, c$x, c$p, c$type, 1L, LN, c$zones, c$cutoff)
    v <- vapply(r[1:3], function(e) if (is.null(e)) NA_real_ else as.double(e), 1)
    names(v) <- c("index", "tod", "zone")
    v
  }
  lab <- vapply(cases, function(c) paste0(encodeString(c$x, quote = '"'), " ~ ", paste(c$p, collapse = "|"), " [", c$type, "]"), "")
  got <- do.call(rbind, lapply(cases, one))
  want <- do.call(rbind, lapply(cases, function(c) as.double(c$want)))
  dimnames(got) <- dimnames(want) <- list(lab, c("index", "tod", "zone"))
  expect_identical(got, want)
}

test_that("strpkalo reads every directive by the rules of its field", {
  run_cases("strpkalo", list(
    cs("2020-02-29", "%Y-%m-%d", index = 18321),
    # A matched format with an invalid date ends the element; the second
    # format alone would have read a month.
    cs("2020-02-30", c("%Y-%m-%d", "%Y-%m-%S"), index = NA),
    cs("2020-02-30", "%Y-%m-%S", index = 24241),
    cs("2020/02/29", c("%Y-%m-%d", "%Y/%m/%d"), index = 18321),
    cs(" 2020-01-01", "%Y-%m-%d", index = NA),
    cs("2020-01-01 _ ", "%Y-%m-%d", index = 18262),
    cs("2020-01-01 x", "%Y-%m-%d", index = NA),
    cs("68", "%y", index = 2068),
    cs("69", "%y", index = 1969),
    cs("05", "%y", cutoff = NA_integer_, index = 1905),
    cs("2020-03", "%Y-%m", index = 24242),
    cs("2020-W53-5", "%G-W%V-%u", index = 18628),
    cs("2021-W53-1", "%G-W%V-%u", index = NA),
    cs("2020-W01", "%G-W%V", index = 2609),
    cs("20-W53", "%g-W%V", index = 2661),
    cs("2020-W53-Fri", "%G-W%V-%a", index = 18628),
    cs("2020-W53-Friday", "%G-W%V-%A", index = 18628),
    cs("2020-W00", "%G-W%V", index = NA),
    cs("2020-W01-8", "%G-W%V-%u", index = NA),
    cs("2020-W01-0", "%G-W%V-%u", index = NA),
    cs("2020-03 9", "%Y-%m %u", index = 24242),      # a weekday beside a month is unused
    cs("9999-W52-5", "%G-W%V-%u", index = 2932896),
    cs("9999-W52-6", "%G-W%V-%u", index = NA),        # past 9999-12-31
    cs("0000-W52", "%G-W%V", index = -102789 + 51),
    cs("0000-W53", "%G-W%V", index = NA),
    cs("2020-366", "%Y-%j", index = 18627),
    cs("2021-366", "%Y-%j", index = NA),
    cs("2021-000", "%Y-%j", index = NA),
    cs("2020Q3", "%YQ%q", index = 8082),
    cs("2020Q5", "%YQ%q", index = NA),
    cs("2020Q0", "%YQ%q", index = NA),
    cs("2020", "%Y", index = 2020),
    cs("202", "%Y", index = NA),
    cs("20201", "%Y", index = NA),
    cs("2020-00", "%Y-%m", index = NA),
    cs("2020-13", "%Y-%m", index = NA),
    cs("2020-01-00", "%Y-%m-%d", index = NA),
    cs("20200301", "%Y%m%d", index = 18322),
    cs("05 Mar 2021", "%d %b %Y", index = 18691),
    cs("Fri, 05 Mar 2021", "%a, %d %b %Y", index = 18691),
    cs("March  5, 2021", "%B %e, %Y", index = 18691),
    cs("March 05, 2021", "%B %e, %Y", index = 18691),
    cs("March  0, 2021", "%B %e, %Y", index = NA),
    cs("Mar. 2021", "%b %Y", index = NA),              # "." belongs to the name
    cs("mar 2021", "%b %Y", index = NA),               # case-sensitive
    cs("Marc 2021", "%b %Y", index = NA),
    cs("2020%03", "%Y%%%m", index = 24242),
    cs("2020\n03", "%Y%n%m", index = 24242),
    cs("2020\t03", "%Y%t%m", index = 24242),
    cs("2020 03", "%Y%t%m", index = NA),
    cs("2020-03", "%Y-%Q", index = NA),                 # not a directive
    cs("2020", "%Y%", index = NA),                      # format ends after "%"
    cs("x", "", index = NA),
    cs("2020-01-01 25", "%Y-%m-%d %H", index = 18262),  # times are not checked in index mode
    cs("12:30", "%H:%M", index = 0),                    # no date directive: 0
    # Marks of a failed attempt do not carry over: the year read by the first
    # format is not used by the second.
    cs("0506", c("%Y-", "%m%d"), index = 0)
  ))
})

test_that("strpkalo_ext reads the strftime directives R users bring", {
  d <- date_of("2024-07-15")
  t <- function(x, f, index = NA, tod = NA, zone = NA) cs(x, f, type = "t", index = index, tod = tod, zone = zone)
  h <- function(x, f, tod) cs(x, f, type = "h", tod = tod)
  run_cases("strpkalo_ext", list(
    cs("2024-07-15", "%F", index = d),
    cs("07/15/24", "%D", index = d),
    cs("07/15/24", "%x", index = d),
    cs("Jul 2024", "%h %Y", index = 24294),
    t("2024-07-15 13:05:09", "%F %T", index = d, tod = 47109),
    t("Mon Jul 15 13:05:09 2024", "%c", index = d, tod = 47109),
    t("Mon Jul  5 13:05:09 2024", "%c", index = date_of("2024-07-05"), tod = 47109),
    h("13:05", "%R", 47100),
    h("13:05:09", "%X", 47109),
    h("01:05:09 PM", "%r", 47109),
    h("12:00:00 AM", "%r", 0),
    h(" 5:03", "%k:%M", 18180),
    h("15:03", "%k:%M", 54180),
    h(" 0:03", "%k:%M", 180),
    h(" 1 pm", "%l %p", 46800),
    h("00:00:09.125", "%H:%M:%OS3", 9.125),
    h("13:00:09.125", "%T.%Q", NA),
    # a century with a two-digit year, or alone
    cs("20 24", "%C %y", index = 2024),
    cs("19 24", "%C %y", index = 1924),
    cs("19", "%C", index = 1900),
    cs("202407", "%C%y%m", index = 24294),
    # weeks of the year need a year and a weekday; R agrees
    cs("2024 28 1", "%Y %U %u", index = d),
    cs("2024 28 0", "%Y %U %w", index = date_of("2024-07-14")),
    cs("2024 29 1", "%Y %W %w", index = d),
    cs("2023 00 0", "%Y %W %w", index = date_of("2023-01-01")),
    cs("2023 00 1", "%Y %U %w", index = NA),
    cs("2024 52 2", "%Y %U %u", index = date_of("2024-12-31")),
    cs("2024 53 2", "%Y %U %u", index = NA),
    cs("2024 53 3", "%Y %U %u", index = NA),
    cs("2024 54 1", "%Y %U %u", index = NA),
    cs("2024 28", "%Y %U", index = NA),
    cs("2024 28 7", "%Y %U %w", index = NA),
    cs("2024-07-15 28", "%Y-%m-%d %U", index = d),
    # seconds since the epoch fix date, time and a UTC offset alone
    t("1721048709", "%s", index = d, tod = 47109, zone = 0),
    t("-1", "%s", index = -1, tod = 86399, zone = 0),
    t("0 +0200", "%s %z", index = 0, tod = 0, zone = 0),
    t("-62167219200", "%s", index = DATE_MIN, tod = 0, zone = 0),
    t("-62167219201", "%s", index = NA, tod = NA, zone = NA),
    t("253402300799", "%s", index = DATE_MAX, tod = 86399, zone = 0),
    t("253402300800", "%s", index = NA, tod = NA, zone = NA),
    t("1234567890123", "%s", index = NA, tod = NA, zone = NA),
    t("-", "%s", index = NA, tod = NA, zone = NA),
    cs("1721048709", "%s", index = d),
    # composites and unknown directives still never match
    cs("2024-07-15", "%F%Q", index = NA)
  ))
  # a composite expands to more steps than its bytes
  fmt <- strrep("%c|", 200)
  x <- strrep("Mon Jul 15 13:05:09 2024|", 200)
  expect_identical(K("strpkalo_ext", x, fmt, "t", 1L, LN, ZONES, 69L)[1:3], list(d, 47109, NA_integer_))
  expect_identical(strp(x, fmt, "t")[1:3], list(NA_integer_, NA_real_, NA_integer_))
})

test_that("strpkalo keeps to its own directives; strpkalo_ext adds R's", {
  d <- date_of("2024-07-15")
  h <- function(x, f, tod) cs(x, f, type = "h", tod = tod)
  both <- list(
    h("10:00:05.25", "%H:%M:%OS", 36005.25),
    h("10:00:05", "%H:%M:%S", 36005),
    cs("2024-07-15", "%Y-%m-%d", index = d)
  )
  # a digit after %OS is literal text for strpkalo, a precision to skip for
  # strpkalo_ext; R's strptime letters are no directives for strpkalo
  only <- list(
    list(h("1000053", "%H%M%OS3", 36005), h("1000053", "%H%M%OS3", NA)),
    list(h("10:00:05.253", "%H:%M:%OS3", NA), h("10:00:05.253", "%H:%M:%OS3", 36005.253)),
    list(h("10:00:05.2533", "%H:%M:%OS3", NA), h("10:00:05.2533", "%H:%M:%OS3", 36005.2533)),
    list(h("10:00:056", "%H:%M:%OS6", 36005), h("10:00:056", "%H:%M:%OS6", NA)),
    # 7 is no precision: literal text for both
    list(h("10:00:057", "%H:%M:%OS7", 36005), h("10:00:057", "%H:%M:%OS7", 36005)),
    list(cs("2024-07-15", "%F", index = NA), cs("2024-07-15", "%F", index = d)),
    list(h("13:05:09", "%T", NA), h("13:05:09", "%T", 47109)),
    list(h(" 9:05", "%k:%M", NA), h(" 9:05", "%k:%M", 32700)),
    list(cs("2024 28 1", "%Y %U %u", index = NA), cs("2024 28 1", "%Y %U %u", index = d)),
    list(cs("1721001600", "%s", index = NA), cs("1721001600", "%s", index = d))
  )
  run_cases("strpkalo", c(both, lapply(only, `[[`, 1)))
  run_cases("strpkalo_ext", c(both, lapply(only, `[[`, 2)))
})

test_that("strpkalo reads times of day, meridiems and fractions", {
  h <- function(x, f, tod) cs(x, f, type = "h", tod = tod)
  run_cases("strpkalo", list(
    h("24:00", "%H:%M", 86400),
    h("24:01", "%H:%M", NA),
    h("24:00:00", "%H:%M:%S", 86400),
    h("24:00:01", "%H:%M:%S", NA),
    h("24:00:00.5", "%H:%M:%OS", NA),
    h("23:59:59.9999999", "%H:%M:%OS", 86340 + us_round(59 + 999999 / 1e6)),
    h("10:00:05.", "%H:%M:%OS", 36005),
    h("10:00:05.5", "%H:%M:%OS", 36005.5),
    h("10:00:05.1234567", "%H:%M:%OS", 36000 + us_round(5 + 123456 / 1e6)),
    h("10:00:05.25", "%H:%M:%OS", 36005.25),
    h("10:00:05", "%H:%M:%O", NA),                      # nothing to skip after %O
    h("10:00:05.25", "%H:%M:%S", NA),                  # %S reads whole seconds only
    h("10:00:60", "%H:%M:%S", NA),
    h("10:60", "%H:%M", NA),
    h("25", "%H", NA),
    h("10 30", "%H %S", 36000),                        # a second without a minute is ignored
    h("12 AM", "%I %p", 0),
    h("12 p.m.", "%I %p", 43200),
    h("12 PM", "%I %p", 43200),
    h("12:30 am", "%I:%M %p", 1800),
    h("01:15 PM", "%I:%M %p", 47700),
    h("1:15 a.m.", "%I:%M %p", 4500),
    h("1:15 P.M.", "%I:%M %p", 47700),
    h("13:00 PM", "%I:%M %p", NA),
    h("00:10 AM", "%I:%M %p", NA),
    h("12 Am", "%I %p", NA),                           # mixed case is left to the locale markers
    h("5 pm", "%I %p", 61200),
    h("05", "%I", 0),                                  # %I without %p is no hour source
    h("PM 05", "%p %H", 18000),                        # %p without %I is ignored
    h("2020-02-30 10:00", "%Y-%m-%d %H:%M", 36000)     # dates are not checked in time-of-day mode
  ))
})

test_that("strpkalo reads zone offsets and names into zone codes", {
  t <- function(x, f, index = 0, tod = 0, zone = NA) cs(x, f, type = "t", index = index, tod = tod, zone = zone)
  bad <- function(x, f) cs(x, f, type = "t")
  run_cases("strpkalo", list(
    t("+0530", "%z", zone = 19800),
    t("-15:00", "%z", zone = -54000),
    t("+1500", "%z", zone = 54000),
    bad("+1530", "%z"),
    bad("+16", "%z"),
    bad("+0560", "%z"),
    # offsets with seconds are no offset form: "+0541" leaves "16"
    bad("+054116", "%z"),
    t("+054116", "%z16", zone = 20460),
    t("+05:41:16", "%z:16", zone = 20460),
    t("Z", "%z", zone = 0),
    t("+05", "%z", zone = 18000),
    t("-05", "%z", zone = -18000),
    t("+0533", "%z", zone = 19980),
    t("+053", "%z3", zone = 18000),                     # "+05", the "3" left for the format
    t("+05:3", "%z:3", zone = 18000),
    bad("05", "%z"),
    bad("+5", "%z"),
    t("CET", "%Z", zone = 200000),
    t("UTC", "%Z", zone = 100000),
    bad("EST", "%Z"),
    bad("cet", "%Z"),
    t("2020-01-01 10:00 CET", "%Y-%m-%d %H:%M %Z", index = 18262, tod = 36000, zone = 200000),
    t("2020-01-01", "%Y-%m-%d", index = 18262, tod = 0, zone = NA),
    # Two zone directives: the last value read, judged by the strongest mark.
    t("Z +0100", "%z %z", zone = 3600),
    bad("+0100 CET", "%z %Z"),
    t("2024-07-15 13:05:09.25+0200", "%Y-%m-%d %H:%M:%OS%z", index = 19919, tod = 47109.25, zone = 7200)
  ))
  run_cases("strpkalo_ext", list(
    # offsets with seconds (local mean time), up to 15:59:59
    t("+054116", "%z", zone = 20476),
    t("-15:56:08", "%z", zone = -57368),
    t("+05:41:16", "%z", zone = 20476),
    bad("+054160", "%z"),
    bad("+160000", "%z"),
    bad("+05:41:6", "%z"),
    t("+0530", "%z", zone = 19800),
    t("-05", "%z", zone = -18000)
  ))
  expect_identical(strp("CET", "%Z", "t", zones = character())[[1]], NA_integer_)
  expect_identical(strp("CET", "%Z", "t", zones = NULL)[[1]], NA_integer_)
  expect_identical(strp("CET", "%Z", "t", zones = c(NA, "CET"))[[3]], 200000L)
  # Zone codes are 100000 * position: names past position 21474 have no
  # int32 code and are never matched.
  many <- c(rep("A", 21473), "ZZZ", "YYY")
  expect_identical(strp(c("ZZZ", "YYY"), "%Z", "t", zones = many)[[3]], c(2147400000L, NA))
})

test_that("parse reads fields by orders with separator skips", {
  run_cases("parse", list(
    cs("01/02/2020", c("ymd", "dmy"), index = 18293),
    cs("01/02/2020", "ymd", index = NA),
    cs("20200101", "ymd", index = 18262),
    cs("2020-1-5", "ymd", index = 18266),
    cs("200101", "ymd", index = NA),
    cs("March 5, 2021", "mdy", index = 18691),
    cs("5 Mar 2021", "dmy", index = 18691),
    cs("5 Mrz 2021", "dmy", index = NA),
    cs("2020 Q3", "yq", index = 8082),
    cs("2020Q3", "yq", index = 8082),
    cs("2020-W53", "yw", index = 2661),
    cs("2021-W53", "yw", index = NA),
    cs("2020-W53-5", "ywu", index = 18628),
    cs("2020 W53 Friday", "ywu", index = 18628),
    cs("Mon 2020-W01", "uyw", index = 18260),
    cs("2020-060", "yj", index = 18321),
    cs("2020-1", "ym", index = 24240),
    cs("Jan 2020", "my", index = 24240),
    cs("January 2020", "my", index = 24240),
    cs("2020", "y", index = 2020),
    cs("2", "y", index = NA),
    cs("68-01-01", "ymd", index = date_of("2068-01-01")),
    cs("69-01-01", "ymd", index = -365),
    cs("2020-01-01 UTC", "ymd", index = NA),
    cs("2020-01-01 UTC", "ymdz", index = 18262),
    cs("2020-01-01 !!", "ymd", index = 18262),
    cs("2020-01-01 !!", "ymdz", index = NA),
    cs("2020-13-01", "ymd", index = NA),
    cs("2020-13-01", c("ymd", "ydm"), index = 18274),
    cs("2020-01-01", c("ymx", "", "ymd"), index = 18262),
    cs("2020-01-01", c("ymx", ""), index = NA),
    cs("2020-01-01", "ymdy", index = NA),               # the text ends during a skip
    # Values of a failed order do not carry over: without "y" the year is 0.
    cs("07-04", c("yX", "md"), index = date_of("0000-07-04"))
  ))
  run_cases("parse", list(
    cs("10:30 pm", "IMp", type = "h", tod = 81000),
    cs("10:30 pm", "HMp", type = "h", tod = 37800),
    cs("10:30 13", "IMp", type = "h", tod = NA),       # a digit where the meridiem stands
    cs("10:30:15.5", "HMS", type = "h", tod = 37815.5),
    cs("10:30:15.", "HMS", type = "h", tod = 37815),
    cs("10:3", "HM", type = "h", tod = NA),
    cs("1:30", "HM", type = "h", tod = NA),
    cs("24:00", "HM", type = "h", tod = 86400),
    cs("24:30", c("HM", "H"), type = "h", tod = NA),
    cs("2020-01-01 UTC", "ymdz", type = "t", index = 18262, tod = 0, zone = 100000),
    cs("2020-01-01 10:30:15.5+01:00", "ymdHMSz", type = "t", index = 18262, tod = 37815.5, zone = 3600),
    cs("2020-01-01T10:30:15Z", "ymdHMSz", type = "t", index = 18262, tod = 37815, zone = 0),
    cs("2020-01-01 10:30 -0430", "ymdHMz", type = "t", index = 18262, tod = 37800, zone = -16200),
    cs("2020-01-01 10:30 +1600", c("ymdHMz", "ymdHM"), type = "t", index = NA, tod = NA, zone = NA),
    # every non-digit before a minute or a second is skipped, a sign too
    cs("1985-03-09 05:33+10", c("ymdHMSz", "ymdHMS", "ymdHMz"), type = "t", index = 5546, tod = 19990, zone = NA),
    cs("1985-03-09 05+10", c("ymdHM", "ymdHz"), type = "t", index = 5546, tod = 18600, zone = NA),
    cs("02-30", "HM", type = "h", tod = 9000),
    cs("2056-01-24T20-05:13.902192-11", "ymdHMSz", type = "t", index = date_of("2056-01-24"),
       tod = 72313.902192, zone = -39600),
    # an offset with seconds is no offset: "+0541" leaves "16"
    cs("1900-01-01 05:41:16+054116", "ymdHMSz", type = "t", index = NA, tod = NA, zone = NA),
    cs("2020-01-01 10:30 CET", "ymdHMz", type = "t", index = 18262, tod = 37800, zone = 200000),
    cs("2020-01-01 10:30 EST", "ymdHMz", type = "t", index = NA, tod = NA, zone = NA),
    cs("2020-01-01 10", "ymdH", type = "t", index = 18262, tod = 36000, zone = NA),
    cs("2020-01-01 1", "ymdH", type = "t", index = NA, tod = NA, zone = NA),
    # A failed time of day fails only its order, and its value is not kept.
    cs("2020-01-25", c("ymH", "ymd"), type = "t", index = 18286, tod = 0, zone = NA)
  ))
  run_cases("parse_ext", list(
    # a sign between time fields starts an offset, never a minute or a second
    cs("1985-03-09 05:33+10", c("ymdHMSz", "ymdHMS", "ymdHMz"), type = "t", index = 5546, tod = 19980, zone = 36000),
    cs("1985-03-09 05:33-10", c("ymdHMS", "ymdHM"), type = "t", index = NA, tod = NA, zone = NA),
    cs("1985-03-09 05+10", c("ymdHM", "ymdHz"), type = "t", index = 5546, tod = 18000, zone = 36000),
    cs("1985-03-09 05:33:10+0530", c("ymdHMS", "ymdHMSz"), type = "t", index = 5546, tod = 19990, zone = 19800),
    cs("02-30", "HM", type = "h", tod = NA),
    cs("2056-01-24T20-05:13.902192-11", "ymdHMSz", type = "t", index = NA, tod = NA, zone = NA),
    cs("1900-01-01 05:41:16+054116", "ymdHMSz", type = "t", index = -25567, tod = 20476, zone = 20476),
    # elsewhere it reads as parse does
    cs("01/02/2020", c("ymd", "dmy"), index = 18293),
    cs("2020-13-01", c("ymd", "ydm"), index = 18274),
    cs("2020-01-01 10:30 -0430", "ymdHMz", type = "t", index = 18262, tod = 37800, zone = -16200)
  ))
})

test_that("trial and conversion calls, skipped elements and the first failure", {
  x <- c("2020-01-01", "2020-01-02", "bad", "2020-01-04", "2020-02-30")
  r <- strp(x, "%Y-%m-%d")
  expect_identical(r, list(c(18262L, 18263L, NA, 18265L, NA), NULL, NULL, 3L))
  expect_null(strp(x, "%Y-%m-%d", tolerant = 0L))
  expect_null(strp(x, "%Y-%m-%d", tolerant = FALSE))
  expect_identical(strp(x[-c(3, 5)], "%Y-%m-%d", tolerant = 0L), list(c(18262L, 18263L, 18265L), NULL, NULL))
  expect_identical(prs(x, "ymd"), r)
  expect_null(prs(x, "ymd", tolerant = 0L))

  miss <- c("", "  ", "NA", " NA_", NA, "\t\n_NA ")
  expect_identical(strp(miss, "%Y"), list(rep(NA_integer_, 6), NULL, NULL))
  expect_null(strp(miss, "%Y", tolerant = 0L))
  expect_null(prs(miss, "y", tolerant = 0L))
  expect_identical(strp(c(miss, "2020"), "%Y", tolerant = 0L), list(c(rep(NA_integer_, 6), 2020L), NULL, NULL))
  expect_identical(strp(c("NAN", "N A"), "%Y")[[4]], 1L)   # not missing texts

  expect_identical(strp(character(), "%Y"), list(integer(), NULL, NULL))
  expect_identical(strp(character(), "%Y", "t"), list(integer(), double(), integer()))
  expect_identical(prs(character(), "y", "h"), list(NULL, double(), NULL))
  expect_null(strp(character(), "%Y", tolerant = 0L))

  # Missing or NA tolerant flags ask for a conversion; only 0 asks for a trial.
  expect_identical(strp("x", "%Y", tolerant = NA_integer_)[[4]], 1L)
  expect_identical(strp("x", "%Y", tolerant = integer())[[4]], 1L)
  expect_identical(strp("x", "%Y", tolerant = TRUE)[[4]], 1L)
})

test_that("modes, names and missing parameters", {
  x <- c(a = "2020-01-01 10:00", b = "bad")
  expect_identical(strp(x, "%Y-%m-%d %H:%M"), list(c(a = 18262L, b = NA), NULL, NULL, 2L))
  expect_identical(strp(x, "%Y-%m-%d %H:%M", "h"), list(NULL, c(a = 36000, b = NA), NULL, 2L))
  expect_identical(strp(x, "%Y-%m-%d %H:%M", "t"), list(c(a = 18262L, b = NA), c(36000, NA), c(NA_integer_, NA), 2L))
  expect_identical(prs(x, "ymdHM", "t"), list(c(a = 18262L, b = NA), c(36000, NA), c(NA_integer_, NA), 2L))
  expect_identical(prs(unname(x), "ymdHM", "time"), strp(unname(x), "%Y-%m-%d %H:%M", "t"))

  # An empty, NA or unknown type is index mode.
  for (ty in list(character(), NA_character_, "", "x", "d"))
    expect_identical(strp("2020-01", "%Y-%m", ty), list(24240L, NULL, NULL))
  # No formats or orders: every element that is not skipped fails.
  expect_identical(strp(c("NA", "2020"), character()), list(c(NA_integer_, NA), NULL, NULL, 2L))
  expect_identical(prs(c("NA", "2020"), character()), list(c(NA_integer_, NA), NULL, NULL, 2L))
  expect_identical(strp("2020", c(NA, "%Y"))[[1]], 2020L)
  expect_identical(strp("2020", NA_character_)[[1]], NA_integer_)
  expect_identical(prs("2020", c(NA, "y"))[[1]], 2020L)
  # A missing cutoff makes every two-digit year 19xx.
  expect_identical(strp("05", "%y", cutoff = integer())[[1]], 1905L)
  expect_identical(prs("05-01-01", "ymd", cutoff = NA_integer_)[[1]], date_of("1905-01-01"))
  expect_identical(prs("05-01-01", "ymd", cutoff = 100L)[[1]], date_of("2005-01-01"))
})

test_that("locale names: short vectors, NA names and byte-wise matching", {
  # Positions a short vector does not hold never match; the fixed meridiem
  # forms still do.
  short <- month.abb
  expect_identical(strp("Mar 2020", "%b %Y", names = short)[[1]], 24242L)
  expect_identical(strp("March 2020", "%B %Y", names = short)[[1]], NA_integer_)
  expect_identical(strp("1 PM", "%I %p", "h", names = short)[[2]], 46800)
  expect_identical(strp("Mon", "%a", names = short)[[1]], NA_integer_)
  expect_identical(prs("Mar 2020", "my", names = short)[[1]], 24242L)
  expect_identical(strp("Mar 2020", "%b %Y", names = character())[[1]], NA_integer_)
  # An NA name never matches, not even the text "NA".
  nan <- LN; nan[1] <- NA
  expect_identical(strp("NA 2020", "%b %Y", names = nan)[[1]], NA_integer_)
  expect_identical(strp("Feb 2020", "%b %Y", names = nan)[[1]], 24241L)
  # Names in UTF-8 match as byte strings; so do custom meridiem markers.
  fr <- LN; fr[c(2, 14)] <- c("f\u00e9vr.", "f\u00e9vrier"); fr[39:40] <- c("matin", "soir")
  expect_identical(strp(c("12 f\u00e9vr. 2021", "12 f\u00e9vrier 2021"), c("%d %b %Y", "%d %B %Y"), names = fr)[[1]],
                   c(18670L, 18670L))
  expect_identical(prs("12 f\u00e9vrier 2021", "dmy", names = fr)[[1]], 18670L)
  expect_identical(strp(c("1 soir", "1 matin"), "%I %p", "h", names = fr)[[2]], c(46800, 3600))
})

test_that("extreme parameters and long texts and formats", {
  expect_identical(strp(c("05", "99"), "%y", cutoff = .Machine$integer.max)[[1]], c(2005L, 2099L))
  expect_identical(strp(c("05", "99"), "%y", cutoff = -.Machine$integer.max)[[1]], c(1905L, 1999L))
  expect_identical(prs("05-01-01", "ymd", cutoff = .Machine$integer.max)[[1]], date_of("2005-01-01"))
  expect_identical(strp("2020", "%Y", tolerant = .Machine$integer.max)[[1]], 2020L)
  long <- strrep("2", 1e6)
  expect_identical(strp(long, c("%Y", "%Y%m%d", "%H:%M:%OS"))[[4]], 1L)
  expect_identical(prs(long, c("y", "ymd", "HMS", "j"))[[4]], 1L)
  frac <- paste0("10:00:00.", strrep("9", 1e5))
  expect_identical(strp(frac, "%H:%M:%OS", "h")[[2]], 36000 + us_round(999999 / 1e6))
  expect_identical(prs(frac, "HMS", "h")[[2]], 36000 + us_round(999999 / 1e6))
  # Long formats: a thousand years in a row, and ten thousand literal bytes.
  expect_identical(strp(strrep("2020", 1000), strrep("%Y", 1000))[[1]], 2020L)
  lit <- strrep("ab-", 3333)
  expect_identical(strp(paste0(lit, "2020"), paste0(lit, "%Y"))[[1]], 2020L)
  expect_identical(strp(paste0(lit, "2020"), paste0(lit, "x%Y"))[[1]], NA_integer_)
  expect_identical(prs(paste0(lit, "2020"), "y")[[1]], 2020L)   # letters before a number are skipped
  expect_identical(prs(paste0("2020", lit), "y")[[1]], NA_integer_)   # but not after the last field
  expect_identical(prs(paste0(strrep("-", 1e5), "2020"), "y")[[1]], 2020L)
})

test_that("wrong argument types are R errors", {
  expect_error(strp(1, "%Y"), "x")
  expect_error(strp("2020", 1), "formats")
  expect_error(prs("2020", 1), "orders")
  expect_error(strp("2020", "%Y", type = 1), "type")
  expect_error(strp("2020", "%Y", tolerant = "yes"), "tolerant")
  expect_error(strp("2020", "%Y", names = 1:40), "locale_names")
  expect_error(strp("2020", "%Y", zones = 1), "zones")
  expect_error(strp("2020", "%Y", cutoff = "69"), "cutoff")
  expect_error(prs(NULL, "y"), "x")
  expect_error(prs(list("2020"), "y"), "x")
})

test_that("default text forms of every index parse back by order", {
  skip_unless_full()
  d <- ALL_DATES
  txt <- sprintf("%04d-%02d-%02d", K("d2y", d), K("d2m", d) %% 12L + 1L, K("d2day", d))
  expect_identical(prs(txt, "ymd")[[1]], d)
  expect_identical(strp(txt, "%Y-%m-%d")[[1]], d)
  w <- seq.int(WEEK_MIN, WEEK_MAX)
  expect_identical(prs(sprintf("%04d-W%02d", K("w2y", w), K("w2week", w)), "yw")[[1]], w)
  expect_identical(strp(sprintf("%04d-W%02d", K("w2y", w), K("w2week", w)), "%G-W%V")[[1]], w)
  m <- 0:119999
  expect_identical(prs(sprintf("%04d-%02d", K("m2y", m), K("m2mnth", m)), "ym")[[1]], m)
  q <- 0:39999
  expect_identical(prs(sprintf("%04dQ%d", K("q2y", q), K("q2qrtr", q)), "yq")[[1]], q)
  y <- 0:9999
  expect_identical(prs(sprintf("%04d", y), "y")[[1]], y)
  # Every minute and every second of the day.
  s <- 0:86399
  hms <- sprintf("%02d:%02d:%02d", s %/% 3600L, s %/% 60L %% 60L, s %% 60L)
  expect_identical(strp(c(hms, "24:00:00"), "%H:%M:%S", "h")[[2]], as.double(c(s, 86400)))
  expect_identical(prs(c(hms, "24:00:00"), "HMS", "h")[[2]], as.double(c(s, 86400)))
  mins <- s[s %% 60L == 0L]
  expect_identical(prs(sprintf("%02d:%02d", mins %/% 3600L, mins %/% 60L %% 60L), "HM", "h")[[2]], as.double(mins))
})

test_that("date-times with fractions and offsets parse back by their format", {
  set.seed(20240715)
  n <- 20000
  d <- sample(ALL_DATES, n)
  us <- (sample.int(86400L * 1000L, n, replace = TRUE) - 1) * 1000 + sample(0:999, n, replace = TRUE)  # microseconds
  k <- sample(1:6, n, replace = TRUE)                       # fraction digits written
  off <- sample(-900:900, n, replace = TRUE) * 60L          # whole minutes up to 15:00
  ssec <- us %/% 1e6
  frac <- us %% 1e6
  fk <- frac %/% 10^(6 - k)                                 # the first k digits
  hh <- ssec %/% 3600; mm <- ssec %/% 60 %% 60; ss <- ssec %% 60
  a <- abs(off)
  txt <- sprintf("%04d-%02d-%02d %02d:%02d:%02d.%0*d%s%02d%02d",
                 K("d2y", d), K("d2m", d) %% 12L + 1L, K("d2day", d), hh, mm, ss, k, fk,
                 ifelse(off < 0, "-", "+"), a %/% 3600L, a %/% 60L %% 60L)
  want_tod <- (hh * 3600 + mm * 60) + us_round(ss + fk / 10^k)
  r <- strp(txt, "%Y-%m-%d %H:%M:%OS%z", "t")
  expect_identical(r, list(d, want_tod, off))
  # The value read is the written one to the microsecond.
  expect_lt(max(abs(r[[2]] - (ssec + fk / 10^k))), 1e-6)
  expect_identical(prs(txt, "ymdHMSz", "t"), r)
  # The same with "hh:mm" offsets and a "T".
  txt2 <- sub(" ", "T", sub("([+-][0-9]{2})([0-9]{2})$", "\\1:\\2", txt))
  expect_identical(strp(txt2, "%Y-%m-%dT%H:%M:%OS%z", "t"), r)
})

test_that("strpkalo agrees with base strptime on common formats", {
  old <- Sys.getlocale("LC_TIME")
  Sys.setlocale("LC_TIME", "C")
  on.exit(Sys.setlocale("LC_TIME", old))
  set.seed(42)
  n <- 5000
  # Years 1000 ... 9999 keep "%Y" at four digits in every strftime.
  d <- sample(seq.int(date_of("1000-01-01"), DATE_MAX), n)
  dy <- sample(seq.int(date_of("1969-01-01"), date_of("2068-12-31")), n)   # two-digit years of cutoff 69
  s <- sample(0:86399, n, replace = TRUE)
  fmts <- c("%Y-%m-%d", "%d/%m/%Y", "%Y%m%d", "%d %b %Y", "%B %d, %Y", "%a %d %b %Y", "%Y-%j",
            "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%d.%m.%y %I:%M:%S %p", "%m/%d/%y")
  for (f in fmts) {
    dd <- if (grepl("%y", f, fixed = TRUE)) dy else d
    ct <- as.POSIXct(dd * 86400 + s, origin = "1970-01-01", tz = "UTC")
    txt <- format(ct, f, tz = "UTC")
    lt <- strptime(txt, f, tz = "UTC")
    want_d <- as.integer(as.Date(lt))
    want_h <- if (grepl("%H|%I", f)) lt$hour * 3600 + lt$min * 60 + lt$sec else rep(0, n)
    r <- strp(txt, f, "t")
    expect_identical(r[[1]], want_d, label = f)
    expect_identical(r[[2]], as.double(want_h), label = f)
  }
  # Invalid dates are rejected by both.
  bad <- c("2021-02-29", "2021-04-31", "2020-13-01", "2020-00-10", "2020-01-32", "1900-02-29")
  expect_identical(strp(bad, "%Y-%m-%d")[[1]], as.integer(as.Date(strptime(bad, "%Y-%m-%d", tz = "UTC"))))
  expect_identical(strp("2000-02-29", "%Y-%m-%d")[[1]], as.integer(as.Date("2000-02-29")))
})

# Missing texts as the parsers define them.
is_missing_text <- function(x) is.na(x) | grepl("^[ _\t\n]*(NA[ _\t\n]*)?$", x, useBytes = TRUE)

test_that("mutated texts never crash and fail cleanly", {
  set.seed(7)
  base <- c("2020-02-29", "20200229", "2020-W53-5", "2020Q3", "2020-07", "05 Mar 2021", "Fri, 05 Mar 2021",
            "March  5, 2021", "2024-07-15 13:05:09.25+0200", "2024-07-15 13:05 CET", "12 p.m.", "10:30 pm",
            "23:59:59.9999999", "2020-366", "20-W53", "1:15 a.m.", "2020-01-01T10:30:15Z", "+05:30")
  reps <- c("0", "9", "-", ":", " ", "_", ".", "+", "Z", "A", "a", "%", "\t", "\xe9", "\xff")
  mutate <- function(s) {
    b <- charToRaw(s)
    out <- character()
    for (i in seq_along(b)) {
      out <- c(out, rawToChar(b[-i]), rawToChar(append(b, b[i], i)))
      for (r in reps) { b2 <- b; b2[i] <- charToRaw(r); out <- c(out, rawToChar(b2)) }
    }
    out
  }
  x <- unique(unlist(lapply(base, mutate)))
  formats <- c("%Y-%m-%d", "%Y%m%d", "%G-W%V-%u", "%YQ%q", "%Y-%m", "%d %b %Y", "%a, %d %b %Y", "%B %e, %Y",
               "%Y-%m-%d %H:%M:%OS%z", "%Y-%m-%d %H:%M %Z", "%I %p", "%I:%M %p", "%H:%M:%OS", "%Y-%j",
               "%g-W%V", "%Y-%m-%dT%H:%M:%OS%z", "%z")
  orders <- c("ymd", "ywu", "yq", "ym", "dmy", "umdy", "mdy", "ymdHMSz", "ymdHMz", "Ip", "IMp", "HMS", "yj", "yw", "z")
  check <- function(r, mode) {
    v <- r[[if (mode == "h") 2 else 1]]
    expect_length(v, length(x))
    ok <- !is.na(v)
    if (mode != "h") expect_true(all(v[ok] >= DATE_MIN & v[ok] <= DATE_MAX))
    if (mode != "d") expect_true(all(r[[2]][ok] >= 0 & r[[2]][ok] <= 86400))
    if (mode == "t") {
      expect_identical(is.na(r[[2]]), !ok)
      z <- r[[3]][ok & !is.na(r[[3]])]
      expect_true(all(abs(z) <= 54000 | z %in% c(100000L, 200000L)))
    }
    fails <- which(!ok & !is_missing_text(x))
    if (length(fails)) expect_identical(r[[4]], fails[1]) else expect_length(r, 3)
  }
  for (mode in c("d", "h", "t")) {
    check(strp(x, formats, mode), mode)
    check(prs(x, orders, mode), mode)
  }
})

test_that("the parsers survive gctorture", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- strp(c(a = "2020-01-01 10:00 CET", b = "x"), "%Y-%m-%d %H:%M %Z", "t")
  b <- prs(c(a = "2020-01-01", b = "10"), c("ymd", "y"), "d", tolerant = 0L)
  c <- prs(c("10:30 pm", "bad"), "IMp", "h")
  gctorture(FALSE)
  expect_identical(a, list(c(a = 18262L, b = NA), c(36000, NA), c(200000L, NA), 2L))
  expect_identical(b, list(c(a = 18262L, b = 2010L), NULL, NULL))
  expect_identical(c, list(NULL, c(81000, NA), NULL, 2L))
})

test_that("the common date-time layouts read as their fields say, against an independent reading", {
  set.seed(20)
  n <- 20000
  # Valid texts, then one byte of many changed, cut or added to.
  s <- sprintf("%04d-%02d-%02d %02d:%02d:%02d", sample(0:9999, n, TRUE), sample(0:13, n, TRUE),
               sample(0:32, n, TRUE), sample(0:25, n, TRUE), sample(0:60, n, TRUE), sample(0:60, n, TRUE))
  frac <- sample(c("", ".", ".5", ".123456789", " ", "  _", "x", ".5 "), n, TRUE)
  s <- paste0(s, frac)
  k <- sample(n, n / 4)
  pos <- sample(1:19, length(k), TRUE)
  substr(s[k], pos, pos) <- sample(c("0", "9", "-", ":", " ", "T", "/"), length(k), TRUE)
  s[sample(n, 200)] <- substr(s[sample(n, 200)], 1, sample(10:19, 200, TRUE))
  for (os in c(FALSE, TRUE)) {
    tail_re <- if (os) "(\\.[0-9]*)?[ _\t\n]*$" else "[ _\t\n]*$"
    m <- regmatches(s, regexec(paste0("^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})", tail_re), s))
    ok <- lengths(m) > 0
    f <- t(vapply(m, function(v) if (length(v)) as.numeric(v[2:7]) else rep(NA_real_, 6), numeric(6)))
    fr <- vapply(m, function(v) if (length(v) > 7 && nchar(v[8]) > 1) as.numeric(substr(paste0("0", v[8]), 1, 8)) else 0, 1)
    y <- f[, 1]; mo <- f[, 2]; d <- f[, 3]; h <- f[, 4]; mi <- f[, 5]; sec <- f[, 6] + fr
    date <- suppressWarnings(as.Date(sprintf("%04d-%02d-%02d", y, mo, d), optional = TRUE))
    ok <- ok & !is.na(date) & as.integer(format(date, "%d")) == d & h <= 24 & mi <= 59 & sec < 60 &
      (h < 24 | (mi == 0 & sec == 0))
    want_d <- ifelse(ok, as.integer(date), NA_integer_)
    want_t <- ifelse(ok, h * 3600 + mi * 60 + us_round(sec), NA_real_)
    r <- strp(s, if (os) "%Y-%m-%d %H:%M:%OS" else "%Y-%m-%d %H:%M:%S", type = "t")
    expect_identical(r[[1]], as.integer(want_d), info = os)
    expect_equal(r[[2]], want_t, tolerance = 0, info = os)
  }
})

test_that("pattern_kind tells the kind or the gap of formats and orders by the readers' field rule", {
  f <- rbind(
    c("%Y", "y", 0, ""), c("%YQ%q", "q", 0, ""), c("%Y-%m", "m", 0, ""), c("%b %Y", "m", 0, ""),
    c("%G-W%V", "w", 0, ""), c("%G-W%V-%u", "d", 0, ""), c("%Y-%m-%d", "d", 0, ""), c("%F", "d", 0, ""),
    c("%Y-%j", "d", 0, ""), c("%Y %U %u", "d", 0, ""), c("%H:%M", "h", 0, ""), c("%T", "h", 0, ""),
    c("%I %p", "h", 0, ""), c("%M:%S", "h", 0, ""), c("%c", "t", 0, ""), c("%s", "t", 0, ""),
    c("%F %H:%M%z", "t", 0, ""), c("%C%y", "y", 0, ""),
    c("%z", "", 1, ""), c("%G-%m-%d", "", 2, ""), c("%Y %V", "", 3, ""), c("%V", "", 3, ""),
    c("%m-%d", "", 4, "b"), c("%j", "", 4, "j"), c("%d", "", 4, "d"), c("%b", "", 4, "m"), c("%q", "", 4, "q"),
    c("%Y %U", "", 5, ""), c("%Y-%m %H:%M", "", 6, "m"), c("%Y %H", "", 6, "y"), c("%Q", "", 7, ""),
    c(NA, "", 7, "")
  )
  expect_identical(K("pattern_kind", f[, 1], 0L), list(f[, 2], as.integer(f[, 3]), f[, 4]))
  o <- rbind(
    c("y", "y", 0, ""), c("Yq", "q", 0, ""), c("qy", "q", 0, ""), c("ym", "m", 0, ""), c("yw", "w", 0, ""),
    c("ywu", "d", 0, ""), c("ymd", "d", 0, ""), c("dmY", "d", 0, ""), c("yj", "d", 0, ""),
    c("ymdHMSz", "t", 0, ""), c("IMSp", "h", 0, ""), c("MS", "h", 0, ""),
    c("z", "", 1, ""), c("w", "", 3, ""), c("md", "", 4, "b"), c("j", "", 4, "j"), c("q", "", 4, "q"),
    c("ymH", "", 6, "m"), c("yx", "", 7, ""), c("", "", 7, "")
  )
  expect_identical(K("pattern_kind", o[, 1], 1L), list(o[, 2], as.integer(o[, 3]), o[, 4]))
  # The kind said is the kind of what the reader reads: an index kind reads in
  # index mode, a time of day in its own mode, a date-time with all three.
  L <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
         c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")
  reads <- list(c("%Y-%m", "2024-07", 24294L), c("%G-W%V", "2024-W29", 2846L), c("%YQ%q", "2024Q3", 8098L),
                c("%Y-%j", "2024-197", 19919L), c("%Y", "2024", 2024L))
  for (r in reads) {
    expect_identical(K("strpkalo_user", r[[2]], r[[1]], "d", 1L, L, NULL, 69L)[[1]], as.integer(r[[3]]), info = r[[1]])
  }
})
