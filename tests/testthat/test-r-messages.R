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
    list(quote(ord_match("2024-01-01", d)), "ord_match", "not a character vector.\nConvert it first"),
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
    list(quote(kalo_limits("decade")), "kalo_limits", "`kind` must be one of")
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

test_that("unreadable texts warn once, with the count, the first position and its text", {
  w <- character()
  withCallingHandlers(kalo(c("2024-01-01", "x", "y", NA, "")), warning = function(c) {
    w <<- c(w, conditionMessage(c))
    invokeRestart("muffleWarning")
  })
  expect_identical(w, "2 texts could not be read and are NA; the first is element 2: \"x\".")
})
