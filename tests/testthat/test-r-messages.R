# Every error a careless user meets says what was expected, what was given
# and how to fix it, with the call of the function they called.

test_that("mistakes give one error naming the call, the expectation, the value and the fix", {
  d <- kalo(c("2024-01-02", "2024-01-01"))
  tbl <- list(
    # call, function in the error's call (NA: a native routine's), message pattern
    list(quote(year_of(factor("2024-01-01"))), "year_of", "must be a kalo year, quarter, month, date or datetime vector, not a factor.\nConvert it first, e.g. `year_of\\(kalo\\(x\\)\\)`"),
    list(quote(year_of("2024-01-01")), "year_of", "not a character vector.\nConvert it first"),
    list(quote(year_of(NULL)), "year_of", "not NULL.\nCreate one with `kalo\\(\\)`"),
    list(quote(month_of(kalo("2024Q1"))), "month_of", "must be a kalo month, date or datetime vector, not a kalo quarter vector.\nA quarter does not carry"),
    list(quote(.Call("d2y", as.Date("2024-01-01"), PACKAGE = "kalo")), NA, "'x' must be an integer vector, not an object of class \"Date\" \\(double storage\\); pass plain values"),
    list(quote(.Call("d2y", NULL, PACKAGE = "kalo")), NA, "'x' must be an integer vector, not NULL"),
    list(quote(kalo(1:3, kind = "mnth")), "kalo", "`kind` must be one of \"year\", .*; got \"mnth\""),
    list(quote(kalo(NULL)), "kalo", "`x` must be texts, calendar numbers, a Date, POSIXct, POSIXlt or kalo vector; got NULL"),
    list(quote(c(kalo("2024-01-01"), kalo("2024Q1"))), "c", "Can't combine a kalo date with a kalo quarter.\nConvert one first"),
    list(quote(kalo("2024-01-01") < kalo("2024-01")), "Ops", "Can't combine a kalo date with a kalo month"),
    list(quote(ord_union(d, kalo("2024-01-03"))), "ord_union", "`x` must be sorted and hold no NA; element 2 \\(2024-01-01\\) is smaller than element 1 \\(2024-01-02\\).\nSort it with `sort\\(x\\)`"),
    list(quote(ord_match(as.Date("2024-01-01"), d)), "ord_match", "not a Date vector.\nConvert it first"),
    list(quote(kalo("2024-01-01 10:00", tz = "Europe/Berln")), "kalo", "`tz` must name a time zone.*\"Europe/Berln\" is not one.\nDid you mean \"Europe/Berlin\""),
    list(quote(in_zone(kalo("2024-01-01"), "UTC")), "in_zone", "must be a kalo datetime vector, not a kalo date vector"),
    list(quote(floor_to(kalo("2024-01-01"), "hour")), "floor_to", "can't be rounded to seconds; it rounds to years, quarters, months, weeks or days"),
    list(quote(floor_to(kalo("2024-01-01"), "day", n = 5)), "floor_to", "must be 1, 2, 3, 7, 15 or 30 days, not 5; use weeks or months"),
    list(quote(kalo("2024-01") + tdiff(3, "day")), "Ops", "can't be shifted by days.*\nConvert it first"),
    list(quote(kalo("2024-01-01") + 1.5), "Ops", "`e2` must hold whole numbers; element 1 is 1.5"),
    list(quote(tdiff(1, "fortnights")), "tdiff", "`unit` must be a unit such as \"month\".*got \"fortnights\""),
    list(quote(kalo_locale(months = month.name[1:11])), "kalo_locale", "`months` must be 12 non-empty names, not 11 names"),
    list(quote(format(kalo("2024-01-01"), format = c("%Y", "%m"))), "format", "`format` must be a single string, not a character vector"),
    list(quote(kalo("2024", orders = "yxz")), "kalo", "`orders` must be field orders made of the letters.*\"yxz\" is not one"),
    list(quote(new_kalo(1.5, "date")), "new_kalo", "`x` must hold whole numbers; element 1 is 1.5"),
    list(quote(from_ymd("2024", 1, 1)), "from_ymd", "`year` must be an integer vector, not a character vector"),
    list(quote(tinterval("2024-01-01 -- soon")), "tinterval", "does not read as a date"),
    list(quote(d[1] <- "tomorrow"), "[<-", "`value` must be readable as a date; \"tomorrow\" \\(element 1\\) is not"),
    list(quote(sum(kalo("2024-01-01"))), "Summary", "`sum\\(\\)` is not defined for a kalo date; use `range\\(\\)`"),
    list(quote(kalo("2024-01-01") * 2), "Ops", "`\\*` is not defined for a kalo date.*\nUse `as.integer\\(\\)`"),
    list(quote(mean(kalo("2024Q1"))), "mean", "`mean\\(\\)` is not defined for a kalo quarter.*\nUse `median\\(\\)`"),
    list(quote(kalo_limits("decade")), "kalo_limits", "`kind` must be one of"),
    # rounding on the user's behalf names the user's call, not an inner floor_to()
    list(quote(round(d, "5 days")), "round", "Blocks of days must be 1, 2, 3, 7, 15 or 30 days, not 5"),
    list(quote(cut(d, "5 days")), "cut", "Blocks of days must be 1, 2, 3, 7, 15 or 30 days, not 5"),
    list(quote(hist(d, "5 days", plot = FALSE)), "hist", "Blocks of days must be 1, 2, 3, 7, 15 or 30 days, not 5"),
    list(quote(trunc(d, "5 days")), "trunc", "Blocks of days must be 1, 2, 3, 7, 15 or 30 days, not 5"),
    list(quote(ord_periods(sort(d), "5 days")), "ord_periods", "Blocks of days must be 1, 2, 3, 7, 15 or 30 days"),
    list(quote(cut(d, "month", foo = 1)), "cut", "further arguments are those of `floor_to\\(\\)`.*got `foo`"),
    list(quote(seq(d[1], by = 4000001, length.out = 2)), "seq", "`by` must be a step within the range of days.*not 4000001"),
    list(quote(seq(d[1], to = logical(0))), "seq", "`to` must be a single non-missing value, not a logical vector of length 0"),
    list(quote(ord_gaps(sort(d), 4e6)), "ord_gaps", "`step` must be a step within the range of days.*not 4e\\+06"),
    list(quote(ord_aggregate(c("a", "b"), sort(d), "month")), "ord_aggregate", "`v` must be numeric or logical for a sum, not a character vector.\nGive `fun` as a function"),
    list(quote(year_of(new.env())), "year_of", "not an environment.\nCreate one"),
    list(quote(year_of(sum)), "year_of", "not a function.\nCreate one"),
    list(quote(ord_unique(kalo(c("2024-10-27 02:30", "2024-10-27 02:00"), tz = "Europe/Berlin"))), "ord_unique",
         "element 2 \\(2024-10-27 02:00\\+0200\\) is smaller.*\nBoth are local times shown twice in Europe/Berlin, when the clocks went back")
  )
  for (t in tbl) {
    err <- tryCatch(eval(t[[1]]), error = identity)
    expect_s3_class(err, "error")
    expect_match(conditionMessage(err), t[[3]], info = deparse(t[[1]]))
    if (is.na(t[[2]])) next
    expect_true(startsWith(deparse(conditionCall(err))[1], t[[2]]) ||
                  startsWith(deparse(conditionCall(err))[1], paste0("`", t[[2]])), info = deparse(t[[1]]))
  }
})

