# Resolution, display units, ranges and limits of index vectors.

as_date <- function(d) structure(as.double(d), class = "Date")

STEPS <- list(
  y = c(1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000),
  q = c(1, 2, 4),
  m = c(1, 2, 3, 4, 6, 12),
  w = c(1, 2, 4, 13, 26, 52),
  s = c(1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60),
  h = c(1, 2, 3, 4, 6, 8, 12, 24),
  subs = c(1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000,
           100000, 200000, 500000)
)

# ---- brute-force references ---------------------------------------------------
# Round halves away from zero, exactly for |y| < 2^52.
rha <- function(y) {
  t <- trunc(y)
  t + sign(y) * (abs(y - t) >= 0.5)
}
# The largest step dividing every key.
largest_step <- function(keys, steps) max(steps[vapply(steps, function(s) all(keys %% s == 0), TRUE)])
gcd <- function(a, b) if (b == 0) a else gcd(b, a %% b)

ref_int <- function(x, steps, key) {
  k <- key(x[!is.na(x)])
  if (length(x) < 2 || length(k) == 0) 1L else as.integer(largest_step(k, steps))
}
trunc_rem <- function(x, n) sign(x) * (abs(x) %% n)
ref <- list(
  res_y = function(x) ref_int(x, STEPS$y, identity),
  res_q = function(x) ref_int(x, STEPS$q, function(v) trunc_rem(v, 4)),
  res_m = function(x) ref_int(x, STEPS$m, function(v) trunc_rem(v, 12)),
  res_w = function(x) {
    wk <- as.integer(format(as_date(7 * x[!is.na(x)]), "%V"))  # ISO week of the Thursday
    if (any(wk == 53L)) 1L else ref_int(x, STEPS$w, function(v) wk - 1L)
  },
  res_s = function(x) {
    f <- x[is.finite(x)]
    if (length(x) == 0) return(1)
    us <- rha((f - floor(f)) * 1e6)
    if (any(us != 0 & us != 1e6)) return(0L)
    k <- rha((f / 60 - floor(f / 60)) * 60)
    if (length(x) == 1) return(if (length(k) == 1 && k %% 60 == 0) 60 else 1)
    if (length(k) == 0) 1 else largest_step(k, STEPS$s)
  },
  res_min = function(x) {
    k <- abs(trunc(x[is.finite(x)])) %/% 60
    if (length(x) == 1) return(if (length(k) == 1 && k %% 60 != 0) 1L else 60L)
    if (length(k) == 0) 60L else as.integer(largest_step(k, STEPS$s))
  },
  res_h = function(x) {
    k <- abs(trunc(x[is.finite(x)])) %/% 3600
    if (length(x) < 2) 1L else if (length(k) == 0) 24L else as.integer(largest_step(k, STEPS$h))
  },
  res_subs = function(x) {
    f <- x[is.finite(x)]
    g <- Reduce(gcd, rha((f - floor(f)) * 1e6), 1e6)
    max(STEPS$subs[g %% STEPS$subs == 0]) * 0.000001
  },
  res_d = function(x) {
    d <- x[!is.na(x)]
    if (length(x) < 2 || length(d) == 0) return(1L)
    lt <- as.POSIXlt(as_date(d), tz = "UTC")
    if (all(lt$mday == 1L)) 30L else if (all(lt$mday %in% c(1L, 16L))) 15L else if (all(lt$wday == 1L)) 7L else 1L
  },
  res_i = function(x) {
    g <- Reduce(gcd, abs(as.double(x[!is.na(x)])), 0)
    if (g > 1 && length(x) > 1) as.integer(g) else 1L
  },
  tunit = function(x) {
    unit <- "h"
    any <- FALSE
    for (v in x) {
      if (!is.finite(v) || v == 0) next
      c <- abs(v)
      if (rha((c - trunc(c)) * 1e6) %% 1e6 != 0) return("s")
      any <- TRUE
      if (unit == "h" && (c / 3600 - trunc(c / 3600)) > 0.0001) unit <- "min"
      if (unit == "min" && (c / 60 - trunc(c / 60)) > 0.0001) return("s")
    }
    if (any) unit else "s"
  }
)

