# Time differences and intervals as text: the readers (parse_tdiff_yqmwd,
# parse_tdiff_t, parse_tinterval) and the writers and layouts
# (tdiff_yqmwd2char, tdiff_t2char, aux_tdiff, format_tdiff, tinterval2char,
# format_tinterval).

# A reader's answer as (values, unit), or NULL.
rd <- function(name, x) {
  r <- K(name, x)
  if (is.null(r)) NULL else list(unname(r[[1]]), r[[2]])
}
NAi <- NA_integer_

# ---- parse_tdiff_yqmwd --------------------------------------------------------------
test_that("parse_tdiff_yqmwd reads counts of calendar units, and answers NULL for other vectors", {
  cases <- list(
    list(c("3 months", "-2 months", " month", "m"), list(c(3L, -2L, 1L, 1L), "m")),
    list(c("3 months", "1 week"), NULL),
    list(c("5days", "5 days", "5_days", "5 d", "\t5\nday "), list(rep(5L, 5), "d")),
    list("5 dayz", NULL),
    list("5", NULL),
    list("5 Days", NULL),             # unit letters are lower case
    list("5 x", NULL),
    list("+5 days", NULL),
    list("- 5 days", NULL),           # a digit must follow the sign at once
    list("-", NULL),
    list("3 months (approx.)", list(3L, "m")),
    list("3 months (a) ", list(3L, "m")),
    list("3 months (a) b", NULL),
    list("3 years (approx.)", NULL),  # years carry no remark
    list("3 months (x", NULL),
    list("month (x)", NULL),          # nor does a unit alone
    list("month 2", NULL),
    list(c("3652425 days", "3652426 days", "-3652424 d", "-3652425 d"), list(c(3652425L, NAi, -3652424L, NAi), "d")),
    list("12345678 days", NULL),
    list("0000003 q", list(3L, "q")),
    list(c("521775 w", "-521774 w", "521776 w", "-521775 w"), list(c(521775L, -521774L, NAi, NAi), "w")),
    list(c("120000 m", "-119999 m", "120001 m", "-120000 m"), list(c(120000L, -119999L, NAi, NAi), "m")),
    list(c("40000 q", "-39999 q", "40001 q", "-40000 q"), list(c(40000L, -39999L, NAi, NAi), "q")),
    list(c("10000 years", "-9999 y", "10001 y", "-10000 y"), list(c(10000L, -9999L, NAi, NAi), "y")),
    list(c("2 weeks", NA, "", "  ", " NA ", "week"), list(c(2L, NAi, NAi, NAi, NAi, 1L), "w")),
    list(c(NA, "", " NA "), NULL),
    list(character(), NULL),
    list("NAN", NULL),
    list("2 quarter", list(2L, "q")),
    list(c("1 quarters", "q"), list(c(1L, 1L), "q")),
    list("1 quarterly", NULL),
    list("1 d\u00e9", NULL)           # a byte of 128 or more continues the name
  )
  expect_identical(lapply(cases, function(cs) rd("parse_tdiff_yqmwd", cs[[1]])), lapply(cases, `[[`, 2))
})

test_that("every unit name of the table is read, and names give way to longer ones", {
  names_y <- list(d = c("d", "day", "days"), w = c("w", "week", "weeks"), m = c("m", "month", "months"),
                  q = c("q", "quarter", "quarters"), y = c("y", "year", "years"))
  got <- lapply(names(names_y), function(u) rd("parse_tdiff_yqmwd", paste0("7", names_y[[u]])))
  expect_identical(got, lapply(names(names_y), function(u) list(rep(7L, 3), u)))
  names_t <- list(c("d", "day", "days"), c("h", "hour", "hours"), c("m", "min", "mins", "minute", "minutes"),
                  c("s", "sec", "secs", "second", "seconds"))
  value <- c(86400, 3600, 60, 1)
  got <- Map(function(nm, v) rd("parse_tdiff_t", paste("2", nm)), names_t, value)
  expect_identical(unname(got), Map(function(nm, v) list(rep(2 * v, length(nm)), "t"), names_t, value))
  # Seconds units are not calendar units, and the other way round.
  expect_null(K("parse_tdiff_yqmwd", "2 hours"))
  expect_null(K("parse_tdiff_t", "2 weeks"))
})

