# Time differences, shifts, differences of indices and sequences.

test_that("a unit's count meets one check, given as a text or as a tdiff", {
  # Each argument with the counts it takes: blocks and units positive, steps
  # of sequences and of is_regular() non-zero, tolerances non-negative.
  ds <- kalo(c("2024-01-15", "2024-02-20", "2024-03-03"))
  utc <- kalo("2024-01-01 10:00", tz = "UTC")
  uses <- list(
    positive = list(function(u) floor_to(ds, u), function(u) ceiling_to(utc, u),
                    function(u) ord_periods(ds, u), function(u) ord_aggregate(1:3, ds, u),
                    function(u) cut(ds, u), function(u) ord_gaps(ds, u), function(u) tdiff(1, u)),
    nonzero = list(function(u) seq(ds[1], by = u, length.out = 2), function(u) is_regular(ds, u)),
    nonnegative = list(function(u) ord_match(ds, ds, roll = "backward", tolerance = u)))
  counts <- list(list(tdiff(-1, "month"), "-1 month"), list(tdiff(0, "month"), "0 months"),
                 list(tdiff(0, "sec"), "0 sec"), list(tdiff(-2, "day"), "-2 days"),
                 list(tdiff(NA, "day"), NULL))
  refused <- function(f, u) tryCatch({ f(u); FALSE }, error = function(e) grepl("count", conditionMessage(e)))
  sgn <- function(u) { n <- as.numeric(u); if (is.na(n)) NA else sign(n) }
  for (kind in names(uses)) for (f in uses[[kind]]) for (cs in counts) {
    s <- sgn(cs[[1L]])
    want <- is.na(s) || switch(kind, positive = s <= 0, nonzero = s == 0, nonnegative = s < 0)
    for (u in cs[!vapply(cs, is.null, NA)]) {
      expect_identical(refused(f, u), want, info = paste(kind, deparse(body(f)), format(u)))
    }
  }
  expect_error(floor_to(ds, tdiff(-1, "month")), "positive count.*got the time difference -1m")
  expect_error(floor_to(utc, tdiff(0, "sec")), "positive count.*got the time difference 0s")
  expect_error(floor_to(ds, "-1 month"), "positive count.*got \"-1 month\"")
  expect_error(ord_match(ds, ds, roll = "backward", tolerance = tdiff(-1, "day")), "`tolerance`.*non-negative count")
  expect_identical(seq(ds[1], by = "-1 day", length.out = 2), seq(ds[1], by = tdiff(-1, "day"), length.out = 2))
  expect_identical(ord_match(ds, ds, roll = "backward", tolerance = "0 days"), 1:3)
})

