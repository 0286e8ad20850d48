# Base R generics on time indices mean what they mean for Date and POSIXt;
# base R itself is the oracle.

set.seed(19)
rand_dates <- function(n) new_kalo(sample(-25000:40000, n, replace = TRUE), "date")

test_that("trunc() and round() agree with base R on dates and date-times", {
  d <- rand_dates(300)
  bd <- as.Date(d)
  for (u in c("secs", "mins", "hours", "days", "months", "years")) {
    expect_identical(as.Date(trunc(d, u)), trunc(bd, u), info = u)
    expect_identical(as.Date(round(d, u)), as.Date(round(as.POSIXlt(bd), u)), info = u)
  }
  zones <- c("UTC", "Europe/Berlin", if (full_tier()) c("America/New_York", "Asia/Kolkata", "Australia/Lord_Howe"))
  for (tz in zones) {
    # Base R rounds to months and years through POSIXlt fields that keep the
    # daylight-saving flag of the lower bound, an hour off where the offset of
    # the upper bound differs in older years: the oracle is used from 1980 on.
    t <- kalo(round(runif(if (full_tier()) 2000 else 60, 3.2e8, 4e9), 2), "datetime", tz = tz)
    bt <- as.POSIXct(t)
    for (u in c("secs", "mins", "hours", "days", "months", "years")) {
      expect_equal(as.numeric(trunc(t, u)), as.numeric(as.POSIXct(trunc(bt, u))), info = paste(tz, u))
      # Base R rounds up to months and years through POSIXlt fields that keep
      # the daylight-saving flag of the lower bound: an hour off where the
      # upper bound has the other offset. It is the oracle only where no
      # such change lies between them.
      if (!u %in% c("months", "years") || tz %in% c("UTC", "Asia/Kolkata"))
        expect_equal(as.numeric(round(t, u)), as.numeric(as.POSIXct(round(bt, u))), info = paste(tz, u))
      expect_identical(round(t, units = u), round(t, u))
    }
    expect_equal(as.numeric(trunc(t)), as.numeric(as.POSIXct(trunc(bt))))
    expect_equal(as.numeric(round(t)), as.numeric(as.POSIXct(round(bt))))
  }
})

test_that("trunc() and round() work on every kind that carries the unit, and keep kind, zone and names", {
  t <- kalo(c(a = "2024-07-15 13:30:45.75"), tz = "Europe/Berlin")
  tbl <- list(
    list(trunc(t, "hours"), kalo(c(a = "2024-07-15 13:00"), tz = "Europe/Berlin")),
    list(round(t, "hours"), kalo(c(a = "2024-07-15 14:00"), tz = "Europe/Berlin")),
    list(trunc(t), kalo(c(a = "2024-07-15 13:30:45"), tz = "Europe/Berlin")),
    list(round(t), kalo(c(a = "2024-07-15 13:30:46"), tz = "Europe/Berlin")),
    list(trunc(kalo("2024-07-15"), "month"), kalo("2024-07-01")),
    list(trunc(kalo("2024-07-15"), "quarter"), kalo("2024-07-01")),
    list(round(kalo("2024-08-20"), "quarter"), kalo("2024-10-01")),
    list(round(kalo("2024-08-15"), "quarter"), kalo("2024-07-01")),
    list(trunc(kalo("2024-07-15"), "hours"), kalo("2024-07-15")),
    list(round(kalo("2024-07"), "year"), kalo("2025-01")),
    list(round(kalo("2024-06"), "year"), kalo("2024-01")),
    list(trunc(kalo("2024-07"), "days"), kalo("2024-07")),
    list(round(kalo("2024Q3"), "years"), kalo("2025Q1")),
    list(round(kalo("13:29:59.5"), "mins"), kalo("13:30")),
    list(trunc(kalo(c("13:29:59.5", NA)), "hours"), kalo(c("13:00", NA))),
    list(round(kalo("2024-W30"), "year"), kalo("2025-W01")),
    list(trunc(kalo("2024-07-15 13:30", tz = "UTC"), "2 weeks"), kalo("2024-07-15 00:00", tz = "UTC")),
    list(trunc(kalo("2024Q3"), "month"), kalo("2024Q3"))
  )
  for (i in seq_along(tbl)) expect_identical(tbl[[i]][[1]], tbl[[i]][[2]], info = i)
  expect_error(trunc(kalo("2024Q3"), "week"), "quarter")
  expect_error(round(kalo("2024-W30"), "month"), "week")
  expect_error(trunc(t, "fortnight"), "`units` must be a unit")
  expect_error(round(t, 2), "takes a unit such as \"hours\".*not 2 digits")
  expect_identical(round(t, 0), round(t))
})

