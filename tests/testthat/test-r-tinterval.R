# Time intervals: construction from bounds and texts, vector behaviour,
# printing, and the interval operations against brute-force oracles.


bounds <- function(x) list(kalo:::raw_of(tint_start(x)), kalo:::raw_of(tint_end(x)))

test_that("intervals are built from bounds and read from texts", {
  cases <- list(
    list(tinterval("2024-01-01 -- 2024-03-31"), "date", list(19723L, 19813L)),
    list(tinterval(c("2024-01 -- 2024-03", " ... -- 2024-06", "2024-07 -- NA (open)")), "month",
         list(c(24288L, NA, 24294L), c(24290L, 24293L, NA))),
    list(tinterval("2024Q1 to 2024Q3", sep = " to "), "quarter", list(8096L, 8098L)),
    list(tinterval("2024-01-01 / 2024-02-01", kind = "month", sep = " / "), "month", list(24288L, 24289L)),
    list(tinterval(kalo("2024-07-15"), "2024-07-20"), "date", list(19919L, 19924L)),
    list(tinterval(NA, kalo(c("2024", "2025"))), "year", list(c(NA_integer_, NA), c(2024L, 2025L))),
    list(tinterval(c("2024-01-01", "2024-02-01"), "2024-12-31"), "date", list(c(19723L, 19754L), c(20088L, 20088L))),
    list(tinterval(from_hms(8, 0, 0), from_hms(c(12, 17), 0, 0)), "time", list(c(28800, 28800), c(43200, 61200))),
    list(tinterval(new_kalo(integer(), "week"), new_kalo(integer(), "week")), "week", list(integer(), integer()))
  )
  for (cs in cases) {
    expect_s3_class(cs[[1]], "kalo_tinterval")
    expect_identical(list(attr(cs[[1]], "kind"), bounds(cs[[1]])), list(cs[[2]], cs[[3]]))
  }
  t <- tinterval(new_kalo(0, "datetime", tz = "Asia/Tokyo"), new_kalo(3600, "datetime", tz = "UTC"))
  expect_identical(list(zone_of(tint_start(t)), zone_of(tint_end(t)), as.vector(tint_end(t))),
                   list("Asia/Tokyo", "Asia/Tokyo", 3600))
  r <- tinterval("2024-07-15 10:00:00Z -- 2024-07-15 12:30:00Z")
  expect_identical(list(attr(r, "kind"), bounds(r)), list("datetime", list(1721037600, 1721046600)))
  n <- tinterval(c(a = "2024 -- 2025", b = "2026 -- ..."))
  expect_identical(list(names(n), names(tint_start(n)), names(tint_end(n))), rep(list(c("a", "b")), 3))
})

test_that("intervals print aligned and read back what they print", {
  q <- tinterval(kalo(c("2024-01", "2024-04", NA)), kalo(c("2024-03", NA, "2023-12")))
  expect_identical(format(q), c("2024-01 -- 2024-03", "2024-04 --   ...  ", "  ...   -- 2023-12"))
  expect_identical(format(q, "%b %Y", sep = " to ", na = "open"),
                   c("Jan 2024 to Mar 2024", "Apr 2024 to   open  ", "  open   to Dec 2023"))
  expect_identical(tinterval(format(q)), q)
  expect_identical(tinterval(as.character(q, sep = "/"), sep = "/"), q)
  out <- capture.output(print(q))
  expect_identical(out[1], "<kalo month intervals[3]>")
  df <- data.frame(p = q, v = 1:3)
  expect_identical(capture.output(print(df))[2], "1 2024-01 -- 2024-03 1")
  expect_identical(df[2:3, "p"], q[2:3])
  t <- tinterval(new_kalo(c(0, 1.5), "datetime", tz = "UTC"), new_kalo(c(60, NA), "datetime", tz = "UTC"))
  expect_identical(format(t), c("1970-01-01 00:00:00.0Z -- 1970-01-01 00:01:00.0Z",
                                "1970-01-01 00:00:01.5Z --          ...          "))
})

