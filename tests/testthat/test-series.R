# Series routines: as-of matching, run starts and run aggregation, against
# plain R models.

# The as-of position by findInterval: backward the last element <= x (the
# last copy of a repeated value), forward the first >= x, nearest the closer
# (backward on a tie); farther than tol gives nomatch.
asof_model <- function(x, t, dir, tol = Inf, nomatch = NA_integer_) {
  b <- findInterval(x, t)
  f <- findInterval(x, t, left.open = TRUE) + 1L
  db <- ifelse(b > 0, x - t[pmax(b, 1L)], Inf)
  df <- ifelse(f <= length(t), t[pmin(f, length(t))] - x, Inf)
  if (dir == -1L) df[] <- Inf
  if (dir == 1L) db[] <- Inf
  r <- ifelse(db <= df, b, f)
  d <- pmin(db, df)
  r[is.infinite(d) | !(d <= tol)] <- nomatch
  as.integer(r)
}

test_that("asof_ord matches the model on random sorted vectors with repeats", {
  set.seed(21)
  for (i in 1:25) {
    x <- sort(sample.int(60, sample(0:30, 1), replace = TRUE))
    t <- sort(sample.int(60, sample(0:30, 1), replace = TRUE))
    tol <- sample(c(Inf, 0, 1, 3, NA), 1)
    for (dir in c(-1L, 1L, 2L)) {
      tt <- if (is.na(tol)) Inf else tol
      expect_identical(K("asof_ord", x, t, dir, tol, NA_integer_), asof_model(x, t, dir, tt), info = paste(i, dir))
      expect_identical(K("asof_ord", as.double(x) + 0.5, as.double(t), dir, tol, 0L),
                       asof_model(x + 0.5, t, dir, tt, 0L), info = paste(i, dir))
    }
  }
})

test_that("asof_ord edge cases and bad arguments", {
  cases <- list(
    list(x = integer(), t = 1:3, dir = -1L, want = integer()),
    list(x = 1:3, t = integer(), dir = 2L, want = rep(NA_integer_, 3)),
    list(x = c(5L, 5L), t = c(5L, 5L, 5L), dir = -1L, want = c(3L, 3L)),
    list(x = c(5L, 5L), t = c(5L, 5L, 5L), dir = 1L, want = c(1L, 1L)),
    list(x = c(5L, 5L), t = c(5L, 5L, 5L), dir = 2L, want = c(3L, 3L)),
    list(x = 4L, t = c(3L, 5L), dir = 2L, want = 1L),
    list(x = c(-.Machine$integer.max, .Machine$integer.max), t = c(0L), dir = 2L, want = c(1L, 1L))
  )
  for (cs in cases) expect_identical(K("asof_ord", cs$x, cs$t, cs$dir, Inf, NA_integer_), cs$want)
  expect_identical(K("asof_ord", c(-1e308, 1e308), c(-1e308, 1e308), 2L, Inf, NA_integer_), 1:2)
  expect_error(K("asof_ord", 1L, 1L, 0L, Inf, NA_integer_), "dir")
  expect_error(K("asof_ord", 1L, 1L, -1L, -1, NA_integer_), "tol")
  expect_error(K("asof_ord", 1L, 1, -1L, Inf, NA_integer_), "storage")
})

