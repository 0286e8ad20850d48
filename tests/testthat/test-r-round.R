# Rounding to blocks of units.

# An independent model of date-time rounding on base R's POSIXlt, for the
# property tests below.
# Local wall-clock seconds (since 1970-01-01 local) of instants u in zone tz.
wall_of <- function(u, tz) {
  lt <- as.POSIXlt(.POSIXct(u, tz = tz))
  (as.numeric(as.Date(lt)) * 86400 +
     lt$hour * 3600 + lt$min * 60 + floor(lt$sec))
}
# Transitions of tz between instants a and b (scalars): instants, offsets
# before and after, by a scan every 20 minutes and halving on the seconds.
transitions_between <- function(a, b, tz) {
  s <- seq(floor(a), ceiling(b), by = 1200)
  o <- wall_of(s, tz) - s
  k <- which(diff(o) != 0)
  if (!length(k)) return(data.frame(at = numeric(), before = numeric(), after = numeric()))
  lo <- s[k]; hi <- s[k + 1L]; before <- o[k]
  while (any(hi - lo > 1)) {
    mid <- floor((lo + hi) / 2)
    same <- wall_of(mid, tz) - mid == before
    lo[same] <- mid[same]; hi[!same] <- mid[!same]
  }
  data.frame(at = hi, before = before, after = o[k + 1L])
}
# Every boundary instant within two days of x, in the model's own terms: the
# instants that show a grid time, and the ends of gaps that skipped one.
# grid(lo, hi) gives the grid's local times in [lo, hi]; for calendar units
# the boundaries are first instants of days (start_of_day()).
model_round <- function(x, tz, unit, up) {
  n <- unit_secs(unit)
  tr <- transitions_between(x - 3 * 86400, x + 3 * 86400, tz)
  offs <- unique(c(wall_of(floor(x), tz) - floor(x), tr$before, tr$after))
  lx <- wall_of(x, tz)
  if (!is.na(n)) {
    days <- floor(lx / 86400) + (-3:3)
    g <- unlist(lapply(days, function(d) d * 86400 + seq(0, 86400 - 1e-9, by = n)))
    cand <- unlist(lapply(offs, function(o) { u <- g - o; u[wall_of(u, tz) - u == o] }))
    for (i in seq_len(nrow(tr))) {
      if (tr$after[i] > tr$before[i] &&
          any(g >= tr$at[i] + tr$before[i] & g < tr$at[i] + tr$after[i])) cand <- c(cand, tr$at[i])
    }
  } else {
    d0 <- new_kalo(as.integer(floor(lx / 86400) + (-3:3)), "date")
    starts <- unique(as.integer(c(floor_to(d0, unit), ceiling_to(d0, unit))))
    cand <- vapply(starts, function(d) start_of_day(d * 86400, tz), 0)
  }
  if (up) min(cand[cand >= x]) else max(cand[cand <= x])
}
# The first instant from which the local date stays on the day starting at
# local midnight l or later, from the offsets in force within a day of it.
start_of_day <- function(l, tz) {
  probe <- l + (-5:5) * 21600
  offs <- unique(wall_of(probe, tz) - probe)
  u <- sort(unique(vapply(offs, function(o) { u <- l - o; if (isTRUE(wall_of(u, tz) - u == o)) u else NA_real_ }, 0)))
  u <- u[!is.na(u)]
  if (!length(u)) {
    tr <- transitions_between(l - 2 * 86400, l + 2 * 86400, tz)
    return(tr$at[tr$at + tr$before <= l & tr$at + tr$after > l][1])
  }
  if (length(u) == 1L) return(u)
  last <- u[length(u)]
  if (wall_of(last - 1, tz) >= l) u[1] else last
}
unit_secs <- function(unit) c(`15 min` = 900, `7 min` = 420, hour = 3600, `2 hours` = 7200, `7 hours` = 25200,
                              `30 sec` = 30)[unit]