# ---- parse_tdiff_t ----------------------------------------------------------------------
test_that("parse_tdiff_t reads days, hours, minutes and seconds in order", {
  cases <- list(
    list("1 day 2 hours 3 mins 4.5 secs", 93784.5),
    list("1d02h03m04.5s", 93784.5),
    list("1d2h", 93600),
    list("-1 hour 30 min", -5400),
    list("2 hours 1 day", NULL),
    list("1 hour 2 hours", NULL),
    list("1.5 hours", NULL),
    list("1. hours", NULL),
    list("hours", 3600), list("min", 60), list(" s ", 1),
    list("day", NULL), list("d", NULL),
    list("90 s (1.5 min)", 90),
    list("90 s (1.5 min", NULL),
    list("90 s (a) b", NULL),
    list("1h (a) 2m", NULL),
    list("90", NULL),
    list("-", NULL),
    list("- 5s", NULL),
    list("1h -30m", NULL),
    list("1h,30m", NULL),
    list(".5s", NULL),
    list("0.1234567s", 0.123456),     # digits past the microsecond are ignored
    list("4.s", 4),
    list("1_h_1_s", 3601),
    list(c("3652423d18h", "-3652423 days 18 hours", "3652423d18h00m01s", "3652424 days"),
         c(315569412000, -315569412000, NA, NA)),
    list("315569412000 s", NULL),       # twelve digits: not a number part
    list(c(NA, "", " NA ", "1s"), c(NA, NA, NA, 1)),
    list(c(NA, "", " NA "), NULL),
    list(character(), NULL),
    list("9999999d9999999h9999999m9999999.999999s", NA_real_)
  )
  expect_identical(lapply(cases, function(cs) {
    r <- rd("parse_tdiff_t", cs[[1]])
    if (!is.null(r)) expect_identical(r[[2]], "t")
    r[[1]]
  }), lapply(cases, `[[`, 2))
})

test_that("the readers keep names and read long vectors whole", {
  r <- K("parse_tdiff_yqmwd", c(a = "1 d", b = "2 d"))
  expect_identical(names(r[[1]]), c("a", "b"))
  r <- K("parse_tdiff_t", c(a = "1 s", b = NA))
  expect_identical(r[[1]], c(a = 1, b = NA))
  expect_null(K("parse_tdiff_t", c(rep("1s", 1000), "bad")))
})

# ---- parse_tinterval -------------------------------------------------------------------
test_that("parse_tinterval splits at exactly one separator and drops remarks", {
  pt <- function(x, sep = " -- ") {
    r <- K("parse_tinterval", x, sep)
    if (is.null(r)) NULL else lapply(r, unname)
  }
  se <- function(s, e) list(start = s, end = e)
  cases <- list(
    list("2020-01-01 -- 2020-12-31 (366 days)", se("2020-01-01", "2020-12-31 ")),
    list("NA -- 2021", se(NA_character_, "2021")),
    list(" ... --  ..\t.", se(NA_character_, NA_character_)),
    list(" -- ", se(NA_character_, NA_character_)),
    list(" a  --  b ", se(" a ", " b ")),
    list("2020 -- 2021 -- 2022", NULL),
    list("2020 - 2021", NULL),
    list(NA_character_, NULL),
    list("a -- b (c", NULL),
    list("a -- b (c) d", NULL),
    list("a -- b (c) ", se("a", "b ")),
    list("a (x) -- b", se("a (x)", "b")),   # the remark follows the separator
    list(" -", NULL),                         # shorter than the separator
    list(character(), se(character(), character()))
  )
  expect_identical(lapply(cases, function(cs) pt(cs[[1]])), lapply(cases, `[[`, 2))
  # Occurrences are counted at every byte, overlapping ones included.
  expect_null(pt("a---b", "--"))
  expect_identical(pt("a--b", "--"), se("a", "b"))
  # A missing or empty separator cannot split anything.
  expect_null(pt("a--b", character()))
  expect_null(pt("a--b", NA_character_))
  expect_null(pt("a--b", ""))
  r <- K("parse_tinterval", c(x = "1 -- 2", y = "3 -- 4"), " -- ")
  expect_identical(r, list(start = c(x = "1", y = "3"), end = c(x = "2", y = "4")))
  u <- K("parse_tinterval", "d\u00e9but -- fin", " -- ")
  expect_identical(u$start, "d\u00e9but")
})

