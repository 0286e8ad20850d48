# Validation of time differences (validate_tdiff_*) and the interval walks
# (intersect_tint, match_tint, in_tint_ord).

# ---- validation ---------------------------------------------------------------------------
test_that("validate_tdiff_* keep differences in -S ... S + 1 of each kind", {
  spans <- c(validate_tdiff_y = 9999L, validate_tdiff_q = 39999L, validate_tdiff_m = 119999L,
             validate_tdiff_w = 521774L, validate_tdiff_d = 3652424L)
  big <- .Machine$integer.max
  got <- lapply(names(spans), function(r) {
    s <- spans[[r]]
    K(r, c(a = -s, b = s + 1L, c = -s - 1L, d = s + 2L, e = NA, f = 0L, g = big, h = -big))
  })
  want <- lapply(spans, function(s) c(a = -s, b = s + 1L, c = NA, d = NA, e = NA, f = 0L, g = NA, h = NA))
  expect_identical(got, unname(want))
  expect_identical(K("validate_tdiff_y", integer()), integer())
  expect_identical(K("validate_tdiff_d", c(TRUE, NA)), c(1L, NA))
})

test_that("validate_tdiff_t keeps finite seconds within the span, unrounded", {
  x <- c(a = 315569412000, b = -315569412000, c = 315569412001, d = Inf, e = NaN, f = 0.1, g = -Inf,
         h = NA, i = 1e300, j = -315569412000.0001)
  expect_identical(K("validate_tdiff_t", x), c(a = 315569412000, b = -315569412000, c = NA, d = NA, e = NA,
                                               f = 0.1, g = NA, h = NA, i = NA, j = NA))
})

test_that("validation rejects wrong types cleanly", {
  expect_error(K("validate_tdiff_y", 1), "integer")
  expect_error(K("validate_tdiff_t", 1L), "double")
  expect_error(K("validate_tdiff_w", "1"), "integer")
})

# ---- brute-force references --------------------------------------------------------------
# Bounds as numbers with the open sides at -Inf / Inf.
lo <- function(s) { s <- as.numeric(s); s[!is.finite(s)] <- -Inf; s }
hi <- function(e) { e <- as.numeric(e); e[!is.finite(e)] <- Inf; e }
# A point in an interval: integer intervals hold their end, double ones do not.
inside <- function(x, s, e, int) x >= lo(s) & (if (int) x <= hi(e) else x < hi(e))
# Back from numbers to the storage type, infinities becoming NA.
as_kind <- function(v, int) { v[is.infinite(v)] <- NA; if (int) as.integer(v) else as.numeric(v) }

# Intersection of two sorted disjoint lists: the overlap of every pair of
# intervals, in order of start.
intersect_ref <- function(s1, e1, s2, e2, int) {
  ps <- pe <- numeric()
  for (i in seq_along(s1)) for (j in seq_along(s2)) {
    a <- max(lo(s1[i]), lo(s2[j]))
    b <- min(hi(e1[i]), hi(e2[j]))
    if (if (int) a <= b else a < b) {
      ps <- c(ps, a)
      pe <- c(pe, b)
    }
  }
  o <- order(ps)
  list(as_kind(ps[o], int), as_kind(pe[o], int))
}
match_ref <- function(x, s, e, nomatch, int) {
  vapply(x, function(p) {
    if (!is.finite(p)) return(nomatch)
    w <- which(inside(p, s, e, int))
    if (length(w)) w[1] else nomatch
  }, 1L)
}
in_ref <- function(x, s, e, int) {
  vapply(x, function(p) is.finite(p) && any(inside(p, s, e, int)), TRUE)
}