# Random vectors that lie on a step grid, with NAs and one-offs mixed in.
gridded <- function(n_vec, make) lapply(seq_len(n_vec), function(i) make(sample(0:6, 1)))
sprinkle_na <- function(x, na) {
  if (length(x) && runif(1) < 0.3) x[sample(length(x), 1)] <- na
  x
}
check_ref <- function(f, vecs) {
  got <- lapply(vecs, function(v) K(f, v))
  want <- lapply(vecs, ref[[f]])
  bad <- which(!mapply(identical, got, want))
  expect_identical(got[bad], want[bad], label = paste(f, "on", length(bad), "vectors"))
}

# ---- the documented cases ------------------------------------------------------
test_that("the resolution routines give the documented answers", {
  d <- function(...) as.integer(as.Date(c(...)))
  w <- function(y, k) K("y2w", rep(y, length(k))) + k - 1L
  cases <- list(
    list("res_y", c(2000L, 2010L, 2020L), 10L), list("res_y", c(2000L, 2025L), 25L),
    list("res_y", c(2000L, 2020L, 2025L), 5L), list("res_y", c(2001L, 2011L), 1L),
    list("res_y", c(1000L, 3000L), 1000L), list("res_y", c(0L, 0L), 1000L),
    list("res_y", 2000L, 1L), list("res_y", c(2000L, 2000L), 1000L), list("res_y", c(2000L, NA), 1000L),
    list("res_y", c(NA, NA), 1L), list("res_y", integer(), 1L),
    list("res_q", c(8080L, 8084L), 4L), list("res_q", c(8080L, 8082L), 2L), list("res_q", c(8081L, 8083L), 1L),
    list("res_m", c(24240L, 24246L), 6L), list("res_m", 24240L + c(0L, 3L, 6L, 9L), 3L),
    list("res_m", c(24240L, 24244L), 4L), list("res_m", c(24241L, 24247L), 1L),
    list("res_w", w(2021L, c(1L, 27L)), 26L), list("res_w", w(2021L, c(1L, 14L, 27L, 40L)), 13L),
    list("res_w", c(w(2021L, 5L), w(2022L, 5L)), 4L), list("res_w", w(2020L, c(1L, 53L)), 1L),
    list("res_w", w(2020L, c(53L, 53L)), 1L),
    list("res_d", d("2020-01-01", "2020-02-01"), 30L), list("res_d", d("2020-01-01", "2020-01-16"), 15L),
    list("res_d", d("2024-01-01", "2024-01-08"), 7L), list("res_d", d("2024-01-01", "2024-01-02"), 1L),
    list("res_d", d("2024-01-01", "2024-04-01"), 30L),  # 1sts that are also Mondays
    list("res_d", d("2024-01-01"), 1L), list("res_d", c(NA, NA), 1L),
    list("res_s", c(0, 30), 30), list("res_s", c(15, 45), 15), list("res_s", c(20, 50), 10),
    list("res_s", c(0, 0.5), 0L), list("res_s", 120, 60), list("res_s", 30, 1), list("res_s", c(NA_real_, NA), 1),
    list("res_s", numeric(), 1), list("res_s", 0.5, 0L), list("res_s", NaN, 1),
    list("res_subs", c(1, 1.2), 0.19999999999999998), list("res_subs", c(0.5, 0.2), 0.09999999999999999),
    list("res_subs", c(0.2, 0.5), 0.09999999999999999), list("res_subs", 0.25, 0.049999999999999996),
    list("res_subs", 0.125, 0.005), list("res_subs", c(1, 2, 60), 0.5), list("res_subs", numeric(), 0.5),
    list("res_subs", Inf, 0.5),
    list("res_min", c(0, 900), 15L), list("res_min", c(600, 1500), 5L), list("res_min", 3600, 60L),
    list("res_min", 60, 1L), list("res_min", numeric(), 60L), list("res_min", c(NA, Inf), 60L),
    list("res_h", c(0, 21600), 6L), list("res_h", c(0, 86400), 24L), list("res_h", c(18000, 36000), 1L),
    list("res_h", c(NA_real_, NA), 24L), list("res_h", 21600, 1L), list("res_h", numeric(), 1L),
    list("tunit", c(7200, -3600), "h"), list("tunit", c(3600, 60), "min"), list("tunit", 3600.5, "s"),
    list("tunit", 0, "s"), list("tunit", numeric(), "s"), list("tunit", c(NA, 3600), "h"),
    list("tunit", c(60, 3600), "min"), list("tunit", c(60, 61), "s"),
    list("res_i", c(6L, 9L), 3L), list("res_i", c(-4L, 8L, NA), 4L), list("res_i", c(3L, 5L), 1L),
    list("res_i", 5L, 1L), list("res_i", c(0L, 0L), 1L), list("res_i", c(0L, 12L), 12L),
    list("res_i", c(NA, 6L), 6L)
  )
  expect_identical(lapply(cases, function(cs) K(cs[[1]], cs[[2]])), lapply(cases, `[[`, 3))
})