# Transitions of a zone between two years, by a scan every 6 hours.
zone_changes <- function(tz, from, to) {
  a <- as.numeric(as.POSIXct(sprintf("%d-01-01", from), tz = "UTC"))
  b <- as.numeric(as.POSIXct(sprintf("%d-01-01", to), tz = "UTC"))
  s <- seq(a, b, by = 21600)
  o <- wall_of(s, tz) - s
  s[which(diff(o) != 0)] + 10800
}

# Random instants of a zone, most within 3 hours of its transitions, some
# with fractions of seconds, some on whole minutes.
instants_near <- function(tz, from, to, m) {
  ch <- zone_changes(tz, from, to)
  a <- as.numeric(as.POSIXct(sprintf("%d-01-01", from), tz = "UTC"))
  b <- as.numeric(as.POSIXct(sprintf("%d-01-01", to), tz = "UTC"))
  k <- if (length(ch)) m %/% 5 * 4 else 0L
  x <- c(ch[sample.int(length(ch), k, replace = TRUE)] + runif(k, -4, 4) * 3600, runif(m - k, a, b))
  x <- ifelse(runif(m) < 0.5, round(x / 60) * 60, round(x, 3))
  x
}

# Checks floor and ceiling of the date-times x (seconds) in zone tz for each
# unit: order, fixed points, grid fields by POSIXlt, and for the first
# `model` elements exact agreement with the model.
check_rounding <- function(x, tz, units, model = 0L) {
  k <- new_kalo(x, "datetime", tz = tz)
  for (u in units) {
    f <- floor_to(k, u)
    ce <- ceiling_to(k, u)
    info <- paste(tz, u)
    expect_true(all(f <= k & k <= ce), info = info)
    expect_identical(floor_to(f, u), f, info = info)
    expect_identical(ceiling_to(f, u), f, info = info)
    expect_identical(floor_to(ce, u), ce, info = info)
    expect_identical(ceiling_to(ce, u), ce, info = info)
    # Results are on the grid of local times, unless they end a gap.
    n <- unit_secs(u)
    for (r in list(f, ce)) {
      v <- as.numeric(r)
      gap_end <- wall_of(v - 1, tz) - (v - 1) != wall_of(v, tz) - v
      lt <- as.POSIXlt(.POSIXct(v, tz = tz))
      tod <- lt$hour * 3600 + lt$min * 60 + lt$sec
      on <- if (!is.na(n)) tod %% n == 0 else
        tod == 0 & as.Date(lt) == as.Date(floor_to(new_kalo(as.integer(as.Date(lt)), "date"), u))
      expect_true(all(on | gap_end), info = info)
    }
    i <- seq_len(min(model, length(x)))
    mf <- vapply(x[i], model_round, 0, tz = tz, unit = u, up = FALSE)
    mc <- vapply(x[i], model_round, 0, tz = tz, unit = u, up = TRUE)
    expect_identical(as.numeric(f)[i], mf, info = info)
    expect_identical(as.numeric(ce)[i], mc, info = info)
  }
}