test_that("weekdays(), months(), quarters() and julian() give base R's results", {
  d <- c(rand_dates(400), kalo(NA, "date"))
  bd <- as.Date(d)
  t <- kalo(round(runif(200, -2e9, 4e9)), "datetime", tz = "America/New_York")
  bt <- as.POSIXct(t)
  for (a in c(FALSE, TRUE)) {
    expect_identical(unname(weekdays(d, a)), weekdays(bd, a))
    expect_identical(unname(months(d, a)), months(bd, a))
    expect_identical(unname(weekdays(t, a)), weekdays(bt, a))
    expect_identical(unname(months(t, a)), months(bt, a))
  }
  # NA stays NA (base R writes "QNA").
  expect_identical(quarters(d)[!is.na(d)], quarters(bd)[!is.na(d)])
  expect_identical(quarters(d)[is.na(d)], NA_character_)
  expect_identical(quarters(t), quarters(bt))
  expect_identical(quarters(kalo(c("2024-02", "2024-11"))), c("Q1", "Q4"))
  expect_identical(quarters(kalo("2024Q3")[0]), character())
  expect_identical(months(kalo("2024-02"), TRUE), months(as.Date("2024-02-01"), TRUE))
  expect_identical(julian(d), julian(bd))
  expect_identical(julian(d, origin = as.Date("2000-01-01")), julian(bd, origin = as.Date("2000-01-01")))
  expect_identical(julian(t), julian(bt))
  expect_identical(julian(t, units = "hours"), julian(bt, units = "hours"))
  expect_identical(weekdays(kalo(c(a = "2024-07-15"))), c(a = weekdays(as.Date("2024-07-15"))))
  expect_error(weekdays(kalo("2024-07")), "must be a kalo date or datetime vector, not a kalo month")
  expect_error(months(kalo("2024Q1")), "not a kalo quarter")
  expect_error(julian(kalo("2024")), "not a kalo year")
  expect_error(weekdays(kalo("2024-07-15"), abbreviate = NA), "`abbreviate` must be TRUE or FALSE")
})