# ---- tdiff_yqmwd2char and the round trip through parse_tdiff_yqmwd ----------------------
test_that("tdiff_yqmwd2char writes the count and the unit letter", {
  expect_identical(K("tdiff_yqmwd2char", c(a = 5L, b = -12L, c = 0L, d = NA), "d"), c(a = "5d", b = "-12d", c = "0d", d = NA))
  expect_identical(K("tdiff_yqmwd2char", c(-12L, 0L), "m"), c("-12m", "0m"))
  expect_identical(K("tdiff_yqmwd2char", c(.Machine$integer.max, -.Machine$integer.max), "y"), c("2147483647y", "-2147483647y"))
  expect_identical(K("tdiff_yqmwd2char", c(1L, NA), "z"), c(NA_character_, NA))
  expect_identical(K("tdiff_yqmwd2char", c(x = 1L), character()), c(x = NA_character_))
  expect_identical(K("tdiff_yqmwd2char", integer(), "d"), character())
})

test_that("every count written by tdiff_yqmwd2char reads back to itself", {
  spans <- c(y = 9999L, q = 39999L, m = 119999L, w = 521774L, d = 3652424L)
  set.seed(61)
  for (u in names(spans)) {
    s <- spans[[u]]
    x <- if (u == "d") c(-s, s + 1L, 0L, sample(seq.int(-s, s + 1L), 2e5)) else seq.int(-s, s + 1L)
    r <- K("parse_tdiff_yqmwd", K("tdiff_yqmwd2char", x, u))
    expect_identical(r, list(x, u), label = u)
  }
})

# ---- tdiff_t2char and the round trip through parse_tdiff_t --------------------------------
test_that("tdiff_t2char lays a vector of seconds out with one layout", {
  cases <- list(
    list(30, "30s"), list(90, "0h01m30s"), list(3600, "1h"), list(c(3600, 60), c("1h00m", "0h01m")),
    list(c(0, 3600), c("0h", "1h")), list(0, "0s"), list(90000, "1d01h"), list(93784.5, "1d02h03m04.5s"),
    list(-45.5, "-45.5s"), list(c(0.25, 61), c("0.25s", "0h01m01.00s")), list(c(NA, Inf), c(NA_character_, NA)),
    list(c(0, NA), c("0s", NA)), list(c(7200, 0), c("2h", "0h")), list(c(NaN, -Inf), c(NA_character_, NA)),
    list(c(86400, 1), c("1d00h00m00s", "1s")),
    list(c(90060, 0.5), c("1d01h01m00.0s", "0.5s")),
    list(-315569412000, "-3652423d18h"),
    list(c(0.000001, 1), c("0.000001s", "1.000000s")),
    list(c(-1e-7, 0), c("0s", "0s")),     # rounds to zero: no sign
    list(315569412000.5, NA_character_),   # past the valid range: no text
    list(1e300, NA_character_),
    # A fraction that rounds to a whole second is carried onward.
    list(59.9999997, "0h01m"), list(86399.9999996, "1d00h"), list(c(1.9999999, 0.5), c("2.0s", "0.5s")),
    list(-3599.9999999, "-1h")
  )
  expect_identical(lapply(cases, function(cs) K("tdiff_t2char", cs[[1]])), lapply(cases, `[[`, 2))
  expect_identical(K("tdiff_t2char", c(a = 1, b = 2)), c(a = "1s", b = "2s"))
  expect_identical(K("tdiff_t2char", numeric()), character())
})

test_that("every difference written by tdiff_t2char reads back to the same seconds", {
  set.seed(62)
  n <- 20000
  mag <- 10^runif(n, -6, log10(315569412000))
  whole <- floor(mag)
  us <- sample(c(0, 500000, 250000, 1, 999999, sample.int(999999, 1)), n, replace = TRUE) * (runif(n) < 0.7)
  x <- (whole + us / 1e6) * sample(c(-1, 1), n, replace = TRUE)
  x <- c(x, 0, 315569412000, -315569412000, 86400, 3600, 60, 1, 0.000001)
  x <- x[abs(x) <= 315569412000]
  back <- function(txt) K("parse_tdiff_t", txt)[[1]]
  # As one vector (one layout for all), and element by element (own layouts).
  expect_identical(back(K("tdiff_t2char", x)), x)
  one <- vapply(x[1:2000], function(v) K("tdiff_t2char", v), "")
  expect_identical(back(one), x[1:2000])
  # Whole hours or minutes only, so the shorter layouts are also read back.
  h <- sample(-1e6:1e6, 500) * 3600
  expect_identical(back(K("tdiff_t2char", h)), h)
  m <- sample(-1e6:1e6, 500) * 60
  expect_identical(back(K("tdiff_t2char", m)), m)
})

