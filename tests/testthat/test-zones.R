# Zone routines on tables of transitions.

# Berlin's clock changes of 2024: forward on 31 March, back on 27 October,
# both at 01:00 UTC.
BER_AT <- c(1711846800, 1729990800)
BER_OFF <- c(3600L, 7200L, 3600L)

test_that("local parts and abbreviations follow the table, NA and infinite instants give NA", {
  t <- c(a = 1711846799, b = 1711846800, c = 1729990799, d = 1729990800, e = NA, f = Inf)
  expect_identical(K("zone_local", t, BER_AT, BER_OFF, "o"), c(a = 3600L, b = 7200L, c = 7200L, d = 3600L, e = NA, f = NA))
  expect_identical(K("zone_local", t, BER_AT, BER_OFF, "h"),
                   c(a = 7199, b = 10800, c = 10799, d = 7200, e = NA, f = NA))
  expect_identical(K("zone_local", t, BER_AT, BER_OFF, "d"), c(a = 19813L, b = 19813L, c = 20023L, d = 20023L, e = NA, f = NA))
  all <- K("zone_local", unname(t), BER_AT, BER_OFF, "a")
  expect_identical(all[[3L]], unname(K("zone_local", t, BER_AT, BER_OFF, "o")))
  expect_identical(K("zone_abbr", t, BER_AT, c("CET", "CEST", "CET")),
                   c(a = "CET", b = "CEST", c = "CEST", d = "CET", e = "", f = ""))
  expect_error(K("zone_local", t, BER_AT, BER_OFF[1:2], "o"), "one longer")
  expect_error(K("zone_local", t, BER_AT, BER_OFF, "x"), "'what'")
})

test_that("local times read by every rule, and kept offsets", {
  day <- c(19813, 20023) * 86400
  cases <- data.frame(
    l = c(day[1] + 5400, day[1] + 9000, day[1] + 9000, day[1] + 12600, day[2] + 9000, day[2] + 9000, day[2] + 9000,
          day[2] + 9000, day[2] + 9000),
    amb = c(1L, 1L, 1L, 1L, 1L, 2L, 3L, 1L, 3L), non = c(1L, 1L, 2L, 1L, 1L, 1L, 1L, 1L, 1L),
    keep = c(NA, NA, NA, NA, NA, NA, NA, 3600L, 7200L),
    want = c(1711845000, 1711848600, NA, 1711848600, 1729989000, 1729992600, NA, 1729992600, 1729989000))
  got <- mapply(function(l, a, n, k) K("zone_utc", l, BER_AT, BER_OFF, a, n, if (is.na(k)) NULL else k),
                cases$l, cases$amb, cases$non, cases$keep)
  expect_identical(got, cases$want)
  # A kept offset that does not show the time leaves the rule to decide.
  expect_identical(K("zone_utc", day[1] + 5400, BER_AT, BER_OFF, 1L, 1L, 7200L), 1711845000)
  # keep recycles as the times do.
  expect_identical(K("zone_utc", rep(day[2] + 9000, 4), BER_AT, BER_OFF, 1L, 1L, c(3600L, 7200L)),
                   c(1729992600, 1729989000, 1729992600, 1729989000))
  expect_error(K("zone_utc", 0, BER_AT, BER_OFF, 4L, 1L, NULL), "'ambiguous'")
})

test_that("rounding on the local clock and calendar at the edges of a table", {
  up <- c(FALSE, TRUE)
  cases <- list(
    # 02:30 CET (second time) floors to the second 02:00, ceils to 03:00 CET.
    list(1729992600, "t", 3600, c(1729990800, 1729994400)),
    # 02:59:59 CEST (first time) ceils to the first instant of 02:00 CET.
    list(1729990799, "t", 3600, c(1729987200, 1729990800)),
    # The end of the spring gap is a boundary of every block that it skipped.
    list(1711846800, "t", 900, c(1711846800, 1711846800)),
    list(1711846799, "t", 900, c(1711845900, 1711846800)),
    # Days, weeks and months start at local midnights.
    list(1729992600, "d", 1L, c(1729980000, 1730070000)),
    list(1729992600, "w", 1L, c(1729461600, 1730070000)),
    list(1729992600, "m", 1L, c(1727733600, 1730415600)),
    list(1729992600, "y", 1L, c(1704063600, 1735686000))
  )
  for (cs in cases) {
    n <- if (cs[[2]] == "t") as.double(cs[[3]]) else cs[[3]]
    got <- vapply(up, function(u) K("zone_round", cs[[1]], BER_AT, BER_OFF, cs[[2]], n, u, 1L, 1L), 0)
    expect_identical(got, cs[[4]], info = paste(cs[[1]], cs[[2]]))
  }
  expect_error(K("zone_round", 0, BER_AT, BER_OFF, "d", 4L, FALSE, 1L, 1L), "1, 2, 3, 7, 15 or 30")
  expect_error(K("zone_round", 0, BER_AT, BER_OFF, "t", 0, FALSE, 1L, 1L), "'n'")
})

