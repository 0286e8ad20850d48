# Business-day rolls and counting conventions against a plain R model (every
# date flagged, rolls found by position in the list of business days), the
# financial count against bizdays' built-in calendar where bizdays is
# installed, and holiday files.

conv_model <- function(weekend, hol, from = 10500L, to = 22800L) {
  days <- from:to
  wd <- (days + 3L) %% 7L + 1L
  biz <- !(wd %in% weekend) & !(days %in% hol)
  list(days = days, biz = biz, cum = c(0L, cumsum(biz)), bdays = days[biz])
}

conv_calendars <- function() {
  set.seed(31)
  all <- 10957:22280  # 2000-01-01 ... 2030-12-31
  list(
    list(weekend = 6:7, hol = sort(sample(all, 400))),
    list(weekend = c(5L, 6L), hol = sort(sample(all, 3000))),
    list(weekend = integer(), hol = integer()),
    list(weekend = c(1L, 3L, 4L, 5L, 6L, 7L), hol = sort(sample(all, 300)))
  )
}

test_that("the four rolls of every date of 2000-2030 agree with the model", {
  days <- 10957:22280
  month <- function(d) as.integer(format(as.Date(d, origin = "1970-01-01"), "%Y%m"))
  for (cal in conv_calendars()) {
    m <- conv_model(cal$weekend, cal$hol)
    at <- m$cum[days - m$days[1] + 1L]          # business days before each date
    nxt <- m$bdays[at + 1L]
    prv <- m$bdays[m$cum[days - m$days[1] + 2L]]
    mf <- nxt
    mf[month(nxt) != month(days)] <- prv[month(nxt) != month(days)]
    mp <- prv
    mp[month(prv) != month(days)] <- nxt[month(prv) != month(days)]
    got <- lapply(1:4, function(r) K("bizday_adjust", days, r, cal$weekend, cal$hol))
    info <- paste(cal$weekend, collapse = ",")
    expect_identical(got, list(nxt, prv, mf, mp), info = info)
    # Business days are kept by every rule.
    b <- days[m$biz[days - m$days[1] + 1L]]
    expect_identical(K("bizday_adjust", b, 3L, cal$weekend, cal$hol), b, info = info)
  }
})

test_that("counts with both ends and the financial count agree with the model", {
  set.seed(5)
  for (cal in conv_calendars()) {
    m <- conv_model(cal$weekend, cal$hol)
    from <- sample(10957:22280, 5000, TRUE)
    to <- from + sample(-80:80, 5000, TRUE)
    lo <- pmin(from, to)
    hi <- pmax(from, to)
    inside <- m$cum[hi - m$days[1] + 2L] - m$cum[lo - m$days[1] + 1L]   # business days of [lo, hi]
    sgn <- ifelse(to < from, -1L, 1L)
    info <- paste(cal$weekend, collapse = ",")
    expect_identical(K("bizday_count", from, to, 1L, cal$weekend, cal$hol), sgn * inside, info = info)
    expect_identical(K("bizday_count", from, to, 2L, cal$weekend, cal$hol), sgn * (inside - 1L), info = info)
    # The financial count is [from, to) less one where `to` is no business day.
    left <- K("bizday_diff", from, to, cal$weekend, cal$hol)
    tob <- m$biz[to - m$days[1] + 1L]
    fwd <- to >= from
    expect_identical(K("bizday_count", from, to, 2L, cal$weekend, cal$hol)[fwd], (left - !tob)[fwd], info = info)
  }
})

test_that("the financial count is bizdays' count on its built-in calendar", {
  skip_if_not(has_pkg("bizdays"), "bizdays not installed")
  suppressMessages(bizdays::load_builtin_calendars())
  cal <- bizdays::calendars()[["Brazil/ANBIMA"]]
  hol <- kalo(cal$holidays)
  set.seed(7)
  a <- as.Date("2001-02-01") + sample(0:27000, 20000, TRUE)
  b <- a + sample(-400:400, 20000, TRUE)
  ok <- a <= as.Date("2078-11-30") & b >= as.Date("2001-02-01") & b <= as.Date("2078-11-30")
  a <- a[ok]
  b <- b[ok]
  want <- bizdays::bizdays(a, b, cal)
  expect_identical(bizdays_count(kalo(a), kalo(b), "financial", holidays = hol), as.integer(want))
  # Its rolls too.
  peers <- list(following = bizdays::following, preceding = bizdays::preceding,
                modified_following = bizdays::modified.following, modified_preceding = bizdays::modified.preceding)
  for (r in names(peers)) {
    expect_identical(as.Date(adjust_bizday(kalo(a), r, holidays = hol)), peers[[r]](a, cal), info = r)
  }
})