# ---- against brute force -------------------------------------------------------
test_that("the integer table routines agree with a brute-force search", {
  set.seed(81)
  grid <- function(steps, lo, hi) function(n) {
    s <- sample(c(steps, 3, 7, 8, 40, 75, 125, 300), 1)
    sprinkle_na(as.integer(s * sample(lo:hi, n, TRUE)), NA_integer_)
  }
  check_ref("res_y", gridded(600, grid(STEPS$y, 0, 9)))
  check_ref("res_y", gridded(200, function(n) sample(c(-2000:2000, NA), n, TRUE)))
  check_ref("res_q", gridded(400, grid(STEPS$q, 0, 9999)))
  check_ref("res_q", gridded(100, function(n) sample(-20:20, n, TRUE)))
  check_ref("res_m", gridded(400, grid(STEPS$m, 0, 9999)))
  check_ref("res_m", gridded(100, function(n) sample(-30:30, n, TRUE)))
  check_ref("res_i", gridded(400, function(n) {
    sprinkle_na(as.integer(sample(c(2, 3, 7, 12, 1e6), 1) * sample(-50:50, n, TRUE)), NA_integer_)
  }))
  check_ref("res_i", list(c(.Machine$integer.max, 0L), c(-.Machine$integer.max, .Machine$integer.max)))
})

test_that("res_w agrees with a brute force on ISO week numbers from base R", {
  set.seed(82)
  weeks <- function(n) {
    y <- sample(0:9999, n, TRUE)
    s <- sample(c(STEPS$w, 3, 5), 1)
    k <- 1L + s * sample(0:12, n, TRUE)
    k <- pmin(k, K("weeks_in_year", y))  # may land on week 53
    sprinkle_na(as.integer(K("y2w", y) + k - 1L), NA_integer_)
  }
  check_ref("res_w", gridded(500, weeks))
})

test_that("res_d agrees with a brute force on base R's civil dates", {
  set.seed(83)
  firsts <- function(n, days = 1L) {
    y <- sample(c(0:9999, 1900:2100), n, TRUE)
    as.integer(as.Date(sprintf("%04d-%02d-%02d", y, sample(1:12, n, TRUE), sample(days, n, TRUE))))
  }
  vecs <- c(
    gridded(150, function(n) sprinkle_na(firsts(n), NA_integer_)),
    gridded(150, function(n) sprinkle_na(firsts(n, c(1L, 16L)), NA_integer_)),
    gridded(150, function(n) sprinkle_na(7L * sample(-102789:418985, n, TRUE) - 3L, NA_integer_)),
    gridded(150, function(n) sample(c(firsts(n), 7L * sample(-1000:1000, n) - 3L, sample(ALL_DATES, 1)), n))
  )
  check_ref("res_d", vecs)
})