# ---- aux_tdiff ----------------------------------------------------------------------------
# The approximate equivalents as plain R arithmetic, for a cross-check.
aux_ref <- function(x, type) {
  miss <- is.na(x)
  x[miss] <- 0L
  a <- abs(x)
  sg <- ifelse(x < 0, "-", "")
  tenths <- function(w, u) paste0(w %/% 10, ifelse(w %% 10 != 0, paste0(".", w %% 10), ""), u)
  rnd <- function(v) sign(v) * floor(abs(v) + 0.5)
  out <- switch(type,
    d = {
      w <- rnd(a / 3.044)
      y <- w > 119
      w[y] <- rnd(a[y] / 36.52425)
      ifelse(a > 29, paste0("~", sg, tenths(w, ifelse(y, "y", "m"))), "")
    },
    w = ifelse(a > 51, paste0("~", sg, tenths(rnd(a / 5.21775), "y")), ""),
    m = {
      r <- a %% 12
      f <- ifelse(r == 0, "", ifelse(r == 6, ".5", sprintf(".%02d", as.integer(rnd(100 * r / 12)))))
      ifelse(a > 11, paste0(sg, a %/% 12, f, "y"), "")
    },
    q = ifelse(a > 3, paste0(sg, a %/% 4, c("", ".25", ".5", ".75")[a %% 4 + 1], "y"), ""),
    rep("", length(x)))
  out[miss] <- ""
  out
}

test_that("aux_tdiff writes approximate equivalents in months or years", {
  cases <- list(
    list(c(29L, 30L, -30L, NA, 365L, 366L, 45L, -400L), "d", c("", "~1m", "~-1m", "", "~1y", "~1y", "~1.5m", "~-1.1y")),
    list(c(12L, 18L, 6L, -13L, 11L), "m", c("1y", "1.5y", "", "-1.08y", "")),
    list(c(4L, 7L, 3L, -5L), "q", c("1y", "1.75y", "", "-1.25y")),
    list(c(60L, 51L, NA), "w", c("~1.1y", "", "")),
    list(c(100L, NA), "y", c("", "")),
    list(100L, character(), ""),
    list(c(.Machine$integer.max, -.Machine$integer.max), "d", c("~5879610.5y", "~-5879610.5y"))
  )
  expect_identical(lapply(cases, function(cs) K("aux_tdiff", cs[[1]], cs[[2]])), lapply(cases, `[[`, 3))
  expect_null(names(K("aux_tdiff", c(a = 100L), "d")))
  set.seed(63)
  for (u in c("d", "w", "m", "q", "y")) {
    x <- c(sample(-4e6:4e6, 20000), -200:200, NA)
    expect_identical(K("aux_tdiff", x, u), aux_ref(x, u), label = u)
  }
})

# ---- layouts -------------------------------------------------------------------------------
test_that("format_tdiff aligns differences and their equivalents", {
  expect_identical(K("format_tdiff", c("5d", "45d", NA), c("", "~1.5m", "")), c(" 5d        ", "45d (~1.5m)", " NA        "))
  expect_identical(K("format_tdiff", c(a = "5d", b = "45d"), c("", "")), c(a = " 5d", b = "45d"))
  expect_identical(K("format_tdiff", c("1d", "2d"), c(NA, "x")), c("1d (NA)", "2d (x) "))
  # aux is read over its own length; lines past it have no equivalent.
  expect_identical(K("format_tdiff", c("1d", "22d"), "~1m"), c(" 1d (~1m)", "22d      "))
  expect_identical(K("format_tdiff", c("1d", "22d"), character()), c(" 1d", "22d"))
  expect_identical(K("format_tdiff", character(), character()), character())
  expect_identical(K("format_tdiff", c("", ""), c("", "")), c("", ""))
  # Texts of any length are laid out in full, every line equally wide.
  set.seed(64)
  rs <- function(n, w) vapply(sample.int(w, n, TRUE) - 1L, function(k) strrep("x", k), "")
  txt <- c(rs(50, 120), NA)
  aux <- c(rs(50, 90), NA)
  out <- K("format_tdiff", txt, aux)
  expect_length(unique(nchar(out)), 1)
  expect_identical(nchar(out[1]), max(nchar(txt), na.rm = TRUE) + max(nchar(aux), na.rm = TRUE) + 3L)
  expect_true(all(mapply(function(o, t) grepl(t, o, fixed = TRUE), out[1:50], txt[1:50])))
})

