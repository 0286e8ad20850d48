# One check of a kalo object's shape, used by every method: malformed
# objects (built by hand, or by R's own arithmetic between a kalo and a base
# date class) are refused with what is wrong, never passed on.

test_that("malformed objects are refused by every method with what is wrong", {
  d <- kalo("2024-07-15")
  t <- kalo("2024-07-15 10:00", tz = "UTC")
  bad <- list(
    list(structure(c(19000L, 19100L, 19200L), end = 19050L, kind = "date", class = "kalo_tinterval"),
         "interval vector: it has 3 starts but 1 ends"),
    list(structure(1:2, end = c(1, 2), kind = "date", class = "kalo_tinterval"),
         "interval vector: the ends .* must be a plain integer vector"),
    list(structure(1L, end = 1L, kind = "decade", class = "kalo_tinterval"), "interval vector: its kind attribute \"decade\""),
    list(structure(1, class = c("kalo_date", "kalo", "Date")), "kalo date vector: a date is stored as integer, not double"),
    list(structure(1L, class = c("kalo_time", "kalo")), "kalo time vector: a time is stored as double, not integer"),
    list(structure(1, class = c("kalo_foo", "kalo")), "kalo vector: its class \"kalo_foo\" names no kind"),
    list(structure(1, tzone = c("UTC", "CET"), class = c("kalo_datetime", "kalo", "POSIXct", "POSIXt")),
         "kalo datetime vector: its zone \\(attribute `tzone`\\) must be one string"),
    list(structure(1, class = c("kalo_datetime", "kalo", "POSIXct", "POSIXt")),
         "its zone \\(attribute `tzone`\\) must be one string, not NULL"),
    list(structure(1L, class = c("kalo_date", "other", "kalo")), "its class must be c\\(\"kalo_date\", \"kalo\", \"Date\"\\)"),
    # kalo's own classes before this one: a date or date-time without its base class
    list(structure(1L, class = c("kalo_date", "kalo")), "its class must be c\\(\"kalo_date\", \"kalo\", \"Date\"\\)"),
    list(structure(1, tz = "UTC", class = c("kalo_datetime", "kalo")),
         "its class must be c\\(\"kalo_datetime\", \"kalo\", \"POSIXct\", \"POSIXt\"\\)"),
    list(structure(1L, unit = "fortnight", class = "kalo_tdiff"), "time difference vector: its unit \"fortnight\""),
    list(structure(1, unit = "day", class = "kalo_tdiff"), "differences in days are stored as integer, not double"),
    # What R's own arithmetic builds on R < 4.3 from a kalo and a base class.
    list(suppressWarnings(d - as.Date("2024-07-01")), "a date is stored as integer, not double \\(R's own arithmetic"),
    list(suppressWarnings(d + as.difftime(1, units = "days")), "a date is stored as integer, not double"),
    list(suppressWarnings(kalo("13:05") - as.POSIXct("2024-07-01", tz = "UTC")), "carries a POSIXct's `tzone` attribute"),
    list(suppressWarnings(kalo("2024-07") - as.POSIXct("2024-07-01", tz = "UTC")), "a month is stored as integer, not double"),
    list(suppressWarnings(t + as.difftime(1, units = "hours")), "carries a difftime's `units` attribute")
  )
  calls <- list(quote(format(b)), quote(print(b)), quote(b[1]), quote(b == b), quote(c(b, b)), quote(rep(b, 2)),
                quote(as.character(b)), quote(sort(b)), quote(unique(b)))
  for (case in bad) {
    b <- case[[1]]
    for (cl in calls) {
      err <- tryCatch(eval(cl), error = identity)
      expect_s3_class(err, "error")
      expect_match(conditionMessage(err), "^`x` is not a valid kalo ", info = deparse(cl))
      expect_match(conditionMessage(err), case[[2]], info = deparse(cl))
    }
  }
  # The functions that take indices refuse them too, naming the user's call.
  b <- structure(c(1, 2), class = c("kalo_date", "kalo", "Date"))
  for (cl in list(quote(year_of(b)), quote(floor_to(b, "month")), quote(kalo(b, "month")), quote(ord_unique(b)),
                  quote(as.Date(b)), quote(b + 1), quote(diff(b)), quote(range(b)), quote(summary(b)))) {
    err <- tryCatch(eval(cl), error = identity)
    expect_match(conditionMessage(err), "`x` is not a valid kalo date vector: a date is stored as integer",
                 info = deparse(cl))
    expect_false(grepl("kind_of|kalo_fault", deparse(conditionCall(err))[1]), info = deparse(cl))
  }
  expect_identical(deparse(conditionCall(tryCatch(year_of(b), error = identity))), "year_of(b)")
})

