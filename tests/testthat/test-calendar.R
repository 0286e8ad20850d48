# Year, quarter, month, week and date indices; year fractions; floor and
# ceiling by calendar unit.

int_max <- .Machine$integer.max

check_table <- function(cases) {
  for (cs in cases) {
    got <- do.call(K, c(list(cs[[1]]), cs[-c(1, length(cs))]))
    expect_identical(got, cs[[length(cs)]], info = cs[[1]])
  }
}

test_that("year, quarter and month routines follow their rules at the limits", {
  check_table(list(
    list("validate_y", c(-1L, 0L, 9999L, 10000L, NA), c(NA, 0L, 9999L, NA, NA)),
    list("validate_q", c(-1L, 0L, 39999L, 40000L, NA), c(NA, 0L, 39999L, NA, NA)),
    list("validate_m", c(-1L, 0L, 119999L, 120000L, NA), c(NA, 0L, 119999L, NA, NA)),
    list("is_leap_year", c(0L, 1900L, 2000L, 2023L, 2024L, 10000L, -4L, NA),
         c(TRUE, FALSE, TRUE, FALSE, TRUE, NA, NA, NA)),
    list("q2y", c(39999L, 0L, 7881L, NA), c(9999L, 0L, 1970L, NA)),
    list("q2qrtr", c(39999L, 0L, 7881L, NA), c(4L, 1L, 2L, NA)),
    list("m2y", c(119999L, 0L, NA), c(9999L, 0L, NA)),
    list("m2mnth", c(119999L, 0L, 23645L, NA), c(12L, 1L, 6L, NA)),
    list("m2q", c(119999L, 0L, 23645L, NA), c(39999L, 0L, 7881L, NA)),
    list("y2q", c(9999L, 0L, NA), c(39996L, 0L, NA)),
    list("y2m", c(9999L, 0L, NA), c(119988L, 0L, NA)),
    list("q2m", c(39999L, 0L, NA), c(119997L, 0L, NA))
  ))
})

test_that("week routines follow the ISO rules at the limits and year ends", {
  check_table(list(
    list("validate_w", c(-102790L, -102789L, 418985L, 418986L, NA), c(NA, -102789L, 418985L, NA, NA)),
    list("d2w", c(-719528L, -719527L, -719526L, -4L, -3L, 0L, 3L, 4L, 2932896L, NA),
         c(NA, NA, -102789L, -1L, 0L, 0L, 0L, 1L, 418985L, NA)),
    list("w2d", c(0L, -102789L, 418985L, NA), c(-3L, -719526L, 2932892L, NA)),
    list("w2y", c(0L, -102789L, 418985L, 2870L, 2661L, NA), c(1970L, 0L, 9999L, 2025L, 2020L, NA)),
    list("w2week", c(0L, -102789L, 418985L, 2870L, 2661L, NA), c(1L, 1L, 52L, 1L, 53L, NA)),
    list("y2w", c(1970L, 0L, 1L, 9999L, 10000L, -1L, NA), c(0L, -102789L, -102737L, 418934L, NA, NA, NA)),
    list("weeks_in_year", c(0L, 2004L, 2015L, 2020L, 2021L, 2026L, 1900L, 9999L, NA),
         c(52L, 53L, 53L, 53L, 52L, 53L, 52L, 52L, NA))
  ))
})

test_that("date routines follow their rules at the limits", {
  check_table(list(
    list("validate_d", c(-719529L, -719528L, 2932896L, 2932897L, NA), c(NA, -719528L, 2932896L, NA, NA)),
    list("d2y", c(0L, -719528L, 2932896L, NA), c(1970L, 0L, 9999L, NA)),
    list("d2q", c(0L, 2932896L, NA), c(7880L, 39999L, NA)),
    list("d2m", c(0L, 2932896L, NA), c(23640L, 119999L, NA)),
    list("d2day", c(0L, 2932896L, -719469L, NA), c(1L, 31L, 29L, NA)),
    list("day_of_year", c(0L, 20088L, 19722L, NA), c(1L, 366L, 365L, NA)),
    list("day_of_week", c(0L, -1L, -3L, -719528L, 2932896L, NA), c(4L, 3L, 1L, 6L, 5L, NA)),
    list("y2d", c(1970L, 0L, 9999L, NA), c(0L, -719528L, 2932532L, NA)),
    list("q2d", c(7880L, 39999L, 0L, NA), c(0L, 2932805L, -719528L, NA)),
    list("m2d", c(23640L, 0L, 119999L, NA), c(0L, -719528L, 2932866L, NA)),
    list("last_day_in_month", c(1L, 119999L, 23641L, NA), c(-719469L, 2932896L, 58L, NA)),
    list("days_in_month", c(1L, 24001L, 22801L, 3L, 0L, NA), c(29L, 29L, 28L, 30L, 31L, NA)),
    list("days_in_quarter", c(0L, 7600L, 8000L, 2L, 3L, 1L, NA), c(91L, 90L, 91L, 92L, 92L, 91L, NA)),
    list("d2jdn", c(0L, -719528L, NA), c(2440588L, 1721060L, NA)),
    list("jdn2d", c(2440588L, 1721060L, NA), c(0L, -719528L, NA)),
    list("easter", c(2024L, 2025L, 1818L, 2038L, 0L, 9999L, NA, -1L, 10000L),
         c(19813L, 20198L, -55437L, 24951L, -719429L, 2932618L, NA, NA, NA))
  ))
})