test_that("res_d tells the 1st and the 16th of a month from every other date", {
  # Every date paired with a 1st: the answer says what the date is. Exhaustive
  # over 1899 to 2101 and over one whole 400-year cycle (the days of the month
  # repeat with it, so every day of the cycle is met), and sampled elsewhere.
  set.seed(84)
  span <- as.integer(as.Date("1899-01-01")):as.integer(as.Date("2101-12-31"))
  cycle <- as.integer(as.Date("1500-01-01")):as.integer(as.Date("1899-12-31"))
  d <- c(span, cycle, sample(ALL_DATES, 30000L), DATE_MIN, DATE_MAX)
  lt <- as.POSIXlt(as_date(d), tz = "UTC")
  want <- ifelse(lt$mday == 1L, 30L, ifelse(lt$mday == 16L, 15L, 1L))
  first <- as.integer(as.Date("2023-06-01"))  # a Thursday
  expect_identical(vapply(d, function(v) K("res_d", c(first, v)), 1L), want)
  # every 1st of every month of every year, in one vector
  m <- 0:119999
  expect_identical(K("res_d", K("m2d", m)), 30L)
  expect_identical(K("res_d", c(K("m2d", m), K("m2d", m) + 15L)), 15L)
})

test_that("the seconds routines agree with a brute force that follows the definitions", {
  set.seed(85)
  secs <- function(n) {
    s <- sample(c(STEPS$s, 7, 45, 90, 120, 900, 3600, 7200, 21600, 86400), 1)
    base <- sample(c(0, 60 * sample(-1e9:1e9, 1), 1.7e9, -2^31, 2^31 * 60), 1)
    x <- base + s * sample(-1000:1000, n, TRUE)
    if (runif(1) < 0.2) x <- x + sample(c(0.25, 1e-7, 4e-7, 4.9e-7, 5.1e-7, 6e-7, -4e-7, -6e-7, 0.9999996), n, TRUE)
    sprinkle_na(x, sample(list(NA, NaN, Inf, -Inf), 1)[[1]])
  }
  vecs <- gridded(1500, secs)
  for (f in c("res_s", "res_min", "res_h", "tunit")) check_ref(f, vecs)
  subs <- function(n) {
    s <- sample(c(STEPS$subs, 3, 7, 25, 125, 250000), 1)
    sprinkle_na(sample(-1e6:1e6, 1) + s * sample(0:20, n, TRUE) * 1e-6, NA)
  }
  vecs <- gridded(800, subs)
  check_ref("res_subs", vecs)
  check_ref("res_subs", lapply(vecs, rev))  # the result does not depend on the order
})

test_that("res_s follows the definition at the microsecond and at large magnitudes", {
  n <- c(0, 59, 60, -60, -61, 1.7e9, -62167165200, 253402246800, 2^40, -2^50)
  offs <- c(0, 4.999e-7, 5.001e-7, -4.999e-7, -5.001e-7, 0.5, 0.9999995, 0.9999994)
  vecs <- c(as.list(outer(n, offs, `+`)),
            lapply(seq_along(n), function(i) n[i] + offs),
            lapply(offs, function(o) c(0, 30 + o)),
            list(c(2^51, 2^51 + 60), c(2^51 + 0.5, 0), c(2^52 + 2, 2^52 + 32), c(1e300, 0), c(-1e300, 15),
                 c(2^53, 2^53 + 30), c(0, 60, 0.5)))  # a fraction after the step reached 1 still counts
  for (f in c("res_s", "res_subs", "tunit")) check_ref(f, vecs)
  expect_identical(K("res_s", c(0, 1, 0.5)), 0L)
})