# A random sorted disjoint list of k intervals; the first may lack its start
# and the last its end. Integer intervals must not share an end point; double
# ones may touch. Double bounds are quarters, open bounds of several kinds.
random_tint <- function(k, int) {
  if (k == 0) return(list(s = if (int) integer() else numeric(), e = if (int) integer() else numeric()))
  len <- sample(if (int) 0:6 else 1:6, k, TRUE)  # a double interval [a, a) would be empty
  gap <- sample(if (int) 1:5 else 0:5, k, TRUE)
  s <- numeric(k); e <- numeric(k)
  pos <- sample(-10:10, 1)
  for (i in seq_len(k)) {
    s[i] <- pos
    e[i] <- pos + len[i]
    pos <- e[i] + gap[i]
  }
  if (!int) s <- s + sample(c(0, 0.25, 0.5), k, TRUE)
  if (runif(1) < 0.4) s[1] <- if (int) NA else sample(c(NA, NaN, -Inf, Inf), 1)
  if (runif(1) < 0.4) e[k] <- if (int) NA else sample(c(NA, NaN, Inf, -Inf), 1)
  if (int) list(s = as.integer(s), e = as.integer(e)) else list(s = s, e = e)
}

# ---- intersect_tint -------------------------------------------------------------------------
test_that("intersect_tint follows the table of small cases", {
  it <- function(...) K("intersect_tint", ...)
  I <- function(...) as.integer(c(...))
  cases <- list(
    list(list(1L, 5L, 5L, 9L), list(5L, 5L)),
    list(list(1, 5, 5, 9), list(numeric(), numeric())),
    list(list(NA_integer_, 10L, 3L, NA_integer_), list(3L, 10L)),
    list(list(I(NA), I(NA), 2L, 4L), list(2L, 4L)),
    list(list(I(NA), I(NA), I(NA), I(NA)), list(I(NA), I(NA))),
    list(list(-Inf, NaN, NA_real_, Inf), list(NA_real_, NA_real_)),
    list(list(1L, 10L, I(2, 5), I(3, 6)), list(I(2, 5), I(3, 6))),
    list(list(1L, 10L, integer(), integer()), list(integer(), integer())),
    list(list(numeric(), numeric(), 1, 2), list(numeric(), numeric())),
    list(list(I(1, 8), I(4, 12), I(3, 11), I(9, NA)), list(I(3, 8, 11), I(4, 9, 12))),
    list(list(c(1, 8), c(4, 12), c(4, 11), c(8, NA)), list(11, 12))
  )
  expect_identical(lapply(cases, function(cs) do.call(it, cs[[1]])), lapply(cases, `[[`, 2))
})

test_that("intersect_tint agrees with the pairwise overlaps of random lists", {
  set.seed(101)
  for (int in c(TRUE, FALSE)) {
    lists <- replicate(300, list(random_tint(sample(0:7, 1), int), random_tint(sample(0:7, 1), int)), FALSE)
    got <- lapply(lists, function(l) K("intersect_tint", l[[1]]$s, l[[1]]$e, l[[2]]$s, l[[2]]$e))
    want <- lapply(lists, function(l) intersect_ref(l[[1]]$s, l[[1]]$e, l[[2]]$s, l[[2]]$e, int))
    expect_identical(got, want, label = if (int) "integer" else "double")
  }
})

test_that("intersect_tint reads unequal start and end vectors over the shorter length", {
  expect_identical(K("intersect_tint", c(1L, 5L, 9L), c(2L, 6L), 0L, 100L), list(c(1L, 5L), c(2L, 6L)))
  expect_identical(K("intersect_tint", c(1, 5), 2, c(0, 50), c(100, 60, 70)), list(1, 2))
  expect_identical(K("intersect_tint", integer(), 1L, 0L, 100L), list(integer(), integer()))
})

test_that("intersect_tint checks that all four vectors share one storage type", {
  expect_error(K("intersect_tint", 1, 2L, 1L, 2L), "double")
  expect_error(K("intersect_tint", 1L, 2L, 1, 2), "integer")
  expect_error(K("intersect_tint", "1", "2", "1", "2"), "integer")
  expect_error(K("intersect_tint", 1L, 2L, 1L, NULL), "integer")
  expect_identical(K("intersect_tint", TRUE, TRUE, 1L, 1L), list(1L, 1L))
})