test_that("sorted and shuffled input give the same answers (the cursor and the halving)", {
  set.seed(2605)
  z <- kalo:::transition_table("Australia/Lord_Howe", 10000, 20000)
  at <- rep(z$at[z$at > 864000000 & z$at < 1.7e9], each = 6)
  t <- append(sort(c(at + round(runif(length(at), -7200, 7200)), round(runif(2000, 864000000, 1.7e9)))), NA, 100L)
  i <- sample(length(t))
  same <- function(f) expect_identical(f(t)[i], f(t[i]))
  same(function(v) K("zone_local", v, z$at, z$off, "h"))
  same(function(v) K("zone_local", v, z$at, z$off, "d"))
  same(function(v) K("zone_abbr", v, z$at, z$abbr))
  same(function(v) K("zone_utc", v, z$at, z$off, 1L, 1L, NULL))
  same(function(v) K("zone_utc", v, z$at, z$off, 3L, 2L, NULL))
  for (u in list(list("t", 900), list("t", 3600), list("d", 1L), list("w", 2L), list("m", 1L), list("q", 1L))) {
    for (up in c(FALSE, TRUE)) same(function(v) K("zone_round", v, z$at, z$off, u[[1]], u[[2]], up, 1L, 1L))
  }
})

test_that("date blocks and week numbers by one rule, ISO weeks its Monday case", {
  d <- seq.int(-719526L, 2932896L, by = 7919L)
  for (n in c(1L, 2L, 52L)) {
    expect_identical(K("round_dates", d, "w", n, FALSE, 1L, 1L), K("w2d", K("floor_w", K("d2w", d), n)), info = n)
  }
  expect_identical(K("date_weeks", d, 1L, "w"), K("w2week", K("d2w", d)))
  expect_identical(K("date_weeks", d, 1L, "y"), K("w2y", K("d2w", d)))
  # Epidemiological weeks: 2023-12-31 (a Sunday) starts week 1 of 2024.
  expect_identical(K("date_weeks", c(19721L, 19722L), 7L, "w"), c(52L, 1L))
  expect_identical(K("date_weeks", c(19721L, 19722L), 7L, "y"), c(2023L, 2024L))
  # US weeks count from the week that holds 1 January: 2023-12-31 is week 53.
  expect_identical(K("date_weeks", c(19358L, 19721L, 19722L, 19723L), 7L, "u"), c(1L, 52L, 53L, 1L))
  expect_identical(K("round_dates", 19919L, "y", 1L, FALSE, 1L, 4L), 19814L)
  expect_identical(K("round_dates", c(19919L, NA), "d", 15L, TRUE, 1L, 1L), c(19920L, NA))
})

test_that("the halving finds the segment of every instant for tables of every size", {
  # Shuffled input takes the halving: each instant at, just before and just
  # after every transition of tables of 0 ... 40 transitions.
  set.seed(4711)
  for (K in 0:40) {
    at <- cumsum(round(runif(K, 3600, 1e6)))
    off <- sample(-12:14, K + 1L, replace = TRUE) * 3600L
    t <- c(at, at - 1, at + 1, at - 0.5, min(c(at, 0)) - 1e6, max(c(at, 0)) + 1e6)
    t <- t[sample(length(t))]
    want <- off[findInterval(t, at) + 1L]
    expect_identical(K("zone_local", t, at, off, "o"), want, info = K)
  }
})

test_that("blocks of seconds on the local clock floor fractional instants on the microsecond grid", {
  set.seed(1847)
  x <- sort(round(runif(5000, -3 * 86400, 3 * 86400) * 1e6) / 1e6)
  x <- c(x, c(0, 900, -900, 86400) + rep(c(-1e-6, 0, 1e-6), each = 4))
  for (u in c(900, 3600, 1.5)) {
    expect_identical(K("zone_round", x, numeric(), 0L, "t", u, FALSE, 1L, 1L), floor(x / u) * u, info = u)
    expect_identical(K("zone_round", x, numeric(), 3600L, "t", u, TRUE, 1L, 1L), ceiling((x + 3600) / u) * u - 3600,
                     info = u)
  }
})