test_that("intervals behave as vectors: [, [[, [<-, c, rep, ==, is.na", {
  q <- tinterval(c(a = "2024-01 -- 2024-03", b = "2024-04 -- 2024-06", c = "2024-07 -- ..."))
  expect_identical(length(q), 3L)
  expect_identical(bounds(q[c("c", "a")]), list(c(c = 24294L, a = 24288L), c(c = NA, a = 24290L)))
  expect_identical(bounds(q[-1]), lapply(bounds(q), `[`, -1))
  expect_identical(bounds(q[[2]]), list(24291L, 24293L))
  expect_identical(bounds(rev(q)), lapply(bounds(q), rev))
  expect_identical(bounds(rep(q[1:2], each = 2)), lapply(bounds(q[1:2]), rep, each = 2))
  expect_identical(bounds(c(q[1], q[3])), lapply(bounds(q), `[`, c(1, 3)))
  r <- q
  r[2] <- tinterval("2025-01 -- 2025-02")
  r[["c"]] <- "2030-01 -- 2030-12"
  expect_identical(bounds(r), list(c(a = 24288L, b = 24300L, c = 24360L), c(a = 24290L, b = 24301L, c = 24371L)))
  expect_identical(q == q[c(1, 3, 3)], c(a = TRUE, b = FALSE, c = TRUE))
  expect_identical(q != q, c(a = FALSE, b = FALSE, c = FALSE))
  expect_identical(is.na(q), c(a = FALSE, b = FALSE, c = FALSE))
  expect_identical(head(q, 1), q[1])
})

# Brute-force oracle: the first interval holding each point; integer
# intervals hold their end, double intervals stop before it.
match_oracle <- function(p, s, e, dbl) {
  vapply(p, function(v) {
    if (is.na(v)) return(NA_integer_)
    ok <- (is.na(s) | s <= v) & (is.na(e) | (if (dbl) v < e else v <= e))
    if (any(ok)) which(ok)[1L] else NA_integer_
  }, 1L)
}

test_that("tint_match and %in_tint% agree with a brute-force oracle", {
  set.seed(3)
  for (kind in c("date", "time")) {
    dbl <- kind == "time"
    for (rep in 1:8) {
      m <- sample(0:8, 1)
      s <- sample(c(NA, 0:50), m, replace = TRUE)
      w <- sample(0:10, m, replace = TRUE)
      e <- ifelse(is.na(s), sample(c(NA, 0:60), m, replace = TRUE), s + w)
      e[sample(m, m %/% 3)] <- NA
      s <- pmin(s, e, na.rm = FALSE)
      s[is.na(s) & !is.na(e)] <- NA
      if (!dbl) { s <- as.integer(s); e <- as.integer(e) } else { s <- as.double(s); e <- as.double(e) }
      tab <- tinterval(new_kalo(if (m) s else s[0], kind), new_kalo(if (m) e else e[0], kind))
      p <- new_kalo(sample(c(NA, 0:65), 30, replace = TRUE), kind)
      want <- match_oracle(as.vector(p), s, e, dbl)
      expect_identical(tint_match(p, tab), want)
      expect_identical(tint_match(p, tab, nomatch = 0L), replace(want, is.na(want), 0L))
      expect_identical(p %in_tint% tab, !is.na(want))
      ps <- sort(p)
      expect_identical(ps %in_tint% tab, !is.na(match_oracle(as.vector(ps), s, e, dbl)))
    }
  }
  x <- kalo(c(a = "2024-03-31", b = "2024-04-01"))
  expect_identical(tint_match(x, tinterval("2024-01-01 -- 2024-03-31")), c(a = 1L, b = NA))
  expect_identical(x %in_tint% tinterval("2024-01-01 -- 2024-03-31"), c(a = TRUE, b = FALSE))
})

# Days covered by an integer interval list over a finite window.
covered <- function(x, lo = -5L, hi = 105L) {
  s <- as.vector(tint_start(x))
  e <- as.vector(tint_end(x))
  s[is.na(s)] <- lo
  e[is.na(e)] <- hi
  sort(unique(unlist(Map(seq.int, s, e))))
}
rand_sorted_list <- function(kind) {
  cuts <- sort(sample(0:100, 2 * sample(0:5, 1)))
  s <- cuts[c(TRUE, FALSE)]
  e <- cuts[c(FALSE, TRUE)]
  if (length(s) && runif(1) < 0.3) s[1] <- NA
  if (length(e) && runif(1) < 0.3) e[length(e)] <- NA
  tinterval(new_kalo(s, kind), new_kalo(e, kind))
}

