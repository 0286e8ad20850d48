# Zones: offsets from R's database, shown and changed.

test_that("offsets agree with POSIXlt across transitions, wide ranges and sparse data", {
  set.seed(9)
  tr <- c(1711846800, 1729990800, 1710054000, 1730613600)  # Berlin and New York changes of 2024
  near <- as.vector(outer(tr, c(-3601, -3600, -1, 0, 1, 3599, 3600), "+"))
  wide <- runif(3000, -62167219200 + 86400, 253402214400)
  narrow <- runif(3000, 1.7e9, 1.71e9)
  for (z in c("Europe/Berlin", "America/New_York", "Pacific/Chatham", "Africa/Casablanca")) {
    for (t in list(near, wide, narrow, c(NA, 0))) {
      got <- kalo:::tz_offsets(t, z)
      want <- as.POSIXlt(.POSIXct(t, tz = z))$gmtoff
      expect_identical(got, as.integer(want), info = z)
    }
  }
})

test_that("zones are read, changed and checked", {
  x <- kalo("2024-07-15 13:05:09+0200", tz = "Europe/Berlin")
  expect_identical(zone_of(x), "Europe/Berlin")
  y <- in_zone(x, "America/New_York")
  expect_identical(unclass_all(y), unclass_all(x))
  expect_identical(format(y), "2024-07-15 07:05:09-0400")
  zone_of(y) <- "UTC"
  expect_identical(format(y), "2024-07-15 11:05:09Z")
  r <- rezone(x, "UTC")
  expect_identical(format(r), "2024-07-15 13:05:09Z")
  expect_identical(format(rezone(kalo("2024-03-31 02:30", tz = "UTC"), "Europe/Berlin")), "2024-03-31 03:30+0200")
  expect_identical(format(rezone(kalo("2024-10-27 02:30", tz = "UTC"), "Europe/Berlin", ambiguous = "latest")),
                   "2024-10-27 02:30+0100")
  expect_error(zone_of(kalo("2024-07-15")), "must be a kalo datetime vector")
  expect_error(in_zone(x, "Europe/Berln"), "Did you mean \"Europe/Berlin\"")
  expect_error(rezone(x, 1), "`tz` must be a single string naming a time zone, not a numeric")
})

test_that("the session zone is used for an empty tz", {
  old <- Sys.getenv("TZ")
  on.exit(Sys.setenv(TZ = old))
  Sys.setenv(TZ = "Asia/Tokyo")
  x <- kalo(as.POSIXct(0, origin = "1970-01-01", tz = ""))
  expect_identical(hour_of(x), 9L)
  expect_output(print(x), "Asia/Tokyo \\(session zone\\)")
})

# Instants within three hours of every change of offset or abbreviation of the
# zone from 1900 to 2100, found on a daily grid with base R, and random ones.
near_changes <- function(z, per = 8L) {
  t <- seq(-2208988800, 4102444800, by = 86400)
  lt <- as.POSIXlt(.POSIXct(t, tz = z))
  ch <- which(diff(lt$gmtoff) != 0 | lt$zone[-1L] != lt$zone[-length(t)])
  c(rep(t[ch], each = per) + round(runif(per * length(ch), -3 * 3600, 27 * 3600)),
    round(runif(500, -2208988800, 4102444800)))
}

test_that("abbreviations follow every transition, also those that keep the offset", {
  set.seed(18)
  # New York's EWT became EPT in 1945 with the offset kept; Dublin and
  # Casablanca change names and signs of daylight saving.
  zones <- c("America/New_York", "Europe/Dublin", "Africa/Casablanca", "Asia/Kathmandu")
  if (full_tier()) zones <- c(zones, "Europe/Berlin", "Europe/London", "Europe/Moscow", "America/St_Johns",
                              "Pacific/Apia", "Australia/Lord_Howe", "America/Havana", "Antarctica/Troll")
  for (z in zones) {
    t <- near_changes(z)
    expect_identical(format(kalo(t, "datetime", tz = z), "%Z"), format(.POSIXct(t, tz = z), "%Z"), info = z)
  }
  expect_identical(format(kalo("1945-08-14 23:00:00Z", tz = "America/New_York"), "%Z"), "EPT")
})

test_that("default texts read back to the same instant, offsets with seconds included", {
  set.seed(6)
  x <- kalo(-2208988800, "datetime", tz = "Asia/Kathmandu")
  expect_identical(format(x), "1900-01-01 05:41:16+054116")
  expect_identical(kalo(format(x), tz = "Asia/Kathmandu"), x)
  zones <- c("Asia/Kathmandu", "Europe/Amsterdam", "Africa/Monrovia", "America/Juneau", "Asia/Manila")
  for (z in zones) {
    t <- c(round(runif(300, -3786825600, -1577923200)), near_changes(z, 2L))
    x <- kalo(t, "datetime", tz = z)
    expect_identical(kalo(format(x), tz = z), x, info = z)
    expect_identical(kalo(format(x), tz = "UTC"), in_zone(x, "UTC"), info = z)
  }
})

test_that("local dates outside the date limits are NA", {
  lim <- kalo_limits("datetime")
  x <- in_zone(lim, "Asia/Manila")   # local mean time -15:56 at the first limit
  expect_identical(date_of(x), new_kalo(c(NA, 2932896L), "date"))
  expect_identical(year_of(x), c(NA, 9999L))
  expect_identical(is.na(format(x)), c(TRUE, FALSE))
  y <- in_zone(lim, "Pacific/Kiritimati")   # +14:00: still 9999-12-31 at the last limit
  expect_identical(year_of(y), c(0L, 9999L))
})