test_that("res_min and res_h take keys beyond the 32-bit second range", {
  cases <- list(
    list("res_min", c(3e9, 3e9 + 900), 5L),            # after 2038
    list("res_min", c(-3e9, -3e9 - 1800), 10L),         # before 1901
    list("res_min", c(0, 60 * 3 * 2^50), 12L),         # 2^50 * 3 minutes, in 64 bits
    list("res_min", c(0, 60 * 7 * 2^58), 4L),          # beyond int64: whole minutes modulo the hour
    list("res_min", c(0, 60 * 15 * 2^60 + 0), 60L),
    list("res_h", c(-3600 * (24e6 + 6), 3600 * 12), 6L),
    list("res_h", c(0, 3600 * 3 * 2^60), 24L),
    list("res_h", c(0, 3600 * 2^62), 8L),
    # 1e300 is an exact integer whose whole minutes are a multiple of 12 and
    # whose whole hours are odd (worked out in exact arithmetic)
    list("res_min", c(1e300, -1e300, Inf, NaN), 12L),
    list("res_h", c(1e300, 0), 1L)
  )
  expect_identical(lapply(cases, function(cs) K(cs[[1]], cs[[2]])), lapply(cases, `[[`, 3))
  expect_type(K("res_min", c(1e300, -1e300)), "integer")
})

test_that("results have exact types and carry no names", {
  x <- c(a = 0, b = 30)
  expect_identical(K("res_s", x), 30)
  expect_identical(K("res_s", c(a = 0.5, b = 1)), 0L)
  expect_identical(K("res_subs", c(a = 1.5)), 0.5)
  expect_identical(K("res_min", x), 60L)
  expect_identical(K("res_h", x), 24L)
  expect_identical(K("tunit", x), "s")
  expect_identical(K("res_y", c(a = 2000L, b = 2010L)), 10L)
  expect_identical(K("res_d", c(a = 0L, b = 31L)), 30L)
  expect_identical(K("res_i", c(a = 4L, b = 6L)), 2L)
  expect_identical(K("range", c(a = 2L, b = 1L), TRUE), c(1L, 2L))
})

# ---- range and tlimits ---------------------------------------------------------
test_that("range gives the smallest and largest values", {
  cases <- list(
    list(c(3L, 1L, NA, 2L), TRUE, c(1L, 3L)), list(c(3L, 1L, NA, 2L), FALSE, c(NA_integer_, NA_integer_)),
    list(c(NA, 1L), TRUE, c(1L, 1L)), list(integer(), TRUE, c(NA_integer_, NA_integer_)),
    list(integer(), FALSE, c(NA_integer_, NA_integer_)), list(c(NA_integer_, NA), TRUE, c(NA_integer_, NA_integer_)),
    list(c(5L, 2L), NA, c(2L, 5L)), list(c(5L, NA), NA, c(5L, 5L)), list(c(5L, NA), logical(), c(5L, 5L)),
    list(c(5L, NA), NULL, c(5L, 5L)), list(c(5L, NA), 0L, c(NA_integer_, NA_integer_)),
    list(c(5L, NA), 2L, c(5L, 5L)), list(c(5L, NA), 0, c(NA_integer_, NA_integer_)), list(c(5L, NA), NaN, c(5L, 5L)),
    list(c(.Machine$integer.max, -.Machine$integer.max), FALSE, c(-.Machine$integer.max, .Machine$integer.max)),
    list(c(TRUE, FALSE), FALSE, c(0L, 1L)),
    list(c(2.5, -1, NA), TRUE, c(-1, 2.5)), list(c(2.5, -1, NA), FALSE, c(NA_real_, NA_real_)),
    list(c(-Inf, 1, Inf), FALSE, c(-Inf, Inf)), list(numeric(), TRUE, c(NA_real_, NA_real_)),
    list(c(NA, NA_real_), TRUE, c(NA_real_, NA_real_)), list(1e300, FALSE, c(1e300, 1e300)),
    list(c(1, NaN, 3), TRUE, c(NaN, NaN)), list(c(NaN, NA), FALSE, c(NA_real_, NA_real_)),
    list(c(NA, NaN), TRUE, c(NaN, NaN)), list(c(0, -0), TRUE, c(0, 0))
  )
  got <- lapply(cases, function(cs) K("range", cs[[1]], cs[[2]]))
  expect_identical(got, lapply(cases, `[[`, 3))
  # NA and NaN are told apart by the payload, not merely as NaN.
  expect_true(is.na(K("range", c(NA, 1), FALSE)[1]) && !is.nan(K("range", c(NA, 1), FALSE)[1]))
  expect_true(is.nan(K("range", c(NaN, 1), FALSE)[1]))
  set.seed(86)
  for (i in 1:50) {
    x <- sample(c(-1e6:1e6, NA), sample(1:20, 1), TRUE)
    expect_identical(K("range", x, TRUE), suppressWarnings(as.integer(range(x, na.rm = TRUE))))
    expect_identical(K("range", as.double(x), FALSE), as.double(range(x)))
  }
})