test_that("zone_periods gives the runs of zone_round's floors at block_starts' candidates", {
  set.seed(5150)
  ref <- function(x, b, at, off) {
    cand <- K("block_starts", x, b, at, off)
    f <- K("zone_round", x[cand], at, off, "t", b, FALSE, 1L, 1L)
    st <- K("run_starts", f)
    list(cand[st], f[st])
  }
  for (tz in c("Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns", "Asia/Kathmandu", "Pacific/Apia")) {
    z <- kalo:::transition_table(tz, 14000, 20500)
    at <- z$at[z$at > 14100 * 86400 & z$at < 20400 * 86400]
    # Fractional and whole instants, dense around every transition and spread between them.
    x <- sort(c(rep(at, each = 40) + runif(40 * length(at), -7200, 7200), runif(20000, 14100, 20400) * 86400,
                round(runif(5000, 14100, 20400)) * 86400, rep(at, each = 3) + c(-1e-6, 0, 1e-6)))
    x <- round(x * 1e6) / 1e6
    for (b in c(1, 60, 900, 1800, 3600, 10800, 86400, 0.5)) {
      expect_identical(K("zone_periods", x, b, z$at, z$off), ref(x, b, z$at, z$off), info = paste(tz, b))
    }
  }
  # Unsorted input and missing values walk and floor the same way.
  x <- c(1729990000, NA, 1729992600, 1729980000.25, Inf, 1729990800, 1729990800)
  expect_identical(K("zone_periods", x, 900, BER_AT, BER_OFF), ref(x, 900, BER_AT, BER_OFF))
  expect_identical(K("zone_periods", double(), 900, BER_AT, BER_OFF), list(integer(), double()))
  expect_error(K("zone_periods", 0, 0, BER_AT, BER_OFF), "'block'")
  expect_error(K("zone_periods", 0, 900, rev(BER_AT), BER_OFF), "'at'")
})

test_that("zone_utc_dh is validate_t of zone_utc of the local seconds, to the bit", {
  set.seed(7301)
  for (tz in c("Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns", "Pacific/Apia", "Asia/Gaza")) {
    z <- kalo:::transition_table(tz, 14000, 20500)
    at <- z$at[z$at > 14100 * 86400 & z$at < 20400 * 86400]
    # Local times around every transition (both sides of each gap and fold),
    # spread between them, at 24:00, and near the date-time limits.
    l <- c(rep(at, each = 30) + round(runif(30 * length(at), -10800, 10800)) + sample(c(0, 0.25, 0.5), 1),
           runif(5000, 14100, 20400) * 86400)
    d <- as.integer(floor(l / 86400))
    h <- l - d * 86400
    d <- c(d, 19000L, NA, 19000L, -719528L, 2932896L, -719529L)
    h <- c(h, 86400, 0, NA, 0, 86399, 86400)
    i <- sample(length(d))
    for (dd in list(list(d, h), list(d[i], h[i]), list(d[order(d * 86400 + h)], h[order(d * 86400 + h)]))) {
      for (amb in 1:3) for (non in 1:2) {
        want <- K("validate_t", K("zone_utc", dd[[1]] * 86400 + dd[[2]], z$at, z$off, amb, non, NULL))
        expect_true(identical(K("zone_utc_dh", dd[[1]], dd[[2]], z$at, z$off, amb, non), want, num.eq = FALSE),
                    info = paste(tz, amb, non))
      }
    }
  }
  expect_error(K("zone_utc_dh", 1L, c(0, 1), BER_AT, BER_OFF, 1L, 1L), "as long as")
  expect_error(K("zone_utc_dh", 1L, 0, BER_AT, BER_OFF, 4L, 1L), "'ambiguous'")
})

test_that("wall-clock texts read in a zone, sorted or not, as the local seconds read one by one", {
  set.seed(7302)
  for (tz in c("Europe/Berlin", "America/New_York", "Australia/Lord_Howe")) {
    u <- sort(round(runif(3000, 1.5e9, 1.75e9)))
    txt <- c(format(.POSIXct(u, tz = tz), "%Y-%m-%d %H:%M:%S"), "2024-03-31 02:30:00", "2024-10-27 02:30:00", NA)
    for (tx in list(txt, rev(txt))) {
      r <- kalo:::read_call(tx, "%Y-%m-%d %H:%M:%OS", "datetime",
                            list(loc = kalo:::locale_names(NULL), zones = kalo:::zone_table(NULL), cutoff = 69L),
                            FALSE, FALSE)
      want <- K("validate_t", kalo:::local_to_utc(r[[1]] * 86400 + r[[2]], tz))
      expect_identical(as.numeric(kalo(tx, tz = tz)), want, info = tz)
    }
  }
})