test_that("valid objects pass, with their names and zones", {
  x <- list(kalo(c(a = "2024-07-15")), kalo("2024-07-15 10:00", tz = "Europe/Berlin"), kalo("13:05"),
            tdiff(1:2, "month"), tdiff(1.5, "sec"), tinterval(kalo("2024-01"), kalo("2024-03")), new_kalo(NA, "datetime"))
  for (v in x) expect_identical(v[1], v[1])
})

test_that("integer-stored Date and POSIXct convert", {
  expect_identical(kalo(.POSIXct(1721001600L, tz = "UTC")), kalo("2024-07-15 00:00", tz = "UTC"))
  expect_identical(kalo(structure(c(a = 19919L), class = "Date")), kalo(c(a = "2024-07-15")))
  expect_identical(kalo(.POSIXct(c(NA, 0L), tz = "UTC"), "date"), kalo(c(NA, "1970-01-01")))
})

test_that("messages name the argument, its choices and quote at most about 60 characters", {
  x <- kalo("2024-01-01 10:00", tz = "UTC")
  tbl <- list(
    list(quote(kalo(2^31)), "`x` must hold whole numbers within the integer range.*element 1 is 2147483648"),
    list(quote(kalo(-2^40, "date")), "within the integer range"),
    list(quote(kalo("2024-01-01 10:00", ambiguous = NA)), "`ambiguous` must be one of \"earliest\", \"latest\", \"NA\"; got NA"),
    list(quote(rezone(x, "UTC", nonexistent = c("a", "b"))), "`nonexistent` must be one of \"shift\", \"NA\"; got c\\(\"a\", \"b\"\\)"),
    list(quote(from_local(kalo("2024-01-01"), 0, "UTC", ambiguous = 1)), "`ambiguous` must be one of"),
    list(quote(kalo(kalo("2024-01-01"), ambiguous = "first")), "`ambiguous` must be one of .*; got \"first\""),
    list(quote(floor_to(x, "\xff")), "`unit` must be valid UTF-8 text"),
    list(quote(seq(x, by = "\xffmin", length.out = 2)), "`by` must be valid UTF-8 text"),
    list(quote(in_zone(x, "Europe/\xff")), "`tz` must be valid UTF-8 text"),
    list(quote(format(x, "%Y\xff")), "`format` must be valid UTF-8 text"),
    list(quote(kalo("2024", format = c("%Y", "\xff"))), "`format` must be valid UTF-8 text; element 2 is not"),
    list(quote(tinterval("2024-01-01 -- 2024-02-01", sep = "\xff")), "`sep` must be valid UTF-8 text"),
    list(quote(format(tinterval(kalo("2024-01"), kalo("2024-02")), sep = "\xff")), "`sep` must be valid UTF-8 text"),
    list(quote(in_zone(x, strrep("a", 1e6))), "got a text of 1000000 characters, longer than any zone name")
  )
  for (t in tbl) expect_error(eval(t[[1]]), t[[2]], info = deparse(t[[1]]))
  long <- strrep("Europe/Berln", 7)
  d <- kalo("2024-01-01")
  for (cl in list(quote(in_zone(x, long)), quote(kalo("2024", kind = long)), quote(tdiff(1, long)),
                  quote(kalo(c("2024-01-01", long))), quote(d[1] <- long), quote(kalo("2024", orders = long)),
                  quote(kalo(long, format = c("%Y", paste0("%H", long)))), quote(tinterval(long)),
                  quote(kalo_locale(lc_time = long)))) {
    msg <- conditionMessage(tryCatch(eval(cl), error = identity, warning = identity))
    expect_match(msg, "\\.\\.\\.\"", info = deparse(cl))
    expect_lt(max(nchar(regmatches(msg, gregexpr("(Europe/Berln)+", msg))[[1]])), 62)
  }
})