test_that("tlimits gives the bounds that the validation routines enforce", {
  codes <- c("t", "h", "d", "w", "m", "q", "y", "days", "weeks", "year")
  want <- list(c(-62167165200, 253402246800), c(0, 86400), c(DATE_MIN, DATE_MAX), c(WEEK_MIN, WEEK_MAX),
               c(0L, 119999L), c(0L, 39999L), c(0L, 9999L), c(DATE_MIN, DATE_MAX), c(WEEK_MIN, WEEK_MAX),
               c(0L, 9999L))
  expect_identical(lapply(codes, function(cd) K("tlimits", cd)), want)
  for (k in c("y", "q", "m", "w", "d")) {
    lim <- K("tlimits", k)
    v <- K(paste0("validate_", k), c(lim, lim[1] - 1L, lim[2] + 1L))
    expect_identical(v, c(lim, NA, NA), label = k)
  }
  # A code of no kind, or none at all, answers NULL; only the first string counts.
  for (cd in list("x", "", NA_character_, character(), "D", " d")) expect_null(K("tlimits", cd))
  expect_identical(K("tlimits", c("q", "t")), c(0L, 39999L))
  expect_error(K("tlimits", 1), "character")
  expect_error(K("tlimits", NULL), "character")
})

test_that("engine_facts states what the routines do", {
  f <- K("engine_facts")
  expect_identical(f$limits, lapply(c(y = "y", q = "q", m = "m", w = "w", d = "d", t = "t", h = "h"),
                                    function(cd) K("tlimits", cd)))
  # The day blocks are exactly the multiples that floor_d and ceiling_d take.
  takes <- Filter(function(n) !is.na(K("floor_d", 19919L, n)) && !is.na(K("ceiling_d", 19919L, n)), 0:400)
  expect_identical(takes, f$day_blocks)
  # The zone code of the k-th name of the zone list.
  zones <- c("AAA", "BBB", "CCC")
  L_EN <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
            c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")
  r <- K("strpkalo", c("2024-07-15 10:00 AAA", "2024-07-15 10:00 CCC"), "%Y-%m-%d %H:%M %Z", "t", 1L, L_EN,
         zones, 69L)
  expect_identical(r[[3L]], c(1L, 3L) * f$zone_name_step)
  # Each full answer is the one a vector at the start of the coarser unit gets.
  full <- list(q = K("res_q", c(8080L, 8084L)), m = K("res_m", c(24240L, 24252L)), w = K("res_w", c(2609L, 2662L)),
               d = c(K("res_d", c(19905L, 19936L)), K("res_d", c(19919L, 19926L))),
               s = K("res_s", c(0, 120)), min = K("res_min", c(0, 7200)), h = K("res_h", c(0, 172800)))
  expect_identical(lapply(f$res_full, as.double), lapply(full, as.double))
})

# ---- bad inputs ----------------------------------------------------------------
test_that("wrong argument types are clean R errors and extreme values return cleanly", {
  for (f in c("res_y", "res_q", "res_m", "res_w", "res_d", "res_i")) {
    expect_error(K(f, 1.5), "integer")
    expect_error(K(f, "a"), "integer")
    expect_type(K(f, c(.Machine$integer.max, -.Machine$integer.max, 0L)), "integer")
  }
  for (f in c("res_s", "res_subs", "res_min", "res_h", "tunit")) {
    expect_error(K(f, 1L), "double")
    expect_error(K(f, NULL), "double")
    expect_length(K(f, c(1e300, -1e300, Inf, -Inf, NaN, NA, .Machine$double.xmin, -0)), 1L)
  }
  expect_error(K("range", "a", TRUE), "integer or double")
  expect_error(K("range", list(1), TRUE), "integer or double")
  expect_error(K("range", 1L, "TRUE"), "flag")
  expect_identical(K("res_w", c(-.Machine$integer.max, .Machine$integer.max)),
                   K("res_w", c(-.Machine$integer.max, .Machine$integer.max)))
})