test_that("long run: the financial count of 200,000 pairs on bizdays' calendar", {
  skip_unless_full()
  skip_if_not(has_pkg("bizdays"), "bizdays not installed")
  suppressMessages(bizdays::load_builtin_calendars())
  cal <- bizdays::calendars()[["Brazil/ANBIMA"]]
  hol <- kalo(cal$holidays)
  set.seed(8)
  a <- as.Date("2001-02-01") + sample(0:28000, 200000, TRUE)
  b <- as.Date("2001-02-01") + sample(0:28000, 200000, TRUE)
  want <- as.integer(bizdays::bizdays(a, b, cal))
  expect_identical(bizdays_count(kalo(a), kalo(b), "financial", holidays = hol), want)
  expect_identical(bizdays_count(kalo(a), kalo(b), "both", holidays = hol),
                   want + ifelse(b >= a, 1L, -1L))
})

test_that("rolls, counts and holiday files through the R interface", {
  hol <- kalo(c("2024-12-25", "2024-12-26"))
  d <- kalo(c(a = "2024-08-31", b = "2024-11-30", c = "2024-12-25", d = "2024-12-27", e = NA,
              f = "2024-06-01"))
  want <- list(
    following = c("2024-09-02", "2024-12-02", "2024-12-27", "2024-12-27", NA, "2024-06-03"),
    preceding = c("2024-08-30", "2024-11-29", "2024-12-24", "2024-12-27", NA, "2024-05-31"),
    modified_following = c("2024-08-30", "2024-11-29", "2024-12-27", "2024-12-27", NA, "2024-06-03"),
    modified_preceding = c("2024-08-30", "2024-11-29", "2024-12-24", "2024-12-27", NA, "2024-06-03")
  )
  for (r in names(want)) {
    expect_identical(format(adjust_bizday(d, r, holidays = hol)), stats::setNames(want[[r]], names(d)), info = r)
  }
  # At the ends of the valid dates a roll past them is NA, a modified one turns back.
  last <- kalo("9999-12-31")  # a Friday
  expect_identical(format(adjust_bizday(last, c("following"), weekend = 5:6)), NA_character_)
  expect_identical(format(adjust_bizday(last, "modified_following", weekend = 5:6)), "9999-12-30")
  from <- kalo("2024-12-20")
  to <- kalo(c(x = "2024-12-27", y = "2024-12-28", z = "2024-12-13"))
  expect_identical(bizdays_count(from, to, holidays = hol), c(x = 4L, y = 4L, z = -6L))
  expect_identical(bizdays_count(from, to, "financial", holidays = hol), c(x = 3L, y = 3L, z = -5L))
  expect_identical(bizdays_count(from, to, "left", holidays = hol), bizdays_between(from, to, holidays = hol))

  f <- tempfile()
  on.exit(unlink(f))
  writeLines(c("\ufeff# published calendar", "2025-01-01", "  2024-12-25 ", "", "2024-12-25", "2024-12-26"), f)
  expect_identical(format(read_holidays(f)), c("2024-12-25", "2024-12-26", "2025-01-01"))
  writeLines(c("25/12/2024", "01/01/2025"), f)
  expect_identical(format(read_holidays(f, format = "%d/%m/%Y")), c("2024-12-25", "2025-01-01"))
  writeLines(c("2024-12-25", "Christmas", "2025-01-01"), f)
  expect_error(read_holidays(f), "Line 2 of `file` \\(\"Christmas\"\\) is not a date")
  writeLines(character(), f)
  expect_identical(read_holidays(f), kalo(character(), "date"))
})

test_that("convention arguments are checked", {
  d <- kalo("2024-12-24")
  expect_error(adjust_bizday(d, "next"), "`rule` must be one of \"following\"")
  expect_error(adjust_bizday(as.Date("2024-12-24")), "`x` must be a kalo date vector")
  expect_error(adjust_bizday(d, weekend = 1:7), "no business day")
  expect_error(bizdays_count(d, d, "inclusive"), "`ends` must be one of")
  expect_error(bizdays_count(d + 0:2, d + 0:1), "`from` and `to` must have one length, or one of them length 1; they have lengths 3 and 2")
  expect_error(read_holidays(1), "`file` must be a path")
  expect_error(read_holidays(tempfile()), "does not exist")
})

test_that("the convention routines survive gctorture", {
  res <- under_gctorture(list(K("bizday_adjust", c(19903L, 19908L), 3L, 6:7, 19908L),
                              K("bizday_count", 19905L, c(19912L, 19898L), 2L, 6:7, 19908L)))
  expect_identical(res, list(c(19902L, 19909L), c(4L, -5L)))
})