test_that("year fractions are exact to the last bit", {
  expect_identical(K("yqm2yf", c(0L, 7881L, NA), "q"), c(0, 1970.25, NA))
  expect_identical(K("yqm2yf", c(23641L, NA), "m"), c(1970 + 1 / 12, NA))
  expect_identical(K("yqm2yf", 23641L, "m"), 1970.0833333333333)
  expect_identical(K("yqm2yf", c(1970L, NA), "y"), c(1970, NA))
  expect_identical(K("w2yf", c(0L, 2661L, -102789L, NA)), c(1970, 2020 + 52 / 53, 0, NA))
  expect_identical(K("d2yf", c(0L, 20088L, 19540L, -719528L, NA)),
                   c(1970, 2024 + 365 / 366, 2023 + 182 / 365, 0, NA))
  # An unknown or missing kind computes nothing: all NA, names kept.
  x <- c(a = 1L, b = 2L)
  for (kind in list("x", "", NA_character_, character(0), NULL))
    expect_identical(K("yqm2yf", x, kind), c(a = NA_real_, b = NA_real_))
})

test_that("every valid date agrees with an independent calendar", {
  skip_unless_full()
  skip_if_not_installed("clock")
  d <- ALL_DATES
  dt <- structure(as.double(d), class = "Date")
  ymd <- clock::as_year_month_day(dt)
  y <- clock::get_year(ymd); m <- clock::get_month(ymd); day <- clock::get_day(ymd)
  expect_identical(K("d2y", d), y)
  expect_identical(K("d2day", d), day)
  expect_identical(K("d2m", d), 12L * y + m - 1L)
  expect_identical(K("d2q", d), 4L * y + (m - 1L) %/% 3L)
  expect_identical(K("day_of_year", d), clock::get_day(clock::as_year_day(dt)))
  expect_identical(K("day_of_week", d), as.integer((d + 3L) %% 7L + 1L))
  iso <- clock::as_iso_year_week_day(dt)
  w <- K("d2w", d)
  ok <- d >= -719526L
  expect_identical(K("w2y", w[ok]), clock::get_year(iso)[ok])
  expect_identical(K("w2week", w[ok]), clock::get_week(iso)[ok])
  expect_identical(K("w2d", w[ok]), d[ok] - clock::get_day(iso)[ok] + 1L)
  # First day of the month plus the day of the month inverts the split.
  expect_identical(K("m2d", K("d2m", d)) + K("d2day", d) - 1L, d)
  expect_identical(K("y2d", y) + K("day_of_year", d) - 1L, d)
  expect_identical(K("d2yf", d), y + (K("day_of_year", d) - 1L) / ifelse(K("is_leap_year", y), 366, 365))
})

test_that("the parts of every valid date agree with the rules that define them", {
  # Without any other package: each part against its definition by the other
  # routines (the day of the year as the distance from 1 January, the quarter
  # through the month, the ISO week through the Thursday's day of the year).
  d <- ALL_DATES
  y <- K("d2y", d)
  expect_identical(K("day_of_year", d), d - K("y2d", y) + 1L)
  expect_identical(K("d2q", d), K("m2q", K("d2m", d)))
  ok <- d >= -719526L
  thu <- K("w2d", K("d2w", d[ok])) + 3L
  expect_identical(K("w2week", K("d2w", d[ok])), (K("day_of_year", thu) + 6L) %/% 7L)
})