test_that("cut() by unit texts and by cut points gives the factor cut.Date gives", {
  d <- new_kalo(sample(10000:12000, 100), "date")
  bd <- as.Date(d)
  for (b in c("day", "week", "month", "quarter", "year")) {
    expect_identical(cut(d, b), cut(bd, b), info = b)
  }
  x <- kalo(c("2024-01-15", "2024-04-02", NA, "2024-02-10"))
  f <- cut(x, "month")
  expect_identical(levels(f), c("2024-01-01", "2024-02-01", "2024-03-01", "2024-04-01"))
  expect_identical(as.integer(f), c(1L, 4L, NA, 2L))
  br <- kalo(c("2024-01-01", "2024-02-01", "2024-03-01"))
  expect_identical(cut(x, br), cut(as.Date(x), as.Date(br)))
  expect_identical(cut(x, c("2024-01-01", "2024-03-01")), cut(as.Date(x), as.Date(c("2024-01-01", "2024-03-01"))))
  expect_identical(cut(x, "month", labels = FALSE), c(1L, 4L, NA, 2L))
  expect_identical(levels(cut(x, "quarter", labels = c("first", "second"))), c("first", "second"))
  # Date-times, in their zone; blocks of several units follow floor_to().
  t <- kalo(c("2024-03-31 00:30", "2024-03-31 05:10", "2024-03-31 03:59"), tz = "Europe/Berlin")
  expect_identical(levels(cut(t, "2 hours")),
                   format(kalo(c("2024-03-31 00:00", "2024-03-31 03:00", "2024-03-31 04:00"), tz = "Europe/Berlin")))
  expect_identical(as.integer(cut(t, "2 hours")), c(1L, 3L, 2L))
  expect_identical(levels(cut(kalo(c("2024-01", "2024-07")), "quarter")), c("2024-01", "2024-04", "2024-07"))
  expect_identical(cut(kalo(NA, "date"), "month"), factor(NA, levels = character()))
  # Later arguments go to floor_to().
  expect_identical(cut(x, "month", n = 2), cut(x, "2 months"))
  expect_error(cut(x, 3), "`breaks` must be a unit text")
  expect_error(cut(x, "0 months"), "`breaks` must be a unit .* got \"0 months\"")
  expect_identical(cut(x[0], "month"), factor(character()))
  expect_error(cut(x, kalo("2024-01")), "Can't combine a kalo date with a kalo month")
  expect_error(cut(x, "month", labels = "a"), "one label per block \\(4\\)")
})

test_that("summary() shows the mean and base R's quartiles", {
  for (i in 1:20) {
    d <- c(rand_dates(sample(1:30, 1)), if (i %% 2) kalo(NA, "date"))
    s <- summary(d)
    b <- summary(as.Date(d))
    expect_identical(as.vector(s[1:6]), format(structure(as.numeric(b), class = "Date")))
    expect_identical(names(s)[1:6], names(b))
    if (i %% 2) expect_identical(s[["NA's"]], "1")
  }
  t <- kalo(c(0, 10, 20, 90.5), "datetime", tz = "UTC")
  expect_identical(as.vector(summary(t)), format(kalo(c(0, 7.5, 15, 30.125, 37.625, 90.5), "datetime", tz = "UTC")))
  h <- kalo(c("10:00", "11:00", "13:00"))
  expect_identical(summary(h)[["Mean"]], "11:20")
  m <- summary(kalo(c("2024-01", "2024-03", "2024-12")))
  expect_identical(names(m), c("Min.", "1st Qu.", "Median", "3rd Qu.", "Max."))
  expect_identical(m[["Median"]], "2024-03")
})

test_that("is.numeric() is FALSE for every kind, tdiffs and intervals, as for Date and POSIXct", {
  vals <- list(kalo("2024"), kalo("2024Q3"), kalo("2024-07"), kalo("2024-W29"), kalo("2024-07-15"),
               kalo("2024-07-15 13:05", tz = "UTC"), kalo("13:05"), tdiff(3, "day"), tdiff(3, "sec"),
               tinterval(kalo("2024-01"), kalo("2024-03")))
  expect_identical(vapply(vals, is.numeric, NA), rep(FALSE, length(vals)))
  expect_identical(c(is.numeric(as.Date("2024-07-15")), is.numeric(as.POSIXct("2024-07-15", tz = "UTC"))),
                   c(FALSE, FALSE))
  # the raw values stay numbers, and plots and summaries still take the indices
  expect_true(all(vapply(vals[1:7], function(v) is.numeric(as.numeric(v)), NA)))
  expect_identical(range(kalo(c("2024-07", "2024-01"))), kalo(c("2024-01", "2024-07")))
})