# ---- match_tint --------------------------------------------------------------------------------
test_that("match_tint finds the first containing interval in list order", {
  expect_identical(K("match_tint", 5L, c(6L, 0L, 4L), c(9L, 5L, 8L), 0L), 2L)
  expect_identical(K("match_tint", 5, c(6, 0, 4), c(9, 5, 8), 0L), 3L)
  expect_identical(K("match_tint", c(a = 5L, b = NA, c = 100L), c(6L, 0L), c(9L, 5L), -1L), c(2L, -1L, -1L))
  expect_identical(K("match_tint", c(1, NA, NaN, Inf, -Inf), c(-Inf, 0), c(Inf, 2), 0L), c(1L, 0L, 0L, 0L, 0L))
  expect_identical(K("match_tint", 1:3, integer(), integer(), 7L), c(7L, 7L, 7L))
  # A missing or empty nomatch reads as NA.
  expect_identical(K("match_tint", c(1L, 50L), 0L, 10L, integer()), c(1L, NA))
  expect_identical(K("match_tint", c(1L, 50L), 0L, 10L, NULL), c(1L, NA))
  expect_identical(K("match_tint", c(1L, 50L), 0L, 10L, NA_integer_), c(1L, NA))
  # Only the shorter of start and end is read.
  expect_identical(K("match_tint", c(1L, 50L), c(0L, 40L), 10L, 0L), c(1L, 0L))
  expect_identical(K("match_tint", integer(), 0L, 1L, 0L), integer())
})

test_that("match_tint agrees with a scan of random unsorted lists", {
  set.seed(102)
  random_case <- function(int) {
    k <- sample(0:8, 1)
    s <- sample(c(-5:20, NA), k, TRUE)
    e <- s + sample(c(0:6, NA), k, TRUE)
    x <- sample(c(-8:25, NA), 30, TRUE)
    if (!int) {
      s <- s + sample(c(0, 0.5), k, TRUE); e <- e + 0.5
      s[sample.int(k + 1, 1) - 1] <- sample(c(-Inf, Inf, NaN), 1)
      x <- c(x + sample(c(0, 0.5), 30, TRUE), NaN, Inf, -Inf)
    } else {
      s <- as.integer(s); e <- as.integer(e); x <- as.integer(x)
    }
    list(x = x, s = s, e = e)
  }
  for (int in c(TRUE, FALSE)) {
    cases <- replicate(200, random_case(int), FALSE)
    got <- lapply(cases, function(cs) K("match_tint", cs$x, cs$s, cs$e, 0L))
    want <- lapply(cases, function(cs) match_ref(cs$x, cs$s, cs$e, 0L, int))
    expect_identical(got, want, label = if (int) "integer" else "double")
  }
})