test_that("every week, month and quarter index round-trips through its parts", {
  w <- seq.int(WEEK_MIN, WEEK_MAX)
  y <- K("w2y", w)
  expect_identical(K("y2w", y) + K("w2week", w) - 1L, w)
  expect_true(all(K("w2week", w) <= K("weeks_in_year", y)))
  expect_identical(K("w2yf", w), y + (K("w2week", w) - 1L) / K("weeks_in_year", y))
  m <- 0:119999
  expect_identical(K("y2m", K("m2y", m)) + K("m2mnth", m) - 1L, m)
  expect_identical(K("m2q", K("y2m", K("m2y", m))), K("y2q", K("m2y", m)))
  expect_identical(K("last_day_in_month", m) - K("m2d", m) + 1L, K("days_in_month", m))
  q <- 0:39999
  expect_identical(K("y2q", K("q2y", q)) + K("q2qrtr", q) - 1L, q)
  expect_identical(K("q2y", K("m2q", K("q2m", q))), K("q2y", q))
  expect_identical(K("q2d", q), K("m2d", K("q2m", q)))
  expect_identical(K("days_in_quarter", q),
                   K("days_in_month", K("q2m", q)) + K("days_in_month", K("q2m", q) + 1L) +
                     K("days_in_month", K("q2m", q) + 2L))
  yy <- 0:9999
  expect_identical(K("y2d", yy), K("m2d", K("y2m", yy)))
  expect_identical(K("weeks_in_year", 0:9998), K("y2w", 1:9999) - K("y2w", 0:9998))
})

test_that("Easter agrees with the anonymous Gregorian algorithm for every year", {
  y <- 0:9999
  a <- y %% 19; b <- y %/% 100; c <- y %% 100; d <- b %/% 4; e <- b %% 4
  f <- (b + 8) %/% 25; g <- (b - f + 1) %/% 3; h <- (19 * a + b - d - g + 15) %% 30
  i <- c %/% 4; k <- c %% 4; l <- (32 + 2 * e + 2 * i - h - k) %% 7
  m <- (a + 11 * h + 22 * l) %/% 451
  month <- (h + l - 7 * m + 114) %/% 31; day <- (h + l - 7 * m + 114) %% 31 + 1
  expect_identical(K("easter", y), K("m2d", as.integer(12L * y + month - 1L)) + as.integer(day) - 1L)
  expect_true(all(K("day_of_week", K("easter", y)) == 7L))
})

test_that("floor and ceiling follow their block rules", {
  check_table(list(
    list("floor_yqm", c(1969L, 1970L, 1979L, 1980L, NA), 10L, c(1960L, 1970L, 1970L, 1980L, NA)),
    list("floor_yqm", 23645L, 3L, 23643L),
    list("ceiling_y", c(9995L, 1970L, 1971L, NA), 10L, c(NA, 1970L, 1980L, NA)),
    list("ceiling_q", c(39998L, 5L), 4L, c(NA, 8L)),
    list("ceiling_m", c(1L, 0L, 119999L), 12L, c(12L, 0L, NA)),
    list("floor_w", c(2661L, 2660L, 2609L, NA), 2L, c(2659L, 2659L, 2609L, NA)),
    list("ceiling_w", c(2661L, 2660L), 2L, c(2662L, 2662L)),
    list("ceiling_w", 2663L, 13L, 2675L),
    list("ceiling_w", 418983L, 4L, NA_integer_),
    # a multiple that does not divide 52 steps past the year's end: 2020-W52
    # with 5 is 2021-W03, 2019-W52 with 7 is 2020-W05
    list("ceiling_w", c(2658L, 2660L, 2661L, 2608L), 5L, c(2659L, 2664L, 2662L, 2612L)),
    list("ceiling_w", 2608L, 7L, 2613L),
    # the R layer's ceilings keep to the floors' blocks: week 1 of the next year
    list("ceiling_w_ext", c(2658L, 2660L, 2661L, 2608L), 5L, c(2659L, 2662L, 2662L, 2609L)),
    list("ceiling_w_ext", c(2608L, 2663L), 7L, c(2609L, 2669L)),
    list("ceiling_w_ext", c(2661L, 2660L), 2L, c(2662L, 2662L)),
    list("ceiling_w_ext", 2663L, 13L, 2675L),
    list("ceiling_w_ext", c(418983L, WEEK_MIN - 1L, WEEK_MAX + 1L), 4L, rep(NA_integer_, 3)),
    list("floor_d", 19883L, 2L, 19881L),
    list("floor_d", 19883L, 3L, 19880L),
    list("ceiling_d", 19881L, 3L, 19884L),
    list("floor_d", 19773L, 15L, 19769L),
    list("ceiling_d", c(19773L, 19769L, 19755L), 15L, c(19783L, 19769L, 19769L))
  ))
  for (n in c(2L, 3L, 7L)) expect_identical(K("floor_d", -719528L, n), NA_integer_)
  for (n in c(15L, 30L)) expect_identical(K("floor_d", -719528L, n), -719528L)
  expect_identical(K("ceiling_d", 2932896L, 2L), 2932896L)
  for (n in c(3L, 7L, 15L, 30L)) expect_identical(K("ceiling_d", 2932896L, n), NA_integer_)
})