test_that("the routines survive garbage collection at every allocation", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- K("res_y", c(2000L, 2010L))
  b <- K("res_s", c(0, 0.5))
  d <- K("res_subs", 0.25)
  r <- K("range", c(3L, NA, 1L), TRUE)
  l <- K("tlimits", "t")
  u <- K("tunit", 7200)
  gctorture(FALSE)
  expect_identical(list(a, b, d, r, l, u),
                   list(10L, 0L, 0.049999999999999996, c(1L, 3L), c(-62167165200, 253402246800), "h"))
})

# ---- steps -----------------------------------------------------------------------
# The reference reads seconds as microseconds by the library's rule (whole
# seconds plus the rounded microseconds of the fraction) and takes Euclid's
# algorithm over the differences of present neighbours, in doubles (exact for
# the counts below 2^53 used here).
step_ref <- function(x) {
  if (is.double(x)) {
    ok <- is.finite(x) & abs(x) < 2^42
    f <- floor(x)
    x <- ifelse(ok, f * 1e6 + round((x - f) * 1e6), NA)
  }
  d <- abs(diff(as.double(x)))
  d <- d[!is.na(d)]
  if (!length(d)) return(NA_real_)
  g <- 0
  for (v in d) while (v > 0) { r <- g %% v; g <- v; v <- r }
  if (is.double(x)) g / 1e6 else g
}

test_that("res_step gives the step of the differences, exact on the microsecond grid", {
  cases <- list(
    list(c(0L, 6L, 15L), 3), list(c(15L, 6L, 0L), 3), list(c(0L, NA, 5L, 15L), 10),
    list(c(7L, 7L, 7L), 0), list(c(7L, NA, 8L), NA_real_), list(5L, NA_real_), list(integer(), NA_real_),
    list(c(-.Machine$integer.max, .Machine$integer.max), 4294967294),
    list(c(0, 0.01, 0.02, 0.03), 0.01), list(c(0, 1e-6, 864000), 1e-6), list(c(0, 900, 2700, 3600), 900),
    list(c(0.25, 0.5, 1.5), 0.25), list(c(1, NA, 2, NaN, 4, Inf, 8, 12), 4), list(c(2, 2), 0),
    list(c(0, 2^43, 10), NA_real_), list(c(-1.5, -0.5, 2.5), 1), list(c(NA_real_, NA), NA_real_),
    list(c(-62167165200, 253402246800), 315569412000)
  )
  expect_identical(lapply(cases, function(cs) K("res_step", cs[[1]])), lapply(cases, `[[`, 2))
  expect_identical(K("res_step", c(a = 0L, b = 4L)), 4)
  expect_error(K("res_step", "a"), "integer or double")
  expect_error(K("res_step", list(1)), "integer or double")
})

test_that("res_step agrees with Euclid's algorithm on random grids", {
  set.seed(82)
  for (i in 1:300) {
    n <- sample(c(2:6, 50), 1)
    step <- sample(c(1, 7, 250, 1000, 15e6, 86400e6, sample.int(1e6, 1)), 1)
    us <- sample(-2e9:2e9, 1) + step * cumsum(sample(c(0:3, 12), n, TRUE))
    x <- us / 1e6 * sample(c(-1, 1), 1)
    x[sample(n, sample(0:2, 1))] <- NA
    expect_identical(K("res_step", x), step_ref(x), info = paste(format(x, digits = 17), collapse = " "))
    xi <- as.integer(round(us / 1e3) %% 2e9)
    expect_identical(K("res_step", xi), step_ref(xi))
  }
})

test_that("res_step survives garbage collection", {
  r <- under_gctorture(list(K("res_step", c(0, 0.5, 2)), K("res_step", c(1L, 4L))))
  expect_identical(r, list(0.5, 3))
})