test_that("match_tint agrees with the scan on tables of every shape", {
  set.seed(103)
  # Tables built as one shape or a mixture: sorted and disjoint (touching or
  # not), nested, overlapping, repeated, empty (start after end, or a double
  # start on its end), open at either side, at the ends of the integer range.
  shape_case <- function(int) {
    k <- sample(c(0:3, 10, 40), 1)
    shape <- sample(c("sorted", "nested", "random", "repeats", "mixed"), 1)
    s <- switch(shape,
      sorted = cumsum(sample(0:4, k, TRUE)) - 10,
      nested = sort(sample(-20:0, k, TRUE)),
      repeats = rep(sample(-5:5, 2), length.out = k),
      sample(-20:20, k, TRUE))
    len <- switch(shape,
      sorted = c(diff(s), 3) - sample(0:1, k, TRUE),
      nested = rev(sort(sample(0:40, k, TRUE))),
      repeats = rep(sample(0:6, 2), length.out = k),
      sample(c(-2, 0:12), k, TRUE))
    e <- s + len
    if (k > 0) {
      open <- sample(k, sample(0:min(k, 3), 1))
      s[open[c(TRUE, FALSE)]] <- NA
      e[open[c(FALSE, TRUE)]] <- NA
    }
    x <- c(sample(-30:40, 40, TRUE), s, e, NA)
    if (runif(1) < 0.3) x <- sort(x, na.last = TRUE)
    if (int) {
      s <- as.integer(s); e <- as.integer(e); x <- as.integer(x)
      if (k > 0 && runif(1) < 0.2) {
        e[sample(k, 1)] <- .Machine$integer.max
        x <- c(x, .Machine$integer.max, -.Machine$integer.max)
      }
    } else {
      q <- function(n) sample(c(0, 0.25, 0.5), n, TRUE)
      s <- s + q(k); e <- e + q(k); x <- c(x + q(length(x)), NaN, Inf, -Inf)
      if (k > 0) {
        s[is.na(s)] <- sample(c(NA, NaN, -Inf, Inf), sum(is.na(s)), TRUE)
        e[is.na(e)] <- sample(c(NA, NaN, -Inf, Inf), sum(is.na(e)), TRUE)
      }
    }
    list(x = x, s = s, e = e, nm = sample(c(0L, NA, -1L), 1))
  }
  for (int in c(TRUE, FALSE)) {
    cases <- replicate(400, shape_case(int), FALSE)
    got <- lapply(cases, function(cs) K("match_tint", cs$x, cs$s, cs$e, cs$nm))
    want <- lapply(cases, function(cs) match_ref(cs$x, cs$s, cs$e, cs$nm, int))
    bad <- which(!mapply(identical, got, want))
    expect_identical(got[bad], want[bad], label = if (int) "integer" else "double")
  }
  # Unequal start and end vectors are read over the shorter one.
  expect_identical(K("match_tint", c(1L, 5L, 9L), c(0L, 4L, 8L), c(2L, 6L), 0L), c(1L, 2L, 0L))
  expect_identical(K("match_tint", c(1, 5, 9), c(0, 4), c(2, 6, 10), 0L), c(1L, 2L, 0L))
})

test_that("match_tint of sorted points is the scan, whatever the table's shape", {
  # Sorted points take shortcuts (the segment of the point before, the next
  # one, a short gallop); points in reverse order and far jumps take the
  # search. Every answer must be the scan's, and the same as for the points
  # in random order.
  set.seed(106)
  table_of <- function(shape, k, int) {
    br <- sort(sample(-2000:2000, k + 1L))
    t <- switch(shape,
      touching = list(s = br[-(k + 1L)], e = br[-1L]),
      gaps = list(s = br[-(k + 1L)], e = br[-(k + 1L)] + pmax(1, diff(br) %/% 2)),
      overlapping = list(s = br[-(k + 1L)], e = br[-(k + 1L)] + sample(1:600, k, TRUE)),
      nested = list(s = sort(br[-1L]) - seq_len(k), e = rev(sort(br[-1L])) + seq_len(k)),
      shuffled = { o <- sample.int(k); list(s = br[-(k + 1L)][o], e = br[-1L][o]) })
    if (runif(1) < 0.3) t$s[1L] <- NA
    if (runif(1) < 0.3) t$e[k] <- NA
    if (int) {
      # Integer intervals hold their end: keep touching ones apart.
      t$e <- t$e - (shape == "touching")
      t <- lapply(t, as.integer)
    } else {
      t <- lapply(t, function(b) b + sample(c(0, 0.25), length(b), TRUE))
    }
    t
  }
  for (int in c(TRUE, FALSE)) {
    for (shape in c("touching", "gaps", "overlapping", "nested", "shuffled")) {
      for (k in c(1L, 5L, 300L)) {
        tb <- table_of(shape, k, int)
        b <- c(tb$s, tb$e)
        x <- c(sample(-2500:2500, 1500, TRUE), b, b - 1L, rep(b[1L], 3))
        if (!int) x <- c(x + sample(c(0, 0.25, 0.5), length(x), TRUE), NaN, Inf, -Inf)
        if (int) x <- c(as.integer(x), .Machine$integer.max, -.Machine$integer.max)
        x <- sort(x, na.last = TRUE)
        want <- match_ref(x, tb$s, tb$e, 0L, int)
        info <- paste(if (int) "integer" else "double", shape, k)
        expect_identical(K("match_tint", x, tb$s, tb$e, 0L), want, info = info)
        expect_identical(K("match_tint", rev(x), tb$s, tb$e, 0L), rev(want), info = info)
        o <- sample.int(length(x))
        expect_identical(K("match_tint", x[o], tb$s, tb$e, 0L), want[o], info = info)
        # Sparse sorted points jump over many segments at a time.
        sp <- sort(sample(x, 40))
        expect_identical(K("match_tint", sp, tb$s, tb$e, -1L), match_ref(sp, tb$s, tb$e, -1L, int), info = info)
      }
    }
  }
})