test_that("day floors and ceilings are the nearest block starts over every date", {
  skip_unless_full()
  d <- ALL_DATES
  wd <- K("day_of_week", d); md <- K("d2day", d)
  starts <- list(`2` = wd %in% c(1L, 3L, 5L), `3` = wd %in% c(1L, 4L), `7` = wd == 1L,
                 `15` = md %in% c(1L, 16L), `30` = md == 1L)
  for (n in names(starts)) {
    s <- d[starts[[n]]]
    i <- findInterval(d, s)
    fl <- s[ifelse(i == 0L, NA, i)]
    ce <- s[findInterval(d, s, left.open = TRUE) + 1L]
    expect_identical(K("floor_d", d, as.integer(n)), fl, info = n)
    expect_identical(K("ceiling_d", d, as.integer(n)), ce, info = n)
  }
})

test_that("week floors and ceilings stay on ISO block starts", {
  w <- seq.int(WEEK_MIN, WEEK_MAX)
  k0 <- K("w2week", w) - 1L
  for (n in c(2L, 4L, 13L, 26L)) {
    fl <- K("floor_w", w, n)
    expect_identical(K("w2y", fl), K("w2y", w))
    expect_identical((K("w2week", fl) - 1L) %% n, rep(0L, length(w)))
    expect_true(all(fl <= w & fl >= w - n))
    ce <- K("ceiling_w", w, n)
    ok <- !is.na(ce)
    expect_true(all(ce[ok] >= w[ok]))
    expect_true(all((K("w2week", ce[ok]) - 1L) %% n == 0L))
    expect_identical(ce[k0 %% n == 0L & k0 < 52L], w[k0 %% n == 0L & k0 < 52L])
  }
  # The R layer's ceiling is the earliest start of a floor block on or after
  # the week, for any multiple; for multiples that divide 52 it is ceiling_w.
  for (n in c(2L, 4L, 5L, 7L, 13L, 26L, 30L, 52L, 60L)) {
    starts <- w[K("floor_w", w, n) == w]
    want <- starts[findInterval(w, starts, left.open = TRUE) + 1L]
    got <- K("ceiling_w_ext", w, n)
    expect_identical(got, want, info = n)
    if (52L %% n == 0L) expect_identical(K("ceiling_w", w, n), got, info = n)
  }
})

test_that("a multiple of 1 returns the argument itself; bad multiples give all NA", {
  x <- structure(c(a = 3L, b = NA), class = "myclass", extra = "kept")
  for (r in c("floor_yqm", "ceiling_y", "ceiling_q", "ceiling_m", "floor_w", "ceiling_w", "ceiling_w_ext", "floor_d",
              "ceiling_d")) {
    expect_identical(K(r, x, 1L), x, info = r)
    for (bad in list(0L, -2L, NA_integer_, integer(0), NULL, NA_real_, 0))
      expect_identical(K(r, c(a = 3L, b = 5L), bad), c(a = NA_integer_, b = NA_integer_), info = r)
    # A whole double is the same multiple; anything else is an error.
    expect_identical(K(r, c(a = 3L, b = 5L), 7), K(r, c(a = 3L, b = 5L), 7L), info = r)
    for (bad in list(1.5, "2", list(2L))) expect_error(K(r, 1:2, bad), "multiple", info = r)
  }
  for (r in c("floor_d", "ceiling_d")) for (bad in c(4L, 5L, 14L, 31L, 60L))
    expect_identical(K(r, 1:3, bad), rep(NA_integer_, 3), info = paste(r, bad))
})