test_that("the Math group says what to use instead", {
  d <- kalo("2024-07-15")
  tbl <- list(c("sqrt", "as.numeric"), c("abs", "diff"), c("floor", "floor_to"), c("ceiling", "ceiling_to"),
              c("cumsum", "diff"), c("log", "as.numeric"), c("exp", "as.numeric"))
  for (t in tbl) {
    expect_error(get(t[[1]])(d), sprintf("`%s\\(\\)` is not defined for a kalo date.*\nUse `%s", t[[1]], t[[2]]),
                 info = t[[1]])
  }
  expect_error(sqrt(kalo("13:00")), "kalo time")
  expect_identical(abs(tdiff(c(-3, 2), "day")), tdiff(c(3, 2), "day"))
  expect_identical(sign(tdiff(c(-3, 0), "sec")), c(-1, 0))
  expect_error(sqrt(tdiff(4, "day")), "`sqrt\\(\\)` is not defined for a time difference.*units = \"days\"")
})

# Calls kalo's operator method as R >= 4.3 does when a base date class is on
# one side (R 4.2 does the arithmetic itself before kalo is asked).
kalo_op <- function(op, e1, e2) {
  f <- getFromNamespace("Ops.kalo", "kalo")
  environment(f) <- list2env(list(.Generic = op), parent = asNamespace("kalo"))
  f(e1, e2)
}

test_that("Date, POSIXct and difftime on either side of kalo operators are read as kalo values", {
  d <- kalo("2024-07-15")
  t <- kalo("2024-07-15 13:05:09", tz = "UTC")
  expect_identical(kalo_op("-", as.Date("2024-07-20"), d), tdiff(5, "day"))
  expect_identical(kalo_op("-", d, as.Date("2024-07-01")), tdiff(14, "day"))
  expect_identical(kalo_op("<", t, as.Date("2026-01-01")), TRUE)
  expect_identical(kalo_op("==", as.Date("2024-07-15"), d), TRUE)
  expect_identical(kalo_op("-", t, as.POSIXct("2024-07-15 13:00:00", tz = "UTC")), tdiff(309, "sec"))
  expect_identical(kalo_op(">", as.POSIXct("2024-07-15 14:00:00", tz = "Europe/Berlin"), t), FALSE)
  expect_identical(kalo_op("+", d, as.difftime(3, units = "days")), kalo("2024-07-18"))
  expect_identical(kalo_op("+", as.difftime(2, units = "hours"), t), kalo("2024-07-15 15:05:09", tz = "UTC"))
  expect_identical(kalo_op("-", t, as.difftime(9, units = "secs")), kalo("2024-07-15 13:05:00", tz = "UTC"))
  expect_identical(kalo_op("==", tdiff(3, "day"), as.difftime(3, units = "days")), TRUE)
  expect_error(kalo_op("-", t, as.Date("2024-07-01")), "Can't subtract a kalo date from a kalo datetime")
  expect_error(kalo_op("+", d, as.difftime(2, units = "hours")), "A kalo date can't be shifted by seconds")
  expect_error(kalo_op("<", kalo("13:00"), as.Date("2024-07-01")), "must be a time")
  chooser <- getFromNamespace("chooseOpsMethod_kalo", "kalo")
  for (y in list(as.Date("2024-01-01"), Sys.time(), as.POSIXlt(Sys.time()), as.difftime(1, units = "days")))
    expect_true(chooser(d, y, NULL, NULL, NULL, FALSE))
  expect_false(chooser(d, factor("a"), NULL, NULL, NULL, FALSE))
  # Registered only where base R has the generic.
  registered <- !is.null(utils::getS3method("chooseOpsMethod", "kalo", optional = TRUE))
  expect_identical(registered, exists("chooseOpsMethod", envir = baseenv(), inherits = FALSE))
})

test_that("on R 4.3 and later the operators handle base date classes themselves", {
  skip_if(getRversion() < "4.3.0", "chooseOpsMethod() arrived in R 4.3")
  d <- kalo("2024-07-15")
  expect_identical(as.Date("2024-07-20") - d, tdiff(5, "day"))
  expect_identical(d - as.Date("2024-07-01"), tdiff(14, "day"))
  expect_true(kalo("2024-07-15 13:05:09", tz = "UTC") < as.Date("2026-01-01"))
  expect_identical(d + as.difftime(3, units = "days"), kalo("2024-07-18"))
})