test_that("match_tint sorts the bounds of long tables in random order as the scan reads them", {
  # Tables long enough for the bounds to be sorted by digits: negative and
  # positive values, both zeros, repeats, far apart and close together.
  set.seed(107)
  for (int in c(TRUE, FALSE)) {
    k <- 6000L
    s <- sample(c(-3e6:-2e6, -50:50, 2e6:3e6), k, TRUE)
    e <- s + sample(c(0:3, 100:200), k, TRUE)
    if (!int) {
      s <- s * 0.37 + sample(c(0, 0.5), k, TRUE)
      e <- e * 0.37 + 0.25
      s[1:4] <- c(-0, 0, -1e300, 1e299)
      e[1:4] <- c(0.5, 0.5, -1e299, 1e300)
    } else {
      s <- as.integer(s); e <- as.integer(e)
    }
    x <- c(sample(c(s, e), 600), sample(c(s, e), 200) - 1L,
           sample(-3.1e6:3.1e6, 400) * (if (int) 1L else 0.37), if (!int) c(-0, 0, 0.25, -5e299, 5e299))
    if (int) x <- as.integer(x)
    want <- match_ref(x, s, e, 0L, int)
    expect_gt(sum(want > 0), 400)
    expect_identical(K("match_tint", x, s, e, 0L), want, info = if (int) "integer" else "double")
    expect_identical(K("match_tint", sort(x), s, e, 0L), want[order(x)], info = if (int) "integer" else "double")
  }
})

test_that("match_tint finds points among bounds spread unevenly or over the whole double range", {
  set.seed(105)
  cluster <- sort(runif(60))
  tables <- list(
    list(s = c(cluster[c(TRUE, FALSE)], 1e9), e = c(cluster[c(FALSE, TRUE)], 2e9)),
    list(s = c(-1e308, -1, seq(0, 30, 2)), e = c(-1e307, 1e308, seq(1, 31, 2))),
    list(s = c(-.Machine$double.xmax, seq(0, 40, 2)), e = c(.Machine$double.xmax, seq(1, 41, 2)) / 1)
  )
  for (tb in tables) {
    x <- c(runif(200, -0.5, 1.5), tb$s, tb$e, 1.5e9, 3e9, -1e308, 1e308, sort(runif(100, 0, 41)))
    expect_identical(K("match_tint", x, tb$s, tb$e, 0L), match_ref(x, tb$s, tb$e, 0L, FALSE))
  }
  si <- c(-.Machine$integer.max, seq(0L, 60L, 3L))
  ei <- c(-.Machine$integer.max + 5L, seq(1L, 61L, 3L))
  xi <- c(-.Machine$integer.max + 0:6, -5:65, .Machine$integer.max)
  expect_identical(K("match_tint", xi, si, ei, 0L), match_ref(xi, si, ei, 0L, TRUE))
})

test_that("match_tint is the scan on large random tables (full tier)", {
  skip_unless_full()
  set.seed(104)
  for (i in 1:20) {
    k <- sample(c(100, 1000), 1)
    s <- sample(-1e4:1e4, k, TRUE) + 0.5 * sample(0:1, k, TRUE)
    e <- s + sample(c(0, 0.5, 1:500), k, TRUE)
    s[sample(k, 3)] <- NA
    e[sample(k, 3)] <- NA
    x <- c(runif(500, -1.2e4, 1.2e4), s, e)
    expect_identical(K("match_tint", x, s, e, 0L), match_ref(x, s, e, 0L, FALSE))
    si <- as.integer(floor(s)); ei <- as.integer(floor(e)); xi <- as.integer(floor(x))
    expect_identical(K("match_tint", xi, si, ei, 0L), match_ref(xi, si, ei, 0L, TRUE))
  }
})