test_that("tinterval2char and format_tinterval lay intervals out in columns", {
  expect_identical(K("tinterval2char", c("2020", "2021-01", NA, "2022")), c(" 2020   --   ...  ", "2021-01 --  2022  "))
  expect_identical(K("tinterval2char", c(a = "1", b = "2", c = "3")), "1 -- 2")  # odd last text unread
  expect_identical(K("tinterval2char", "1"), character())
  expect_identical(K("tinterval2char", character()), character())
  expect_identical(K("tinterval2char", c(NA_character_, NA)), "... -- ...")
  expect_identical(K("format_tinterval", c("2020", "2021-01", NA, "2022"), c("1y", ""), " to ", "open"),
                   c(" 2020   to  open   (1y)", "2021-01 to  2022       "))
  expect_identical(K("format_tinterval", c("2020", "2021-01", NA, "2022"), c("", ""), " to ", "open"),
                   c(" 2020   to  open  ", "2021-01 to  2022  "))
  expect_identical(K("format_tinterval", c("a", "b", "c", "d", "e"), c("", NA), "|", "-"), c("a|c     ", "b|d (NA)"))
  # Missing parameters: no separator, "NA" for open bounds, no aux column.
  expect_identical(K("format_tinterval", c("a", NA), character(), character(), NA_character_), "a NA")
  # Texts of any length are laid out in full, every line equally wide.
  set.seed(65)
  rs <- function(n, w) vapply(sample.int(w, n, TRUE) - 1L, function(k) strrep("y", k), "")
  x <- c(rs(60, 200), NA, NA)
  out1 <- K("tinterval2char", x)
  w <- max(nchar(x), 3L, na.rm = TRUE)
  expect_identical(unique(nchar(out1)), 2L * w + 4L)
  aux <- c(rs(30, 80), NA)
  out2 <- K("format_tinterval", x, aux, " <-> ", "(open)")
  expect_length(unique(nchar(out2)), 1)
  expect_identical(nchar(out2[1]), 2L * w + 5L + max(nchar(aux), na.rm = TRUE) + 3L)
  u <- K("format_tinterval", c("\u00e9t\u00e9", "hiver"), "", " - ", "NA")
  expect_identical(Encoding(u), "UTF-8")
  expect_identical(u, "\u00e9t\u00e9 - hiver")  # widths count bytes
})

# ---- bad arguments --------------------------------------------------------------------------
test_that("wrong argument types are clean errors", {
  expect_error(K("parse_tdiff_yqmwd", 1L), "character")
  expect_error(K("parse_tdiff_t", NULL), "character")
  expect_error(K("parse_tinterval", 1, " -- "), "character")
  expect_error(K("parse_tinterval", "a -- b", 1), "character")
  expect_error(K("tdiff_yqmwd2char", 1.5, "d"), "integer")
  expect_error(K("tdiff_yqmwd2char", 1L, 1L), "character")
  expect_error(K("tdiff_t2char", 1L), "double")
  expect_error(K("aux_tdiff", "1", "d"), "integer")
  expect_error(K("format_tdiff", 1, ""), "character")
  expect_error(K("format_tdiff", "1", NULL), "character")
  expect_error(K("tinterval2char", list("a", "b")), "character")
  expect_error(K("format_tinterval", c("a", "b"), "", 1, "NA"), "character")
  expect_error(K("format_tinterval", c("a", "b"), "", "-", NULL), "character")
  # Logical data is integer storage.
  expect_identical(K("tdiff_yqmwd2char", c(TRUE, NA), "d"), c("1d", NA))
})

test_that("the text routines survive gctorture", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- K("parse_tdiff_yqmwd", c(x = "3 months", y = "m"))
  b <- K("parse_tdiff_t", c(x = "1d2h", y = NA))
  c <- K("parse_tinterval", c(x = "1 -- 2", y = "NA -- 3"), " -- ")
  d <- K("tdiff_t2char", c(x = 93784.5, y = 0))
  e <- K("format_tdiff", c(x = "5d", y = NA), c("~1m", ""))
  f <- K("format_tinterval", c("a", NA, "b", "c"), c("1y", ""), " - ", "open")
  gctorture(FALSE)
  expect_identical(a, list(c(x = 3L, y = 1L), "m"))
  expect_identical(b, list(c(x = 93600, y = NA), "t"))
  expect_identical(c, list(start = c(x = "1", y = NA), end = c(x = "2", y = "3")))
  expect_identical(d, c(x = "1d02h03m04.5s", y = "0.0s"))
  expect_identical(e, c(x = "5d (~1m)", y = "NA      "))
  expect_identical(f, c(" a   -  b   (1y)", "open -  c       "))
})