# Local fields, offsets, abbreviations and local texts of the instants t in
# zone tz against POSIXlt's own.
check_local_fields <- function(t, tz) {
  k <- new_kalo(t, "datetime", tz = tz)
  lt <- as.POSIXlt(.POSIXct(t, tz = tz))
  got <- list(year_of(k), month_of(k), day_of(k), hour_of(k), minute_of(k), second_of(k), weekday_of(k),
              yday_of(k), as.integer(date_of(k)), kalo:::tz_offsets(t, tz), format(k, "%Z"),
              format(k, "%Y-%m-%d %H:%M:%S"))
  want <- list(lt$year + 1900L, lt$mon + 1L, lt$mday, lt$hour, lt$min, lt$sec, (lt$wday + 6L) %% 7L + 1L,
               lt$yday + 1L, as.integer(as.Date(lt)), as.integer(lt_offset(t, tz)), lt$zone,
               format(lt, "%Y-%m-%d %H:%M:%S"))
  for (i in seq_along(got)) expect_identical(unname(got[[i]]), unname(want[[i]]), info = paste(tz, i))
}

# Readings of local times near the transitions tr, by every rule, through
# from_local() and kalo(text, tz =), against the model's readings.
check_readings <- function(L, tz, tr) {
  d <- new_kalo(as.integer(floor(L / 86400)), "date")
  h <- new_kalo(L - floor(L / 86400) * 86400, "time")
  for (amb in c("earliest", "latest", "NA")) for (non in c("shift", "NA")) {
    want <- vapply(L, model_read, 0, tz = tz, tr = tr, ambiguous = amb, nonexistent = non)
    got <- as.numeric(from_local(d, h, tz, ambiguous = amb, nonexistent = non))
    expect_identical(got, want, info = paste(tz, amb, non))
  }
  txt <- format(.POSIXct(L, tz = "UTC"), "%Y-%m-%d %H:%M:%S")
  want <- vapply(L, model_read, 0, tz = tz, tr = tr)
  expect_identical(as.numeric(kalo(txt, tz = tz)), want, info = tz)
}

test_that("local fields and wall-clock readings agree with POSIXlt around transitions (quick)", {
  set.seed(26)
  for (tz in c("Australia/Lord_Howe", "Asia/Gaza", "Antarctica/Troll", "America/St_Johns")) {
    tr <- lt_transitions(tz, 2005, 2030)
    t <- around(tr, 6L, 200L)
    check_local_fields(t, tz)
    u <- sample(t, 60)
    check_readings(lt_wall(u, tz) + round(runif(60, -3600, 3600)), tz, tr)
  }
})

test_that("local fields and wall-clock readings agree with POSIXlt around every transition, 1900-2100", {
  skip_unless_full()
  set.seed(2026)
  for (tz in model_zones) {
    tr <- lt_transitions(tz, 1900, 2100)
    t <- around(tr, 12L, 2000L)
    check_local_fields(t, tz)
    u <- c(tr$at, sample(t, 300))
    check_readings(lt_wall(u, tz) + round(runif(length(u), -5400, 5400)), tz, tr)
  }
})

test_that("a zone's table is built once per span and widened for data beyond it", {
  cache <- kalo:::.tz_cache
  rm(list = intersect(ls(cache), "Pacific/Chatham"), envir = cache)
  x <- kalo("2024-07-15 13:05", tz = "Pacific/Chatham")
  expect_identical(format(x), "2024-07-15 13:05+1245")
  a <- cache[["Pacific/Chatham"]]
  expect_true(a$hi - a$lo <= 10)
  # Data far away widen the table to both spans; the first data still read the same.
  y <- kalo(c("1950-01-01 12:00", "2090-01-01 12:00"), tz = "Pacific/Chatham")
  b <- cache[["Pacific/Chatham"]]
  expect_true(b$lo < a$lo && b$hi > a$hi)
  expect_identical(format(y), c("1950-01-01 12:00+1245", "2090-01-01 12:00+1345"))
  expect_identical(format(x), "2024-07-15 13:05+1245")
  # Instants near the limits of date-times (the zone is read every 52 weeks
  # before 1800 and every four weeks after 2100).
  z <- kalo(c("0001-06-01 12:00", "9999-06-01 12:00"), tz = "Europe/Berlin")
  expect_identical(format(z), c("0001-06-01 12:00+005328", "9999-06-01 12:00+0200"))
})

test_that("beyond 2500 a zone's transitions are those of its 400-year cycle, as the database gives them", {
  # zones with rules in both hemispheres, a half-hour DST, a 30-minute
  # offset rule and none at all after 2100
  zones <- c("Europe/Berlin", "America/Santiago", "Australia/Lord_Howe", "Pacific/Chatham", "Asia/Tokyo")
  if (!identical(Sys.getenv("KALO_TEST_FULL"), "true")) zones <- zones[1:2]
  lo <- 47483 - 30
  hi <- 2932896
  for (z in zones) {
    built <- kalo:::zone_build(z, lo, hi)
    read <- kalo:::zone_read(z, lo, hi)
    expect_identical(built[c("at", "off", "abbr")], read[c("at", "off", "abbr")], info = z)
  }
  # a table that starts after the cycle it copies from
  far <- kalo:::zone_build("Europe/Berlin", 1500000, 1500400)
  t <- far$at[far$at >= 1500000 * 86400 & far$at <= 1500400 * 86400]
  expect_length(t, 2L)
  expect_identical(kalo:::tz_offsets(c(t - 1, t), "Europe/Berlin"), as.integer(lt_offset(c(t - 1, t), "Europe/Berlin")))
})