test_that("unit texts: printed forms read back, and a bare m is refused where minutes exist", {
  ru <- function(u, kind = NULL) {
    r <- tryCatch(kalo:::read_unit(u, kind = kind), error = function(e) "error")
    if (is.list(r)) paste(r$letter, r$n) else r
  }
  # every single-letter unit, alone and with a count, on kinds with and
  # without minutes: only "m" names two units
  letters1 <- c("y", "q", "m", "w", "d", "h", "s")
  texts <- c(letters1, paste0("2", letters1), paste("2", letters1))
  one <- c("y 1", "q 1", "m 1", "w 1", "d 1", "t 3600", "t 1")
  two <- c("y 2", "q 2", "m 2", "w 2", "d 2", "t 7200", "t 2")
  want_date <- c(one, two, two)
  for (k in c("date", "month", "year")) {
    expect_identical(vapply(texts, ru, "", kind = k, USE.NAMES = FALSE), want_date, info = k)
  }
  expect_identical(vapply(texts, ru, "", USE.NAMES = FALSE), want_date)
  for (k in c("datetime", "time")) {
    w <- want_date
    w[texts %in% c("m", "2m", "2 m")] <- "error"
    expect_identical(vapply(texts, ru, "", kind = k, USE.NAMES = FALSE), w, info = k)
  }
  # texts in the form kalo prints read back as printed, on every kind
  printed <- c(format(tdiff(c(900, 90, 95400, 4.5, 86400), "sec")), "0h15m", "1d02h30m", "1d02h",
               format(tdiff(3, "week")), format(tdiff(45, "day")), format(tdiff(2, "quarter")))
  want <- c("t 900", "t 90", "t 95400", "t 4.5", "t 86400", "t 900", "t 95400", "t 93600", "w 3", "d 45", "q 2")
  for (k in c("datetime", "time", "date")) {
    expect_identical(vapply(printed, ru, "", kind = k, USE.NAMES = FALSE), want, info = k)
  }
  expect_identical(ru("18m (1.5y)", "date"), "m 18")
  expect_identical(ru("18m (1.5y)", "datetime"), "error")
  expect_identical(ru("3 months", "datetime"), "m 3")
  expect_identical(ru("month", "datetime"), "m 1")
  expect_identical(ru("15 min", "datetime"), "t 900")
  expect_identical(ru("1m30s", "datetime"), "t 90")
  expect_identical(ru("15M", "datetime"), "error")
  # the user-facing calls
  t <- kalo("2024-07-15 13:07:09", tz = "UTC")
  expect_error(floor_to(t, "15m"), "\"15m\" is ambiguous for a kalo date-time.*\"15 min\".*\"15 months\"")
  expect_error(seq(t, by = "15m", length.out = 3), "`by` \"15m\" is ambiguous.*\"15 min\"")
  expect_error(ceiling_to(kalo("13:07"), "m"), "time of day.*write \"min\" for minutes\\.")
  expect_error(is_regular(t + c(0, 900), "15 m"), "`step` \"15 m\" is ambiguous")
  expect_identical(floor_to(t, "0h15m"), floor_to(t, "15 min"))
  expect_identical(seq(t, by = "0h15m", length.out = 3), seq(t, by = "15 min", length.out = 3))
  expect_identical(floor_to(t, "2h30m"), floor_to(t, "sec", 9000))
  expect_identical(seq(t, by = "1d02h30m", length.out = 2), t + c(0, 95400))
  expect_identical(floor_to(kalo("2024-07-15"), "3m"), kalo("2024-07-01"))
  expect_identical(seq(kalo("2024-01-31"), by = "1m", length.out = 2), kalo(c("2024-01-31", "2024-02-29")))
  # "2d" is two calendar days, "2d00h" 48 hours (they part at a clock change)
  b <- kalo("2024-03-30 12:00", tz = "Europe/Berlin")
  expect_identical(format(seq(b, by = "2d", length.out = 2)), c("2024-03-30 12:00+0100", "2024-04-01 12:00+0200"))
  expect_identical(format(seq(b, by = "2d00h", length.out = 2)), c("2024-03-30 12:00+0100", "2024-04-01 13:00+0200"))
})

test_that("tdiff operators: compare, add within a unit, multiply by whole numbers", {
  a <- tdiff(c(1, 5), "month")
  expect_identical(a + tdiff(2, "month"), tdiff(c(3, 7), "month"))
  expect_identical(-a, tdiff(c(-1, -5), "month"))
  expect_identical(a * 3, tdiff(c(3, 15), "month"))
  expect_identical(2L * a, tdiff(c(2, 10), "month"))
  expect_identical(tdiff(90, "sec") * 2.5, tdiff(225, "sec"))
  expect_identical(a > tdiff(2, "month"), c(FALSE, TRUE))
  expect_identical(a == 5, c(FALSE, TRUE))
  expect_error(a * 1.5, "whole numbers")
  expect_error(a + tdiff(1, "day"), "Can't combine differences in months with differences in days")
  expect_error(a / 2, "`/` is not defined")
})