test_that("tint_intersect gives the common days of two sorted lists", {
  set.seed(11)
  for (rep in 1:25) {
    x <- rand_sorted_list("date")
    y <- rand_sorted_list("date")
    r <- tint_intersect(x, y)
    expect_identical(covered(r), intersect(covered(x), covered(y)))
    expect_identical(attr(r, "kind"), "date")
  }
  a <- tinterval(new_kalo(c(0, 100), "datetime", tz = "UTC"), new_kalo(c(50, 200), "datetime", tz = "UTC"))
  b <- tinterval(new_kalo(50, "datetime", tz = "Europe/Paris"), new_kalo(NA_real_, "datetime"))
  r <- tint_intersect(a, b)
  expect_identical(list(bounds(r), zone_of(tint_start(r))), list(list(100, 200), "UTC"))
})

test_that("intervals shift by tdiffs and whole numbers; other arithmetic is refused", {
  d <- tinterval(kalo(c(a = "2024-01-31", b = NA)), kalo(c("2024-02-05", "2024-03-01")))
  t <- tinterval(kalo(c("2024-03-31 01:30", "2024-01-02 10:00"), tz = "Europe/Berlin"),
                 kalo(c("2024-03-31 04:00", "2024-01-02 12:00"), tz = "Europe/Berlin"))
  shifted <- function(x, by, op = "+") {
    f <- get(op)
    tinterval(f(tint_start(x), by), f(tint_end(x), by))
  }
  # both bounds move as indices move, open bounds stay open, names kept
  ok <- list(
    list(d + 1, shifted(d, 1)), list(1 + d, shifted(d, 1)), list(d - 1L, shifted(d, 1L, "-")),
    list(d + tdiff(1, "month"), shifted(d, tdiff(1, "month"))),
    list(tdiff(2, "week") + d, shifted(d, tdiff(2, "week"))),
    list(d + tdiff(1:2, "day"), shifted(d, tdiff(1:2, "day"))),
    list(t + tdiff(90, "min"), shifted(t, tdiff(90, "min"))),
    list(t - tdiff(1, "day"), shifted(t, tdiff(1, "day"), "-")),
    list(t + 3600, shifted(t, 3600)))
  for (k in seq_along(ok)) expect_identical(ok[[k]][[1]], ok[[k]][[2]], info = k)
  expect_identical(names(d + 1), c("a", "b"))
  expect_identical(unname(format(tint_start(d + tdiff(1, "month"))))[1], "2024-02-29")
  # no meaning: refused, never R's own arithmetic on the starts alone
  x <- kalo("2024-01-01 10:00", tz = "UTC")
  bad <- list(quote(x + t), quote(t + x), quote(t - t), quote(1 - d), quote(-d), quote(d * 2),
              quote(d + kalo("2024-01-01")), quote(tdiff(1, "day") - d))
  for (b in bad) expect_error(eval(b), "is not defined (between|for) .*\nIntervals take `==` and `!=`",
                              info = deparse(b))
  expect_error(tinterval(kalo("9999-12-30"), kalo("9999-12-31")) + 1,
               "Shifting interval 1 moves a bound outside the valid dates")
  # what R's own arithmetic builds is refused by the validator
  built <- structure(unclass_all(tint_start(t)) + 1e9, end = unclass_all(tint_end(t)), kind = "datetime",
                     tz = "Europe/Berlin", class = "kalo_tinterval")
  expect_error(format(built), "not a valid kalo interval vector: interval 1 ends before it starts")
  with_units <- d
  attr(with_units, "units") <- "hours"
  expect_error(format(with_units), "not a valid kalo interval vector: it carries a POSIXct's `tzone` or a difftime's `units`")
})