# ---- in_tint_ord --------------------------------------------------------------------------------
test_that("in_tint_ord tests sorted points against a sorted list", {
  expect_identical(K("in_tint_ord", c(1L, 5L, 10L), c(2L, 8L), c(5L, NA)), c(FALSE, TRUE, TRUE))
  expect_identical(K("in_tint_ord", c(1, 5, 10), c(2, 8), c(5, Inf)), c(FALSE, FALSE, TRUE))
  expect_identical(K("in_tint_ord", c(1, 5, 10), numeric(), numeric()), c(FALSE, FALSE, FALSE))
  expect_identical(K("in_tint_ord", integer(), 1L, 2L), logical())
  # A missing point is in no interval, whatever the list.
  expect_identical(K("in_tint_ord", c(NA, 3L, 4L), NA_integer_, NA_integer_), c(FALSE, TRUE, TRUE))
  expect_identical(K("in_tint_ord", c(-Inf, NaN, 3, NA, Inf), -Inf, Inf), c(FALSE, FALSE, TRUE, FALSE, FALSE))
  expect_null(names(K("in_tint_ord", c(a = 1L), 1L, 1L)))
  # Only the shorter of start and end is read.
  expect_identical(K("in_tint_ord", c(1L, 50L), c(0L, 40L), 10L), c(TRUE, FALSE))
})

test_that("in_tint_ord agrees with a brute-force test on random sorted lists", {
  set.seed(103)
  for (int in c(TRUE, FALSE)) {
    cases <- replicate(300, {
      x <- sort(sample(if (int) -20:60 else seq(-20, 60, by = 0.25), sample(0:40, 1), TRUE))
      c(random_tint(sample(0:7, 1), int), list(x = if (int) as.integer(x) else x))
    }, FALSE)
    got <- lapply(cases, function(cs) K("in_tint_ord", cs$x, cs$s, cs$e))
    want <- lapply(cases, function(cs) in_ref(cs$x, cs$s, cs$e, int))
    expect_identical(got, want, label = if (int) "integer" else "double")
  }
})

test_that("the interval routines reject mixed or wrong types cleanly", {
  expect_error(K("match_tint", 1, 1L, 2L, 0L), "double")
  expect_error(K("match_tint", 1L, 1, 2, 0L), "integer")
  expect_identical(K("match_tint", 1L, 1L, 2L, 0), 1L)  # a whole double nomatch is that number
  expect_error(K("match_tint", 1L, 1L, 2L, 0.5), "nomatch")
  expect_error(K("match_tint", "1", 1L, 2L, 0L), "integer")
  expect_error(K("in_tint_ord", 1, 1L, 2L), "double")
  expect_error(K("in_tint_ord", 1L, 1L, 2), "integer")
  expect_error(K("in_tint_ord", list(1L), 1L, 2L), "integer")
})

test_that("the interval routines survive gctorture", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  a <- K("intersect_tint", c(NA, 8L), c(4L, NA), c(3L, 9L), c(5L, 12L))
  b <- K("intersect_tint", c(-Inf, 8), c(4, Inf), c(3, 9), c(5, 12))
  c <- K("match_tint", c(x = 1L, y = 9L), c(0L, 8L), c(2L, 10L), 0L)
  d <- K("in_tint_ord", c(1, 9), c(0, 8), c(2, 10))
  e <- K("validate_tdiff_t", c(x = 1, y = Inf))
  gctorture(FALSE)
  expect_identical(a, list(c(3L, 9L), c(4L, 12L)))
  expect_identical(b, list(c(3, 9), c(4, 12)))
  expect_identical(c, c(1L, 2L))
  expect_identical(d, c(TRUE, TRUE))
  expect_identical(e, c(x = 1, y = NA))
})