test_that("indices move by whole numbers of their own unit and by calendar units", {
  d <- kalo(c(a = "2024-01-31", b = "2023-12-31", c = NA))
  cases <- list(
    list(d + 1, kalo(c(a = "2024-02-01", b = "2024-01-01", c = NA))),
    list(d - 31, kalo(c(a = "2023-12-31", b = "2023-11-30", c = NA))),
    list(d + tdiff(1, "month"), kalo(c(a = "2024-02-29", b = "2024-01-31", c = NA))),
    list(tdiff(1, "month") + d, kalo(c(a = "2024-02-29", b = "2024-01-31", c = NA))),
    list(d - tdiff(1, "quarter"), kalo(c(a = "2023-10-31", b = "2023-09-30", c = NA))),
    list(d + tdiff(1, "year"), kalo(c(a = "2025-01-31", b = "2024-12-31", c = NA))),
    list(d + tdiff(2, "week"), kalo(c(a = "2024-02-14", b = "2024-01-14", c = NA))),
    list(kalo("2024-02-29") + tdiff(1, "year"), kalo("2025-02-28")),
    list(kalo("2024Q4") + tdiff(1, "year"), kalo("2025Q4")),
    list(kalo("2024Q4") + 1, kalo("2025Q1")),
    list(kalo("2024-11") + tdiff(1, "quarter"), kalo("2025-02")),
    list(from_yw(2020, 53) + tdiff(1, "year"), from_yw(2021, 52)),
    list(kalo("2024-W10") + 3, kalo("2024-W13")),
    list(kalo("9999-12-31") + 1, new_kalo(NA, "date")),
    list(kalo("23:00") + tdiff(30, "min"), kalo("23:30")),
    list(kalo("23:00") + tdiff(2, "hour"), new_kalo(NA, "time"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
  expect_silent(d + tdiff(1, "month"))
  expect_silent(tdiff(1, "month") + d)
  expect_error(d + tdiff(1, "hour"), "A kalo date can't be shifted by seconds: a second is finer than a date")
  expect_error(kalo("2024-07") + tdiff(3, "day"), "a day is finer than a month")
  expect_error(kalo("2024-W10") + tdiff(1, "month"), "a month does not hold whole weeks")
  expect_error(d + 1.5, "whole numbers")
  expect_error(d * 2, "`\\*` is not defined")
  expect_error(-d, "Unary `-` is not defined")
})

test_that("date shifts by months agree with lubridate's %m+%", {
  skip_if_not(has_pkg("lubridate"))
  set.seed(13)
  d <- sample(-200000:200000, 2000)
  m <- sample(-1200:1200, 2000, TRUE)
  got <- as.Date(new_kalo(d, "date") + tdiff(m, "month"))
  want <- lubridate::`%m+%`(as.Date(d, origin = "1970-01-01"), months(m))
  expect_identical(as.integer(got), as.integer(want))
})

test_that("date-times move by seconds exactly and by calendar units on their local time", {
  tz <- "Europe/Berlin"
  t <- kalo(c("2024-03-30 02:30", "2024-10-26 02:30", "2024-01-31 12:00"), tz = tz)
  got <- t + tdiff(1, "day")
  expect_identical(format(got), c("2024-03-31 03:30+0200", "2024-10-27 02:30+0200", "2024-02-01 12:00+0100"))
  expect_identical(format(t[3] + tdiff(1, "month")), "2024-02-29 12:00+0100")
  expect_identical(as.numeric(t + tdiff(1, "hour")) - as.numeric(t), rep(3600, 3))
  expect_identical(attr(t + 60, "tzone"), tz)
  skip_if_not(has_pkg("lubridate"))
  set.seed(4)
  u <- kalo(as.POSIXct(runif(500, 0, 2e9), origin = "1970-01-01", tz = "America/New_York"))
  u <- floor_to(u, "sec")
  m <- sample(-100:100, 500, TRUE)
  want <- lubridate::`%m+%`(as.POSIXct(u), months(m))
  got <- u + tdiff(m, "month")
  ok <- !is.na(want)
  expect_identical(as.numeric(got)[ok], as.numeric(want)[ok])
})

test_that("x - y of one kind is a tdiff in x's unit; diff gives tdiffs", {
  cases <- list(
    list(kalo("2024-03-01") - kalo("2024-02-01"), tdiff(29, "day")),
    list(kalo("2024Q3") - kalo("2023Q1"), tdiff(6, "quarter")),
    list(kalo("2024-07") - kalo("2024-01"), tdiff(6, "month")),
    list(kalo("13:05") - kalo("12:00"), tdiff(3900, "sec")),
    list(diff(kalo(c("2024-01-01", "2024-01-08", "2024-02-01"))), tdiff(c(7, 24), "day")),
    list(diff(kalo(c("2024-01-01 00:00", "2024-01-01 00:15"), tz = "UTC")), tdiff(900, "sec"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
  expect_error(kalo("2024-03-01") - kalo("2024-02"), "Can't subtract a kalo month from a kalo date")
})

test_that("seq() counts every step from the start", {
  cases <- list(
    list(seq(kalo("2024-01-31"), by = tdiff(1, "month"), length.out = 4),
         kalo(c("2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"))),
    list(seq(kalo("2024-01-31"), kalo("2024-05-01"), by = "month"),
         kalo(c("2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"))),
    list(seq(kalo("2024-01-01"), kalo("2024-03-01"), by = "2 weeks"),
         kalo(c("2024-01-01", "2024-01-15", "2024-01-29", "2024-02-12", "2024-02-26"))),
    list(seq(kalo("2024Q1"), kalo("2025Q4"), by = 2), kalo(c("2024Q1", "2024Q3", "2025Q1", "2025Q3"))),
    list(seq(kalo("2024-03"), kalo("2024-01"), by = -1), kalo(c("2024-03", "2024-02", "2024-01"))),
    list(seq(kalo("2024-01-01"), kalo("2024-01-05")), kalo(sprintf("2024-01-0%d", 1:5))),
    list(seq(kalo("2024-01-01"), kalo("2024-01-09"), length.out = 3), kalo(c("2024-01-01", "2024-01-05", "2024-01-09"))),
    list(seq(kalo("2024-07-15 00:00", tz = "UTC"), by = "15 min", length.out = 3),
         kalo(c("2024-07-15 00:00", "2024-07-15 00:15", "2024-07-15 00:30"), tz = "UTC")),
    list(seq(kalo("2024"), by = tdiff(1, "year"), length.out = 0), kalo(character(), "year"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
  expect_error(seq(kalo(c("2024-01-01", "2024-01-02")), by = 1, length.out = 2), "single non-missing")
  expect_error(seq(kalo("2024-01-01"), by = 0, length.out = 2), "non-zero")
  expect_error(seq(kalo("2024-01-01"), by = 1), "Give `to` or `length.out`")
  expect_error(seq(kalo("2024-01"), by = "day", length.out = 2), "finer than a month")
})

test_that("seq() by months agrees with seq.Date where no day is clamped", {
  set.seed(2)
  for (s in sample(-1000:20000, 5)) {
    from <- floor_to(new_kalo(s, "date"), "month")
    got <- seq(from, by = tdiff(3, "month"), length.out = 40)
    expect_identical(as.Date(got), seq(as.Date(from), by = "3 months", length.out = 40))
  }
})

test_that("seq() of every integer kind is its start shifted k steps", {
  set.seed(3)
  lim <- function(kind) as.integer(kalo_limits(kind))
  units <- list(year = "year", quarter = c("year", "quarter"), month = c("year", "quarter", "month"),
                week = c("week", "year"), date = c("year", "quarter", "month", "week", "day"))
  for (kind in names(units)) {
    l <- lim(kind)
    for (i in 1:12) {
      from <- new_kalo(sample(c(l[1], l[2], sample(l[1]:l[2], 3)), 1), kind)
      unit <- sample(units[[kind]], 1)
      by <- sample(c(-7:-1, 1:7, 40), 1)
      n <- sample(c(0:3, 50), 1)
      want <- from + tdiff(by * seq_len(n) - by, unit)
      expect_identical(seq(from, by = tdiff(by, unit), length.out = n), want, info = paste(kind, unit, by))
      to <- want[n]
      if (n > 0 && !is.na(to)) {
        expect_identical(seq(from, to, by = tdiff(by, unit)), want, info = paste(kind, unit, by, "to"))
      }
    }
  }
})

test_that("arithmetic survives gctorture", {
  skip_unless_full()
  d <- kalo(c("2024-01-31", NA))
  r <- under_gctorture(list(d + tdiff(1, "month"), seq(d[1], by = "month", length.out = 3), d - d))
  expect_identical(r[[1]], kalo(c("2024-02-29", NA)))
  expect_length(r[[2]], 3L)
})

test_that("calendar shifts of date-times keep their offset where the new local time exists twice", {
  late <- kalo("2024-10-27 02:30", tz = "Europe/Berlin", ambiguous = "latest")
  early <- kalo("2024-10-20 02:30", tz = "Europe/Berlin")
  cases <- list(
    list(late + tdiff(0, "day"), "2024-10-27 02:30+0100"),
    list(seq(late, by = "day", length.out = 2), c("2024-10-27 02:30+0100", "2024-10-28 02:30+0100")),
    list(seq(late, kalo("2024-10-29 00:00", tz = "Europe/Berlin"), by = "day"), c("2024-10-27 02:30+0100", "2024-10-28 02:30+0100")),
    list(late + tdiff(0, "month"), "2024-10-27 02:30+0100"),
    list(late - tdiff(7, "day"), "2024-10-20 02:30+0200"),
    list(early + tdiff(1, "week"), "2024-10-27 02:30+0200"),
    list(kalo("2024-11-03 02:30", tz = "Europe/Berlin") - tdiff(1, "week"), "2024-10-27 02:30+0100"),
    list(kalo("2024-03-24 02:30", tz = "Europe/Berlin") + tdiff(1, "week"), "2024-03-31 03:30+0200")
  )
  expect_identical(lapply(cases, function(c) format(c[[1]])), lapply(cases, `[[`, 2L))
  # A zero shift is the identity, on every instant around the transitions.
  x <- new_kalo(as.numeric(as.POSIXct("2024-10-26 20:00", tz = "UTC")) + seq(0, 12 * 3600, by = 450.25),
                "datetime", tz = "Europe/Berlin")
  expect_identical(x + tdiff(0, "day"), x)
  expect_identical(x + tdiff(0, "year"), x)
})

test_that("shifts past the limits of date-times are NA", {
  lim <- kalo_limits("datetime")
  for (tz in c("UTC", "Asia/Manila", "Pacific/Kiritimati")) {
    x <- in_zone(lim, tz)
    r <- c(x - tdiff(1, "day"), x + tdiff(1, "day"), x + tdiff(1, "month"), x - tdiff(1, "year"), x + tdiff(1, "sec"))
    ok <- !is.na(r)
    expect_true(all(r[ok] >= lim[1] & r[ok] <= lim[2]), info = tz)
    expect_true(is.na(r[1]) && is.na(r[4]) && is.na(r[10]), info = tz)
  }
})

# Shifts that land on local times shown twice, from starts with either
# offset: for each backward transition of tz, a time in the repeated span,
# and starts k days (or months) before and after it. The vector forms, one
# start with a vector of steps and seq(), give each element the shift of
# the start alone (the starts shifted by one step each, all at once).
check_repeated_shifts <- function(tz, tr) {
  back <- tr[tr$after < tr$before, ]
  if (!nrow(back)) return(invisible())
  L <- back$at + back$after + floor(runif(nrow(back)) * (back$before - back$after))
  d <- floor(L / 86400)
  h <- new_kalo(L - d * 86400, "time")
  for (unit in c("day", "month")) for (dir in c(-1L, 1L)) for (amb in c("earliest", "latest")) {
    k <- sample(1:3, length(L), replace = TRUE)
    x <- from_local(new_kalo(as.integer(d), "date") + tdiff(dir * k, unit), h, tz, ambiguous = amb)
    ok <- which(!is.na(x))
    single <- vapply(0:3, function(j) as.numeric(x[ok] + tdiff(-dir * j, unit)), numeric(length(ok)))
    single <- matrix(single, nrow = length(ok))
    want <- unlist(lapply(seq_along(ok), function(m) single[m, seq_len(k[ok[m]] + 1L)]))
    vec <- unlist(lapply(ok, function(i) as.numeric(x[i] + tdiff(-dir * (0:k[i]), unit))))
    sq <- unlist(lapply(ok, function(i) as.numeric(seq(x[i], by = tdiff(-dir, unit), length.out = k[i] + 1L))))
    info <- paste(tz, unit, dir, amb)
    expect_identical(vec, want, info = info)
    expect_identical(sq, want, info = info)
  }
}

test_that("shifts by a vector of steps and seq() land on repeated local times as single shifts do (quick)", {
  set.seed(2603)
  x <- kalo("2024-01-27 02:30", tz = "Europe/Berlin")
  expect_identical(format(seq(x, by = "month", length.out = 10)[10]), "2024-10-27 02:30+0100")
  expect_identical(format((x + tdiff(0:9, "month"))[10]), "2024-10-27 02:30+0100")
  z <- kalo("2024-03-24 01:30", tz = "Europe/London")
  y <- rep(z, 218) + tdiff(0:217, "day")
  expect_identical(y, do.call(c, lapply(0:217, function(k) z + tdiff(k, "day"))))
  expect_identical(nrow(ord_gaps(y)), 217L)
  for (tz in c("Europe/Berlin", "Australia/Lord_Howe", "America/Havana")) {
    check_repeated_shifts(tz, lt_transitions(tz, 2015, 2026))
  }
})

test_that("shifts by a vector of steps and seq() land on every repeated local time as single shifts do", {
  skip_unless_full()
  set.seed(2604)
  for (tz in model_zones) check_repeated_shifts(tz, lt_transitions(tz, 1900, 2100))
})