test_that("wrong arguments are errors that say what to do", {
  q <- tinterval(c("2024-01-01 -- 2024-03-31", "2024-04-01 -- 2024-06-30"))
  bad <- list(
    list(quote(tinterval("2024-01-01")), "separator \" -- \" once in each.*element 1 \\(\"2024-01-01\"\\)"),
    list(quote(tinterval(c("2024 -- 2025", "2024 -- 2025 -- 2026"))), "element 2"),
    list(quote(tinterval("2024-01-01 -- 2024-02-30")), "the end of element 1 \\(\"2024-02-30\"\\) does not read as a date"),
    list(quote(tinterval("2024-05-01 -- 2024-01-01")), "`end` must not be before `start`; interval 1 runs from 2024-05-01 back to 2024-01-01"),
    list(quote(tinterval(kalo("2024-01"), kalo("2024Q3"))), "Can't combine a kalo month with a kalo quarter"),
    list(quote(tinterval(kalo("2024-01"), "soon")), "`end` must be readable as a month"),
    list(quote(tinterval(kalo(c("2024", "2025", "2026")), kalo(c("2027", "2028")))), "lengths 3 and 2"),
    list(quote(tinterval(NA, NA)), "all NA"),
    list(quote(tinterval(1:3)), "`end` is missing"),
    list(quote(tinterval("a -- b", sep = NA_character_)), "`sep` must be a single string"),
    list(quote(tint_start(kalo("2024"))), "`x` must be a kalo interval vector, not a kalo year vector"),
    list(quote(tint_match(kalo("2024"), q)), "`x` must be a kalo date vector, the kind of the intervals, not a kalo year"),
    list(quote(tint_match(kalo("2024-01-05"), q, nomatch = "x")), "`nomatch` must be a single whole number or NA"),
    list(quote(kalo("2024-01-05") %in_tint% kalo("2024-01-05")), "`table` must be a kalo interval vector"),
    list(quote(tint_intersect(q[2:1], q)), "`x` must be a sorted interval list.*interval 2"),
    list(quote(tint_intersect(q, c(q, q))), "`y` must be a sorted interval list.*interval 3"),
    list(quote(tint_intersect(q, tinterval("2024 -- 2025"))), "`y` must be kalo date intervals like `x`, not kalo year"),
    list(quote(c(q, tinterval("2024 -- 2025"))), "`..2` must be kalo date intervals, not kalo year intervals"),
    list(quote(q * 2), "`\\*` is not defined between a kalo interval vector and a numeric vector"),
    list(quote(max(q)), "`max\\(\\)` is not defined for kalo intervals")
  )
  for (b in bad) expect_error(eval(b[[1]]), b[[2]], info = deparse(b[[1]]))
  # two integer intervals sharing an end overlap; two date-time intervals may touch
  expect_error(tint_intersect(tinterval(c("2024-01-01 -- 2024-01-31", "2024-01-31 -- 2024-02-29")), q), "interval 2")
  t <- tinterval(new_kalo(c(0, 60), "datetime", tz = "UTC"), new_kalo(c(60, 120), "datetime", tz = "UTC"))
  expect_identical(bounds(tint_intersect(t, t)), list(c(0, 60), c(60, 120)))
})

test_that("intervals under gctorture", {
  skip_unless_full()
  q <- tinterval(c("2024-01 -- 2024-03", "2024-07 -- ..."))
  p <- kalo(c("2024-02", "2024-05"))
  r <- under_gctorture(list(kalo:::kc("format_tinterval", c("2024-01", "2024-07", "2024-03", NA), c("", ""), " -- ", "..."),
                            tint_match(p, q), tint_intersect(q, q[2])))
  expect_identical(r[[1]], c("2024-01 -- 2024-03", "2024-07 --   ...  "))
  expect_identical(r[[2]], c(1L, NA))
  expect_identical(bounds(r[[3]]), list(24294L, NA_integer_))
})

test_that("duplicates are intervals with both bounds equal", {
  x <- tinterval(kalo(c("2024-01-01", "2024-01-01", "2024-01-01")), kalo(c("2024-02-01", "2024-03-01", "2024-02-01")))
  expect_identical(duplicated(x), c(FALSE, FALSE, TRUE))
  expect_identical(unique(x), x[1:2])
})