test_that("over-long zone names are refused at once", {
  x <- kalo("2024-01-01 10:00", tz = "UTC")
  t0 <- proc.time()[["elapsed"]]
  expect_error(in_zone(x, strrep("a", 1e6)), "longer than any zone name")
  expect_error(kalo("2024-01-01 10:00", tz = strrep("Europe/", 1e5)), "longer than any zone name")
  # The refusal comes before the fuzzy match over every zone name.
  expect_lt(proc.time()[["elapsed"]] - t0, 2)
  expect_error(in_zone(x, "Europe/Berln"), "Did you mean \"Europe/Berlin\"")
})

test_that("every method of the three classes refuses a malformed object", {
  calls <- list(
    kalo = list(b = structure(c(1, 2), class = c("kalo_date", "kalo", "Date")),
                calls = alist(b[1], b[[1]], b[1] <- "2024-01-01", b[[1]] <- "2024-01-01", length(b) <- 3, sqrt(b),
                              b + 1, b < b, range(b), as.Date(b), as.POSIXct(b), as.POSIXlt(b), as.character(b),
                              as.data.frame(b), as.list(b), c(b), cut(b, "month"), diff(b), format(b), julian(b),
                              kalo(b), mean(b), median(b), months(b), print(b), quarters(b), rep(b, 2), rev(b),
                              round(b, "month"), seq(b[1], by = 1, length.out = 2), sort(b), str(b), summary(b),
                              trunc(b, "month"), unique(b), weekdays(b), xtfrm(b), order(b))),
    kalo_tdiff = list(b = structure(c(1L, 2L), unit = "fortnight", class = "kalo_tdiff"),
                      calls = alist(b[1], b[[1]], b[1] <- NA, abs(b), b + b, b == 1, sum(b), as.character(b),
                                    as.data.frame(b), as.numeric(b), c(b), format(b), print(b), rep(b, 2), unique(b),
                                    units(b), kalo("2024-01-01") + b)),
    kalo_tinterval = list(b = structure(1:2, end = 1L, kind = "date", class = "kalo_tinterval"),
                          calls = alist(b[1], b[[1]], b[1] <- b, b[[1]] <- b, b == b, range(b), as.character(b),
                                        as.data.frame(b), as.list(b), c(b), duplicated(b), format(b), is.na(b),
                                        print(b), rep(b, 2), str(b), unique(b), tint_start(b), tint_end(b),
                                        tint_match(kalo("2024-01-01"), b)))
  )
  for (cl in calls) {
    b <- cl$b
    for (e in cl$calls) {
      err <- tryCatch(capture.output(eval(e)), error = identity)
      expect_s3_class(err, "error")
      expect_match(conditionMessage(err), "not a valid kalo", info = deparse(e))
    }
  }
})

test_that("classing a result in place never changes a value referenced elsewhere", {
  as_index <- kalo:::as_index
  like <- kalo:::like
  kc_index <- kalo:::kc_index
  d <- kalo(c(a = "2024-07-15", b = "2024-07-16"))
  t <- kalo(c(a = "2024-07-15 10:00"), tz = "Europe/Berlin")
  v <- c(a = 19919L, b = 19920L)
  w <- c(a = 1721030400)
  keep_v <- v
  keep_w <- w
  lst <- list(v, w)
  keep_lst <- lst
  # A variable, a list element, and a routine that hands back its own
  # argument (a floor to blocks of one): each result is classed, the
  # source keeps its bare storage.
  got <- list(
    as_index(v, "date"), as_index(lst[[1]], "date"), like(v, d), like(lst[[1]], d),
    like(K("floor_d", v, 1L), d), as_index(K("floor_d", v, 1L), "date"),
    kc_index("date", "floor_d", v, 1L), as_index(w, "datetime", "Europe/Berlin"), like(w, t),
    like(lst[[2]], t), kc_index("datetime", "validate_t", w, tz = "Europe/Berlin")
  )
  want <- list(d, d, d, d, d, d, d, t, t, t, t)
  expect_identical(got, want)
  expect_identical(v, keep_v)
  expect_identical(w, keep_w)
  expect_identical(lst, keep_lst)
  # Other attributes are replaced whether the value is fresh or shared.
  odd <- structure(c(a = 19919L, b = 19920L), class = "foo", extra = 1)
  keep_odd <- odd
  expect_identical(as_index(odd, "date"), d)
  expect_identical(like(odd, d), d)
  expect_identical(as_index(structure(c(a = 19919L, b = 19920L), class = "foo", extra = 1), "date"), d)
  expect_identical(odd, keep_odd)
})