# Every element-wise routine of these families, with an argument that gives a
# typical valid input and its result type.
elementwise <- c(
  "validate_y", "is_leap_year", "validate_q", "q2y", "y2q", "q2qrtr", "validate_m", "m2y", "y2m",
  "m2q", "q2m", "m2mnth", "weeks_in_year", "validate_w", "w2week", "w2y", "y2w", "w2d", "d2w",
  "days_in_quarter", "days_in_month", "validate_d", "day_of_year", "day_of_week", "d2day", "d2y",
  "y2d", "d2q", "q2d", "d2m", "m2d", "last_day_in_month", "d2jdn", "jdn2d", "easter", "w2yf", "d2yf"
)

test_that("element-wise routines keep the conventions: empty, names, all NA", {
  extra <- list(yqm2yf = list("q"), floor_yqm = list(2L), ceiling_y = list(2L), ceiling_q = list(2L),
                ceiling_m = list(2L), floor_w = list(2L), ceiling_w = list(2L), floor_d = list(7L),
                ceiling_d = list(7L))
  routines <- c(lapply(stats::setNames(nm = elementwise), function(r) list()), extra)
  for (r in names(routines)) {
    type <- if (r == "is_leap_year") "logical" else if (r %in% c("w2yf", "d2yf", "yqm2yf")) "double" else "integer"
    call <- function(x) do.call(K, c(list(r, x), routines[[r]]))
    e <- call(integer(0))
    expect_identical(typeof(e), type, info = r)
    expect_length(e, 0)
    expect_identical(call(structure(integer(0), names = character(0))),
                     structure(vector(type, 0), names = character(0)), info = r)
    x <- c(a = 2000L, b = 1970L, c = NA)
    expect_identical(names(call(x)), c("a", "b", "c"), info = r)
    expect_null(names(call(unname(x))), info = r)
    na <- call(rep(NA_integer_, 4))
    expect_identical(na, rep(methods::as(NA, type), 4), info = r)
  }
})

test_that("out-of-contract integers never crash and overflow gives NA, not garbage", {
  extremes <- c(int_max, -int_max, int_max - 1L, -int_max + 1L, 0L, NA)
  for (r in elementwise) expect_length(K(r, extremes), length(extremes))
  for (r in c("floor_yqm", "ceiling_y", "ceiling_q", "ceiling_m", "floor_w", "ceiling_w", "floor_d", "ceiling_d"))
    for (n in c(2L, 3L, 7L, 15L, 30L, int_max)) expect_length(K(r, extremes, n), length(extremes))
  for (k in c("y", "q", "m")) expect_length(K("yqm2yf", extremes, k), length(extremes))
  expect_identical(K("y2q", c(int_max, -int_max)), c(NA_integer_, NA_integer_))
  expect_identical(K("y2m", c(int_max, -int_max)), c(NA_integer_, NA_integer_))
  expect_identical(K("d2jdn", int_max), NA_integer_)
  expect_identical(K("jdn2d", -int_max), NA_integer_)
  expect_identical(K("floor_yqm", -int_max, 2L), NA_integer_)  # -2^31 would be NA_integer_ by accident
})

test_that("wrong argument types are clean R errors", {
  for (r in elementwise) {
    expect_error(K(r, 1.5), "integer", info = r)
    expect_error(K(r, list(1L)), "integer", info = r)
    expect_error(K(r, "a"), "integer", info = r)
    expect_error(K(r, NULL), "integer", info = r)
  }
  expect_error(K("floor_yqm", 2.0, 2L), "integer")
  expect_error(K("yqm2yf", 2.0, "y"), "integer")
  # Logical data is integer storage and is accepted.
  expect_identical(K("validate_y", NA), NA_integer_)
})

test_that("small calls survive gctorture", {
  skip_unless_full()
  x <- c(a = 19919L, b = NA)
  got <- under_gctorture(list(K("d2y", x), K("floor_d", x, 7L), K("yqm2yf", x, "z"), K("w2yf", c(w = 0L)),
                              K("ceiling_w", x, 2L), K("is_leap_year", x)))
  expect_identical(got, list(c(a = 2024L, b = NA), c(a = 19919L, b = NA), c(a = NA_real_, b = NA_real_),
                             c(w = 1970), c(a = 19920L, b = NA), c(a = NA, b = NA)))
})