test_that("batch_aggregate() names its own call when it rounds", {
  skip_if_not(has_pkg("nanoarrow"))
  e <- tryCatch(batch_aggregate(data.frame(d = kalo(c("2024-01-01", "2024-01-09")), v = 1:2), "5 days"),
                error = identity)
  expect_match(conditionMessage(e), "Blocks of days must be 1, 2, 3, 7, 15 or 30 days, not 5")
  expect_identical(conditionCall(e)[[1L]], quote(batch_aggregate))
  expect_s3_class(kalo_locale(lc_time = ""), "kalo_locale")
})

test_that("unreadable texts warn once, with the count, the first position and its text", {
  w <- character()
  withCallingHandlers(kalo(c("2024-01-01", "x", "y", NA, "")), warning = function(c) {
    w <<- c(w, conditionMessage(c))
    invokeRestart("muffleWarning")
  })
  expect_identical(w, "2 texts could not be read and are NA; the first is element 2: \"x\".")
})

test_that("arguments recycle by one rule: lengths 1 or one common length, else an error naming both", {
  x3 <- kalo(c("2013-01-08", "2013-01-09", "2013-01-10"))
  m3 <- kalo(c("2024-01", "2024-02", "2024-03"))
  t2 <- kalo(c("2019-01-01 00:00", "2019-01-02 00:00"), tz = "UTC")
  # each function with its arguments at lengths (3, 2) and the two names the
  # error gives; the same call at lengths (3, 1) and (3, 3) must work
  cases <- list(
    list(function(a, b) bizdays_between(a, b), x3, x3, "`from` and `to`"),
    list(function(a, b) add_bizdays(a, b), x3, 1:3, "`x` and `n`"),
    list(function(a, b) nth_bizday_in(a, b), m3, 1:3, "`x` and `n`"),
    list(function(a, b) weekday_after(a, b), x3, c(1L, 3L, 5L), "`x` and `wday`"),
    list(function(a, b) weekday_before(a, 1L, b), x3, 1:3, "`x` and `n`"),
    list(function(a, b) nth_weekday_in(a, b), m3, 1:3, "`x` and `wday`"),
    list(function(a, b) last_weekday_in(a, b), m3, 1:3, "`x` and `wday`"),
    list(function(a, b) from_ymd(2020L, a, b), 1:3, 1:3, "`month` and `day`"),
    list(function(a, b) from_yq(a, b), 2020:2022, 1:3, "`year` and `quarter`"),
    list(function(a, b) from_hms(a, 0L, b), 1:3, c(0, 1, 2), "`hour` and `second`"),
    list(function(a, b) from_local(a, b, tz = "UTC"), x3, kalo(c("01:00", "02:00", "03:00")), "`date` and `time`"),
    list(function(a, b) tinterval(a, b), x3 - 10L, x3, "`start` and `end`"),
    list(function(a, b) a + b, x3, tdiff(1:3, "month"), "Both sides of `\\+`"),
    list(function(a, b) a - b, x3, 1:3, "Both sides of `-`"),
    list(function(a, b) a - b, x3, x3, "Both sides of `-`"),
    list(function(a, b) a < b, x3, x3, "Both sides of `<`"),
    list(function(a, b) a + b, tdiff(1:3, "day"), t2[c(1, 2, 2)], "Both sides of `\\+`"),
    list(function(a, b) a + b, tdiff(1:3, "day"), tdiff(1:3, "day"), "Both sides of `\\+`"),
    list(function(a, b) a == b, tdiff(1:3, "day"), 1:3, "Both sides of `==`"),
    list(function(a, b) a * b, tdiff(1:3, "day"), 1:3, "Both sides of `\\*`"))
  for (cs in cases) {
    f <- cs[[1L]]
    info <- deparse(body(f))
    expect_error(f(cs[[2L]], cs[[3L]][1:2]), paste(cs[[4L]], "must have one length, or one of them length 1; they have lengths 3 and 2"),
                 info = info)
    expect_error(f(cs[[2L]][1:2], cs[[3L]]), "they have lengths 2 and 3", info = info)
    expect_identical(length(f(cs[[2L]], cs[[3L]][1])), 3L, info = info)
    expect_identical(length(f(cs[[2L]], cs[[3L]])), 3L, info = info)
  }
})