test_that("floor_to and ceiling_to keep the kind, for every kind and unit", {
  d <- kalo(c(a = "2024-02-14", b = "2024-07-01", c = "2024-12-31", d = NA))
  cases <- list(
    list(floor_to(d, "quarter"), kalo(c(a = "2024-01-01", b = "2024-07-01", c = "2024-10-01", d = NA))),
    list(ceiling_to(d, "quarter"), kalo(c(a = "2024-04-01", b = "2024-07-01", c = "2025-01-01", d = NA))),
    list(ceiling_to(d, "month"), kalo(c(a = "2024-03-01", b = "2024-07-01", c = "2025-01-01", d = NA))),
    list(floor_to(d, "week"), kalo(c(a = "2024-02-12", b = "2024-07-01", c = "2024-12-30", d = NA))),
    list(floor_to(d, "day", 15), kalo(c(a = "2024-02-01", b = "2024-07-01", c = "2024-12-16", d = NA))),
    list(floor_to(d, "year", 10), kalo(c(a = "2020-01-01", b = "2020-01-01", c = "2020-01-01", d = NA))),
    list(floor_to(kalo("2024Q3"), "year", 10), kalo("2020Q1")),
    list(ceiling_to(kalo("2024Q1"), "year"), kalo("2024Q1")),
    list(ceiling_to(kalo("2024Q2"), "2 quarters"), kalo("2024Q3")),
    list(floor_to(kalo("2024-08"), "quarter"), kalo("2024-07")),
    list(ceiling_to(kalo("2024-08"), "year"), kalo("2025-01")),
    list(floor_to(from_yw(2020, 53), "year"), from_yw(2020, 1)),
    list(ceiling_to(from_yw(2020, 53), "year"), from_yw(2021, 1)),
    list(floor_to(from_yw(2020, 53), "2 weeks"), from_yw(2020, 51)),
    list(floor_to(kalo("13:05:09.25"), "15 min"), kalo("13:00")),
    list(ceiling_to(kalo("23:50"), "hour"), kalo("24:00")),
    list(floor_to(kalo("2024-07-15 13:05:09", tz = "UTC"), tdiff(1, "hour")), kalo("2024-07-15 13:00", tz = "UTC")),
    list(ceiling_to(kalo("2024-07-15 00:00", tz = "UTC"), "day"), kalo("2024-07-15 00:00", tz = "UTC")),
    list(ceiling_to(kalo("2024-07-15 00:00:01", tz = "UTC"), "day"), kalo("2024-07-16 00:00", tz = "UTC"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
})

test_that("date-times round on their local time, also around daylight-saving changes", {
  tz <- "Europe/Berlin"
  t <- kalo(c("2024-07-15 13:05:09+0200", "2024-10-27 02:40:00+0100", "2024-10-27 02:40:00+0200",
              "2024-03-31 03:30+0200"), tz = tz)
  expect_identical(format(floor_to(t, "15 min")),
                   c("2024-07-15 13:00+0200", "2024-10-27 02:30+0100", "2024-10-27 02:30+0200", "2024-03-31 03:30+0200"))
  expect_identical(format(floor_to(t, "day")),
                   c("2024-07-15 00:00+0200", "2024-10-27 00:00+0200", "2024-10-27 00:00+0200", "2024-03-31 00:00+0100"))
  expect_identical(format(ceiling_to(t, "hour")),
                   c("2024-07-15 14:00+0200", "2024-10-27 03:00+0100", "2024-10-27 02:00+0100", "2024-03-31 04:00+0200"))
  expect_identical(format(floor_to(t[4], "6 hours")), "2024-03-31 00:00+0100")
})

test_that("date-time rounding holds at the edges of daylight-saving changes", {
  cases <- data.frame(stringsAsFactors = FALSE, rbind(
    # x, zone, unit, floor, ceiling
    c("2024-11-03 00:27-0400", "America/New_York", "2 hours", "2024-11-03 00:00-0400", "2024-11-03 02:00-0500"),
    c("2024-11-03 01:10-0500", "America/New_York", "hour", "2024-11-03 01:00-0500", "2024-11-03 02:00-0500"),
    c("2024-11-03 01:10-0400", "America/New_York", "hour", "2024-11-03 01:00-0400", "2024-11-03 01:00-0500"),
    # St. John's 2009: 00:01 became 23:01 of the day before; the day starts at the second midnight.
    c("2009-10-31 23:01-0330", "America/St_Johns", "day", "2009-10-31 00:00-0230", "2009-11-01 00:00-0330"),
    c("2009-11-01 00:00:30-0230", "America/St_Johns", "day", "2009-10-31 00:00-0230", "2009-11-01 00:00-0330"),
    # Santiago 2024-09-08 has no midnight: it starts at 01:00.
    c("2024-09-08 01:00-0300", "America/Santiago", "day", "2024-09-08 01:00-0300", "2024-09-08 01:00-0300"),
    c("2024-09-07 23:00-0400", "America/Santiago", "day", "2024-09-07 00:00-0400", "2024-09-08 01:00-0300"),
    c("2024-03-31 03:00+0200", "Europe/Berlin", "2 hours", "2024-03-31 03:00+0200", "2024-03-31 03:00+0200"),
    c("2024-03-31 01:59+0100", "Europe/Berlin", "2 hours", "2024-03-31 00:00+0100", "2024-03-31 03:00+0200"),
    # Lord Howe moves by half an hour: 02:00+1100 is never shown.
    c("2024-04-07 01:45+1100", "Australia/Lord_Howe", "hour", "2024-04-07 01:00+1100", "2024-04-07 02:00+1030"),
    # Havana 2023-11-05: 01:00 became 00:00; the day starts at the first midnight.
    c("2023-11-05 00:30-0500", "America/Havana", "day", "2023-11-05 00:00-0400", "2023-11-06 00:00-0500"),
    c("2023-11-05 00:30-0500", "America/Havana", "hour", "2023-11-05 00:00-0500", "2023-11-05 01:00-0500"),
    c("1916-10-01 00:30+0100", "Europe/Berlin", "day", "1916-10-01 00:00+0200", "1916-10-02 00:00+0100"),
    # Apia skipped 2011-12-30.
    c("2011-12-29 23:41-1000", "Pacific/Apia", "day", "2011-12-29 00:00-1000", "2011-12-31 00:00+1400"),
    c("2011-12-29 23:41-1000", "Pacific/Apia", "2 days", "2011-12-28 00:00-1000", "2011-12-31 00:00+1400"),
    # Blocks of seconds count from each local midnight.
    c("2024-07-15 13:05:09Z", "UTC", "7 hours", "2024-07-15 07:00Z", "2024-07-15 14:00Z"),
    c("2024-07-15 13:05:09Z", "UTC", "7 min", "2024-07-15 13:04Z", "2024-07-15 13:11Z"),
    c("2024-07-15 23:05Z", "UTC", "7 hours", "2024-07-15 21:00Z", "2024-07-16 00:00Z"),
    c("2024-07-15 13:05:09+0200", "Europe/Berlin", "7 min", "2024-07-15 13:04+0200", "2024-07-15 13:11+0200")
  ))
  names(cases) <- c("x", "tz", "unit", "floor", "ceiling")
  got <- t(mapply(function(x, tz, unit) {
    k <- kalo(x, tz = tz)
    c(format(floor_to(k, unit)), format(ceiling_to(k, unit)))
  }, cases$x, cases$tz, cases$unit, USE.NAMES = FALSE))
  expect_identical(got, unname(as.matrix(cases[c("floor", "ceiling")])))
})

test_that("date-time rounding follows its rule around transitions (quick)", {
  set.seed(18)
  zones <- c("Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe", "America/Santiago")
  for (tz in zones) {
    x <- instants_near(tz, 2005, 2012, 75)
    check_rounding(x, tz, c("15 min", "7 hours", "day", "month", "week"), model = 5L)
  }
})

test_that("date-time rounding follows its rule around transitions, 1900-2100", {
  skip_unless_full()
  set.seed(1821)
  zones <- c("Australia/Lord_Howe", "Pacific/Chatham", "Asia/Kathmandu", "America/St_Johns", "America/Havana",
             "America/Santiago", "Africa/Casablanca", "Europe/Dublin", "Pacific/Apia", "Antarctica/Troll",
             "Europe/Berlin", "America/New_York", "Europe/London", "Asia/Tehran", "Australia/Adelaide",
             "America/Sao_Paulo", "Asia/Kolkata", "Europe/Moscow", "America/Caracas", "Pacific/Kiritimati",
             "Africa/Cairo", "Asia/Manila", "America/Godthab", "Europe/Lisbon")
  for (tz in zones) {
    x <- instants_near(tz, 1900, 2100, 2000)
    check_rounding(x, tz, c("30 sec", "15 min", "hour", "2 hours", "7 hours", "day", "2 days", "week",
                            "month", "quarter", "year"), model = 25L)
  }
})

test_that("results beyond a kind's limits are NA", {
  cases <- list(
    list(ceiling_to(kalo("9999-12-31"), "year"), kalo(NA_character_, "date")),
    list(ceiling_to(kalo("9999-12-31"), "quarter"), kalo(NA_character_, "date")),
    list(ceiling_to(kalo("9999-12-31"), "week"), kalo(NA_character_, "date")),
    list(ceiling_to(kalo("9999-12"), "quarter"), kalo(NA_character_, "month")),
    list(ceiling_to(kalo("9999Q4"), "year", 2), kalo(NA_character_, "quarter")),
    list(ceiling_to(from_yw(9999, 52), "week", 2), from_yw(NA, NA)),
    list(ceiling_to(kalo("23:05"), "7 hours"), kalo("24:00")),
    list(ceiling_to(kalo("23:05"), "hour"), kalo("24:00"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
  lim <- kalo_limits("datetime")
  for (tz in c("UTC", "Europe/Berlin", "Asia/Manila", "Pacific/Kiritimati")) {
    x <- in_zone(lim, tz)
    for (u in c("day", "month", "year", "hour")) {
      r <- c(floor_to(x, u), ceiling_to(x, u))
      ok <- !is.na(r)
      expect_true(all(as.numeric(r[ok]) >= as.numeric(lim[1]) & as.numeric(r[ok]) <= as.numeric(lim[2])), info = paste(tz, u))
    }
  }
  # Counts beyond every kind's range are whole-range blocks, not overflows.
  expect_identical(floor_to(kalo("2024-07-15"), "1000 years", 1e7), kalo("0000-01-01"))
  expect_identical(ceiling_to(kalo("2024-07"), "2 quarters", 2^31 - 1), kalo(NA_character_, "month"))
  expect_identical(floor_to(kalo("2024-07-15"), "year", 2^31 - 1, fiscal_start = 4), kalo(NA_character_, "date"))
  expect_error(floor_to(lim, "100000 hours"), "at most a day")
  expect_error(ceiling_to(kalo("12:00"), "25 hours"), "at most a day")
})

test_that("week blocks: ceilings start the blocks floors start", {
  d <- new_kalo(seq.int(-5000L, 25000L), "date")
  for (n in c(2, 5, 7, 10, 13, 15, 30, 52, 53)) {
    ce <- ceiling_to(d, "week", n)
    fl <- floor_to(d, "week", n)
    expect_identical(floor_to(ce, "week", n), ce, info = n)
    expect_true(all(fl <= d & d <= ce), info = n)
    # The ceiling is the date itself on a block start, else the block start
    # after the floor's.
    nxt <- as.integer(ceiling_to(fl + 1L, "week", n))
    expect_identical(as.integer(ce), ifelse(fl == d, as.integer(d), nxt), info = n)
  }
  expect_identical(ceiling_to(kalo("2024-12-10"), "week", 7), kalo("2024-12-30"))
})

test_that("rounding agrees with lubridate's floor_date and ceiling_date", {
  skip_if_not(has_pkg("lubridate"))
  set.seed(7)
  d <- sample(-100000:100000, 3000)
  x <- as.Date(d, origin = "1970-01-01")
  k <- new_kalo(d, "date")
  units <- list(c("year", "year"), c("quarter", "quarter"), c("month", "month"), c("2 months", "bimonth"),
                c("6 months", "halfyear"), c("day", "day"))
  for (u in units) {
    expect_identical(as.Date(floor_to(k, u[1])), lubridate::floor_date(x, u[2]), info = u[1])
    expect_identical(as.Date(ceiling_to(k, u[1])), lubridate::ceiling_date(x, u[2], change_on_boundary = FALSE),
                     info = u[1])
  }
  expect_identical(as.Date(floor_to(k, "week")), lubridate::floor_date(x, "week", week_start = 1))
  expect_identical(as.Date(floor_to(k, "year", 10)), lubridate::floor_date(x, "10 years"))
  s <- runif(3000, -1e9, 3e9)
  for (tz in c("UTC", "America/New_York")) {
    p <- as.POSIXct(s, origin = "1970-01-01", tz = tz)
    t <- kalo(p)
    for (u in c("sec", "15 min", "hour", "day", "month", "quarter")) {
      f <- lubridate::floor_date(p, u)
      c <- lubridate::ceiling_date(p, u, change_on_boundary = FALSE)
      expect_equal(as.numeric(floor_to(t, u)), as.numeric(f), tolerance = 0, info = paste(tz, u))
      expect_equal(as.numeric(ceiling_to(t, u)), as.numeric(c), tolerance = 0, info = paste(tz, u))
    }
  }
})

test_that("rounding agrees with base R's cut.Date", {
  set.seed(3)
  d <- as.Date(sample(0:20000, 500), origin = "1970-01-01")
  for (u in c("month", "quarter", "year", "week")) {
    want <- as.Date(as.character(cut(d, u)))
    expect_identical(as.Date(floor_to(kalo(d), u)), want, info = u)
  }
})

test_that("bad units and blocks say what is allowed", {
  d <- kalo("2024-07-15")
  expect_error(floor_to(kalo("2024-07"), "day"), "A kalo month can't be rounded to days; it rounds to years, quarters or months")
  expect_error(floor_to(d, "hour"), "A kalo date can't be rounded to seconds")
  expect_error(floor_to(kalo("2024-W10"), "month"), "rounds to years or weeks")
  expect_error(floor_to(d, "4 days"), "Blocks of days must be 1, 2, 3, 7, 15 or 30 days, not 4")
  expect_error(floor_to(d, "fortnight"), "`unit` must be a unit")
  expect_error(floor_to(d, "month", 0), "`n` must be a single whole number of at least 1")
  expect_error(floor_to("2024-07-15", "month"), "Convert it first")
})

test_that("rounding survives gctorture", {
  skip_unless_full()
  t <- kalo(c("2024-07-15 13:05", NA), tz = "Europe/Berlin")
  d <- kalo("2024-02-14")
  floor_to(t, "15 min")   # the zone's offsets are looked up and kept before the torture
  r <- under_gctorture(list(floor_to(t, "15 min"), ceiling_to(d, "quarter")))
  expect_identical(format(r[[1]]), c("2024-07-15 13:00+0200", NA))
  expect_identical(r[[2]], kalo("2024-04-01"))
})

test_that("weeks starting on any weekday: blocks, ceilings and agreement with ISO and lubridate", {
  d <- seq.int(-800000L, 3000000L, by = 97L)
  d <- d[d >= -719528L & d <= 2932896L]
  k <- new_kalo(d, "date")
  # The rule for other week starts, applied to Monday, is the ISO rule.
  for (n in c(1L, 2L, 5L, 52L)) {
    expect_identical(kalo:::floor_weeks(d, n, 1L), as.integer(floor_to(k, "week", n)), info = n)
    expect_identical(kalo:::ceiling_weeks(d, n, 1L), as.integer(ceiling_to(k, "week", n)), info = n)
  }
  for (s in 2:7) for (n in c(1, 3, 7)) {
    fl <- floor_to(k, "week", n, week_start = s)
    ce <- ceiling_to(k, "week", n, week_start = s)
    ok <- !is.na(fl) & !is.na(ce)
    info <- paste(s, n)
    expect_identical(weekday_of(fl[ok]), rep(s, sum(ok)), info = info)
    expect_true(all(fl[ok] <= k[ok] & k[ok] <= ce[ok] & k[ok] - fl[ok] < 7 * n), info = info)
    expect_identical(floor_to(ce[ok], "week", n, week_start = s), ce[ok], info = info)
    expect_identical(ceiling_to(fl[ok], "week", n, week_start = s), fl[ok], info = info)
  }
  # Week 1 of a Sunday-start block count is epidemiological week 1.
  fl <- floor_to(k, "week", 4, week_start = 7)
  ok <- !is.na(fl)
  expect_true(all((week_of(fl[ok], "epi") - 1L) %% 4L == 0L))
  expect_identical(ceiling_to(kalo("9999-12-30"), "week", week_start = 3), kalo(NA_character_, "date"))
  expect_identical(floor_to(kalo("0000-01-01"), "week", week_start = 7), kalo(NA_character_, "date"))
  t <- kalo("2024-07-17 13:05", tz = "Europe/Berlin")
  expect_identical(format(c(floor_to(t, "week", week_start = 7), ceiling_to(t, "week", week_start = 7))),
                   c("2024-07-14 00:00+0200", "2024-07-21 00:00+0200"))
  skip_if_not(has_pkg("lubridate"))
  x <- as.Date(d[d > -700000 & d < 2900000], origin = "1970-01-01")
  for (s in 1:7) {
    expect_identical(as.Date(floor_to(kalo(x), "week", week_start = s)), lubridate::floor_date(x, "week", week_start = s),
                     info = s)
  }
})

test_that("week_start is checked", {
  d <- kalo("2024-07-15")
  expect_error(floor_to(d, "week", week_start = 0), "`week_start` must be the weekday weeks start on, 1 \\(Monday\\) to 7 \\(Sunday\\), not 0")
  expect_error(floor_to(d, "week", week_start = "Sunday"), "`week_start` must be")
  expect_error(floor_to(kalo("2024-W05"), "week", week_start = 7), "ISO week, which starts on Monday")
  expect_identical(floor_to(d, "month", week_start = 7), floor_to(d, "month"))
})

test_that("fiscal years and quarters: blocks from the fiscal year's first month", {
  d <- new_kalo(seq.int(-10000L, 30000L, by = 3L), "date")
  for (fs in c(2L, 4L, 7L, 10L, 12L)) for (u in c("year", "quarter", "2 quarters", "3 years")) {
    fl <- floor_to(d, u, fiscal_start = fs)
    ce <- ceiling_to(d, u, fiscal_start = fs)
    info <- paste(fs, u)
    expect_true(all(fl <= d & d <= ce), info = info)
    expect_identical(day_of(fl), rep(1L, length(d)), info = info)
    expect_identical((month_of(fl) - fs) %% (if (grepl("year", u)) 12L else 3L), rep(0L, length(d)), info = info)
    expect_identical(floor_to(ce, u, fiscal_start = fs), ce, info = info)
    expect_identical(ceiling_to(fl, u, fiscal_start = fs), fl, info = info)
    # No block start strictly between the floor and the ceiling.
    nxt <- ceiling_to(fl + 1L, u, fiscal_start = fs)
    expect_true(all(ce == d | ce == nxt), info = info)
    if (u == "year") expect_identical(year_of(fl, fiscal_start = fs), year_of(d, fiscal_start = fs), info = info)
    if (u == "quarter") expect_identical(quarter_of(fl, fiscal_start = fs), quarter_of(d, fiscal_start = fs), info = info)
  }
  cases <- list(
    list(floor_to(kalo("2024-02-14"), "year", fiscal_start = 4), kalo("2023-04-01")),
    list(ceiling_to(kalo("2024-02-14"), "year", fiscal_start = 4), kalo("2024-04-01")),
    list(floor_to(kalo("2024-02-14"), "year", 10, fiscal_start = 4), kalo("2019-04-01")),
    list(ceiling_to(kalo("2024-04-01"), "quarter", fiscal_start = 2), kalo("2024-05-01")),
    list(floor_to(kalo("2024-08"), "year", fiscal_start = 10), kalo("2023-10")),
    list(floor_to(kalo("2024Q3"), "year", fiscal_start = 10), kalo("2023Q4")),
    list(ceiling_to(kalo("2024Q4"), "year", fiscal_start = 7), kalo("2025Q3")),
    list(ceiling_to(kalo("9999-02"), "year", fiscal_start = 4), kalo("9999-04")),
    list(ceiling_to(kalo("9999-05"), "year", fiscal_start = 4), kalo(NA_character_, "month")),
    list(floor_to(kalo("0000-02"), "year", fiscal_start = 4), kalo(NA_character_, "month"))
  )
  expect_identical(lapply(cases, `[[`, 1L), lapply(cases, `[[`, 2L))
  t <- kalo("2024-10-01 00:30", tz = "America/New_York")
  expect_identical(format(c(floor_to(t, "year", fiscal_start = 10), ceiling_to(t, "quarter", fiscal_start = 11))),
                   c("2024-10-01 00:00-0400", "2024-11-01 00:00-0400"))
  expect_error(floor_to(kalo("2024"), "year", fiscal_start = 4), "can't be rounded to fiscal years")
  expect_error(floor_to(kalo("2024Q1"), "year", fiscal_start = 5), "must start in January, April, July or October")
  expect_error(floor_to(kalo("2024-07-15"), "year", fiscal_start = 0), "`fiscal_start` must be")
  expect_identical(floor_to(kalo("2024-07-15"), "month", fiscal_start = 4), kalo("2024-07-01"))
})

test_that("UTC rounds by the raw-seconds shortcut exactly as a zone of one offset rounds by the rule", {
  set.seed(31)
  v <- c(runif(2000, -1.5e9, 4e9), round(runif(200, 0, 4e9)) + c(0, 0.5), 253402300799, 253402300799.5)
  v <- round(v * 1e6) / 1e6
  # The last two lie past the latest date-time: NA, with the warning that says so.
  a <- suppressWarnings(kalo(v, "datetime", tz = "UTC"))
  b <- suppressWarnings(kalo(v, "datetime", tz = "Africa/Abidjan"))   # GMT since 1912, through the general path
  for (u in c("sec", "15 sec", "15 min", "7 min", "hour", "7 hours", "day", "week", "month", "year")) {
    expect_identical(as.numeric(floor_to(a, u)), as.numeric(floor_to(b, u)), info = u)
    expect_identical(as.numeric(ceiling_to(a, u)), as.numeric(ceiling_to(b, u)), info = u)
  }
})

test_that("date-times round to single weeks in week 53 as to any other", {
  cases <- data.frame(x = c("2021-01-02 12:00", "2020-12-28 00:00", "2020-12-29 12:00", "2027-01-03 23:59"),
                      floor = c("2020-12-28 00:00+0100", "2020-12-28 00:00+0100", "2020-12-28 00:00+0100",
                                "2026-12-28 00:00+0100"),
                      ceiling = c("2021-01-04 00:00+0100", "2020-12-28 00:00+0100", "2021-01-04 00:00+0100",
                                  "2027-01-04 00:00+0100"))
  x <- kalo(cases$x, tz = "Europe/Berlin")
  expect_identical(format(floor_to(x, "week")), cases$floor)
  expect_identical(format(ceiling_to(x, "week")), cases$ceiling)
  expect_identical(format(floor_to(x, "2 weeks")), c("2020-12-14 00:00+0100", "2020-12-14 00:00+0100",
                                                     "2020-12-14 00:00+0100", "2026-12-14 00:00+0100"))
})

# Floors and ceilings against the POSIXlt model at instants around every
# transition of a zone.
check_model_rounding <- function(tz, from, to, per, units, model) {
  tr <- lt_transitions(tz, from, to)
  x <- around(tr, per, 50L)
  x <- ifelse(runif(length(x)) < 0.3, x + round(runif(length(x)), 3), x)
  check_rounding(x, tz, units, model = model)
}

test_that("date-time rounding agrees with the POSIXlt model around transitions of many zones (quick)", {
  set.seed(2601)
  for (tz in c("Asia/Gaza", "Antarctica/Troll", "America/Havana")) {
    check_model_rounding(tz, 2010, 2026, 1L, c("15 min", "hour", "day", "week", "month"), model = 4L)
  }
})

test_that("date-time rounding agrees with the POSIXlt model around every transition of 34 zones, 1900-2100", {
  skip_unless_full()
  set.seed(2602)
  for (tz in model_zones) {
    check_model_rounding(tz, 1900, 2100, 2L, c("15 min", "hour", "7 hours", "day", "2 days", "week", "month",
                                               "quarter", "year"), model = 8L)
  }
})