test_that("a malformed object is an error of the function the user called, passed down to the check", {
  b <- structure(c(1, 2), class = c("kalo_date", "kalo", "Date"))
  dt <- structure(1, tzone = c("a", "b"), class = c("kalo_datetime", "kalo", "POSIXct", "POSIXt"))
  td <- structure(c(1L, 2L), unit = "fortnight", class = "kalo_tdiff")
  iv <- structure(1:2, end = 1L, kind = "date", class = "kalo_tinterval")
  d <- kalo("2024-07-15")
  # Exported functions: their own call, as the user wrote it.
  exact <- list(quote(year_of(b)), quote(floor_to(b, "month")), quote(kalo(b, "month")), quote(kalo(b)),
                quote(is_bizday(b)), quote(bizdays_between(d, b)), quote(add_bizdays(dt, 1)),
                quote(ord_match(d, b)), quote(tint_start(iv)), quote(tint_match(d, iv)), quote(resolution(dt)))
  for (cl in exact) {
    err <- tryCatch(eval(cl), error = identity)
    expect_s3_class(err, "kalo_error_invalid")
    expect_identical(conditionCall(err), cl, info = deparse(cl))
  }
  # Methods: the method R dispatched to, never a helper behind it.
  methods <- list(list(quote(b[1]), "[.kalo"), list(quote(b[1] <- "2024-01-01"), "[<-.kalo"),
                  list(quote(print(b)), "print.kalo"), list(quote(b + tdiff(1, "day")), "Ops.kalo"),
                  list(quote(b + 1), "Ops.kalo"), list(quote(tdiff(1, "day") + b), "Ops.kalo_tdiff"),
                  list(quote(as.list(b)), "as.list.kalo"), list(quote(as.POSIXlt(b)), "as.POSIXlt.kalo"),
                  list(quote(as.character(b)), "as.character.kalo"), list(quote(c(d, b)), "c.kalo"),
                  list(quote(median(b)), "median.kalo"), list(quote(td[1] <- NA), "[<-.kalo_tdiff"),
                  list(quote(td + td), "Ops.kalo_tdiff"), list(quote(as.character(td)), "as.character.kalo_tdiff"),
                  list(quote(iv == iv), "Ops.kalo_tinterval"), list(quote(rep(iv, 2)), "rep.kalo_tinterval"),
                  list(quote(unique(iv)), "unique.kalo_tinterval"), list(quote(c(iv, iv)), "c.kalo_tinterval"),
                  list(quote(zone_of(dt) <- "UTC"), "zone_of<-"))
  for (m in methods) {
    err <- tryCatch(eval(m[[1]]), error = identity)
    expect_s3_class(err, "kalo_error_invalid")
    expect_identical(as.character(conditionCall(err)[[1L]]), m[[2]], info = deparse(m[[1]]))
  }
  # Warnings of a reading name the user's call too: kalo() of a difftime, and
  # of a data frame the call its errors name.
  h <- as.difftime(c(1, 25), units = "hours")
  expect_identical(conditionCall(tryCatch(kalo(h), warning = identity)), quote(kalo(h)))
  f <- data.frame(t = h)
  w <- tryCatch(kalo(f, kinds = list(t = "time")), warning = identity)
  e <- tryCatch(kalo(f, kinds = list(u = "time")), error = identity)
  expect_identical(conditionCall(w)[[1L]], conditionCall(e)[[1L]])
})