test_that("run_starts and agg_runs match R's own summaries", {
  set.seed(7)
  for (i in 1:10) {
    f <- sort(sample.int(8, sample(1:40, 1), replace = TRUE))
    st <- K("run_starts", f)
    expect_identical(st, which(c(TRUE, diff(f) != 0)))
    expect_identical(K("run_starts", as.double(f)), st)
    g <- rep.int(seq_along(st), diff(c(st, length(f) + 1L)))
    v <- round(rnorm(length(f)), 2)
    v[sample.int(length(v), 2, replace = TRUE)] <- NA
    vi <- as.integer(v * 100)
    for (narm in c(FALSE, TRUE)) {
      keep <- function(z) if (narm) z[!is.na(z)] else z
      ref <- function(fun, w) unname(vapply(split(w, g), function(z) fun(keep(z)), w[1] * 1))
      mm <- function(fun) function(z) if (!length(z) || anyNA(z)) NA else fun(z)
      expect_equal(K("agg_runs", v, st, 1L, narm), ref(sum, v))
      expect_equal(K("agg_runs", v, st, 2L, narm), ref(function(z) if (length(z)) mean(z) else NaN, v))
      expect_identical(K("agg_runs", v, st, 3L, narm), ref(mm(min), v))
      expect_identical(K("agg_runs", vi, st, 4L, narm), as.integer(ref(mm(max), vi)))
      expect_identical(K("agg_runs", vi, st, 5L, narm), as.integer(ref(function(z) z[1], vi)))
      expect_identical(K("agg_runs", v, st, 6L, narm), ref(function(z) if (length(z)) z[length(z)] else NA, v))
      expect_identical(K("agg_runs", v, st, 7L, narm), as.integer(ref(length, v)))
      expect_identical(K("agg_runs", vi, st, 1L, narm), ref(function(z) sum(as.double(z)), vi))
    }
  }
  big <- rep(.Machine$integer.max, 3)
  expect_identical(K("agg_runs", big, 1L, 1L, FALSE), 3 * .Machine$integer.max)
  expect_identical(K("agg_runs", c(TRUE, NA, FALSE), 1L, 4L, TRUE), 1L)
  expect_identical(K("agg_runs", double(), integer(), 1L, FALSE), double())
  for (bad in list(c(2L, 3L), c(1L, 1L), c(1L, 4L), c(1L, NA))) {
    expect_error(K("agg_runs", c(1, 2, 3), bad, 1L, FALSE), "starts")
  }
  expect_error(K("agg_runs", 1, 1L, 8L, FALSE), "op")
  expect_error(K("agg_runs", 1, 1L, 1L, NA), "narm")
})

test_that("block_starts finds where the block or the offset changes", {
  # A model: the block of each value, floor(round(1e6 x) / (1e6 b)), on the
  # grid moved by the offset in force, and the offset's stretch.
  model <- function(x, b, at, off) {
    j <- findInterval(x, at)
    o <- off[j + 1L]
    k <- floor((round(x * 1e6) + o * 1e6) / round(b * 1e6))
    r <- round(x * 1e6) + o * 1e6 - k * round(b * 1e6)
    moved <- length(at) > 0 || off[1L] != 0
    edge <- moved & (r < 2 | round(b * 1e6) - r <= 2)
    which(c(TRUE, diff(k) != 0 | diff(j) != 0) | edge | is.na(k))
  }
  set.seed(8)
  cases <- list(
    list(c(0, 600, 900, 1799.9999996, 1800, 2700), 900, numeric(), 0L, c(1L, 3L, 4L, 6L)),
    list(c(0, 600, 1000, 1500, 2700.000001), 900, 1000, c(0L, 3600L), c(1L, 3L, 5L)),
    list(c(-1, NA, 5, Inf, 7), 900, numeric(), 0L, 1:5),
    list(c(-900.5, -900, -1, 0), 900, numeric(), 0L, c(1L, 2L, 4L)),
    list(double(), 60, numeric(), 0L, integer())
  )
  for (cs in cases) {
    expect_identical(do.call(K, c("block_starts", cs[1:4])), cs[[5]], info = deparse(cs[[1]]))
  }
  for (i in 1:20) {
    b <- sample(c(1, 60, 900, 3600, 7200), 1)
    at <- sort(unique(round(runif(sample(0:3, 1), 0, 1e5))))
    off <- sample(c(-3600L, 0L, 1800L, 3600L, 2700L, 1172L), length(at) + 1L, replace = TRUE)
    x <- sort(c(runif(300, -1e4, 1.1e5), sample(seq(0, 1e5, by = b), 50, replace = TRUE) + sample(c(-1e-6, 0, 1e-6), 50, TRUE)))
    expect_identical(K("block_starts", x, b, at, off), model(x, b, at, off), info = i)
  }
  expect_error(K("block_starts", 1, 0, numeric(), 0L), "block")
  expect_error(K("block_starts", 1, 60, c(2, 1), c(0L, 0L, 0L)), "increasing")
  expect_error(K("block_starts", 1, 60, 1, 0L), "one offset more")
  expect_error(K("block_starts", 1, 60, numeric(), NA_integer_), "offsets")
  expect_error(K("block_starts", 1L, 60, numeric(), 0L), "double")
})

test_that("series routines survive gctorture", {
  res <- under_gctorture(list(
    K("asof_ord", c(1, 4, 9), c(2, 3, 8), 2L, 2, 0L), K("run_starts", c(1L, 1L, 3L)),
    K("agg_runs", c(1, 2, 3), c(1L, 3L), 2L, FALSE), K("block_starts", c(0, 60, 900, 1000), 900, 950, c(0L, 60L))))
  expect_identical(res, list(1:3, c(1L, 3L), c(1.5, 3), c(1L, 3L, 4L)))
})
