# Routines of series by key (keys.cpp): groups and the order check, keyed
# as-of and exact joins, on tables of cases and against per-group models.

test_that("key_groups finds the groups, or the first row out of order", {
  cases <- list(
    list(keys = list(c(1L, 1L, 2L, 2L)), t = c(5L, 7L, 1L, 3L), want = c(1L, 3L)),
    list(keys = list(c("a", "a", "b", NA, NA)), t = c(1, 2, 0, 0, 0), want = c(1L, 3L, 4L)),
    list(keys = list(c(1, NaN, NA)), t = NULL, want = c(1L, 2L)),
    list(keys = list(c(1L, 1L, 2L), c("b", "a", "a")), t = NULL, want = -2L),
    list(keys = list(c(1L, 1L, 2L), c("a", "a", "a")), t = c(2, 1, 3), want = -2L),
    list(keys = list(c(1L, 1L)), t = c(1, NA), want = -2L),
    list(keys = list(c(2L, 1L)), t = c(1L, 1L), want = -2L),
    list(keys = list(c(NA, 1L)), t = NULL, want = -2L),
    list(keys = list(c(TRUE, FALSE)), t = NULL, want = -2L),
    list(keys = list(), t = c(1, 2, 2), want = 1L),
    list(keys = list(), t = c(NA_real_), want = -1L),
    list(keys = list(integer()), t = integer(), want = integer()),
    list(keys = list(c("b", "B")), t = NULL, want = -2L)
  )
  for (cs in cases) expect_identical(K("key_groups", cs$keys, cs$t), cs$want, info = deparse(cs$keys))
  # Texts compare by bytes, as the radix sort orders them.
  set.seed(1)
  s <- sort(unique(c(sample(c(letters, LETTERS, "a b", "\u00e9", ""), 300, TRUE))), method = "radix")
  expect_identical(K("key_groups", list(s), NULL), seq_along(s))
  expect_error(K("key_groups", list(1:3), 1:2), "length")
  expect_error(K("key_groups", list(list(1)), NULL), "column 1")
})

test_that("asof_key matches within each group, with the ends chosen", {
  xs <- c(1L, 4L)
  xk <- list(c(1L, 1L, 1L, 3L))
  x <- c(1, 5, 12, 7)
  ts <- c(1L, 3L)
  tk <- list(c(1L, 1L, 2L))
  t <- c(4, 10, 6)
  cases <- list(
    list(dir = -1L, tol = Inf, ends = c(0L, 1L), want = c(NA, 1L, 2L, NA)),
    list(dir = -1L, tol = Inf, ends = c(1L, 0L), want = c(1L, 1L, NA, NA)),
    list(dir = 1L, tol = Inf, ends = c(1L, 0L), want = c(1L, 2L, NA, NA)),
    list(dir = 1L, tol = Inf, ends = c(1L, 1L), want = c(1L, 2L, 2L, NA)),
    list(dir = 2L, tol = Inf, ends = c(1L, 1L), want = c(1L, 1L, 2L, NA)),
    list(dir = 2L, tol = 2, ends = c(1L, 1L), want = c(NA, 1L, 2L, NA)),
    list(dir = -1L, tol = 1, ends = c(1L, 1L), want = c(NA, 1L, NA, NA))
  )
  for (cs in cases) {
    expect_identical(K("asof_key", xs, xk, x, ts, tk, t, cs$dir, cs$tol, NA_integer_, cs$ends), cs$want,
                     info = paste(cs$dir, cs$tol, cs$ends))
  }
  # Without keys (one group) it is the unkeyed as-of walk.
  set.seed(2)
  a <- sort(sample(100, 60, TRUE))
  b <- sort(sample(100, 40, TRUE))
  for (dir in c(-1L, 1L, 2L)) {
    ends <- c(as.integer(dir != -1L), as.integer(dir != 1L))
    expect_identical(K("asof_key", 1L, list(), a, 1L, list(), b, dir, 5, 0L, ends),
                     K("asof_ord", a, b, dir, 5, 0L))
  }
  expect_error(K("asof_key", 2L, xk, x, ts, tk, t, -1L, Inf, NA_integer_, c(0L, 1L)), "'xs'")
  expect_error(K("asof_key", xs, list(c("a", "a", "a", "b")), x, ts, tk, t, -1L, Inf, NA_integer_, c(0L, 1L)),
               "one type")
  expect_error(K("asof_key", xs, xk, x, ts, tk, t, -1L, Inf, NA_integer_, 1L), "'ends'")
})

test_that("merge_key pairs rows by the flags", {
  xs <- c(1L, 4L)
  xk <- list(c("a", "a", "a", "c"))
  x <- c(1L, 2L, 2L, 5L)
  ys <- c(1L, 3L)
  yk <- list(c("a", "a", "b"))
  y <- c(2L, 2L, 9L)
  cases <- list(
    list(f = 0L, xi = 2:3, yi = 1:2),
    list(f = 4L, xi = c(2L, 2L, 3L, 3L), yi = c(1L, 2L, 1L, 2L)),
    list(f = 1L, xi = 1:4, yi = c(NA, 1L, 2L, NA)),
    list(f = 3L, xi = c(1L, 2L, 3L, NA, 4L), yi = c(NA, 1L, 2L, 3L, NA)),
    list(f = 7L, xi = c(1L, 2L, 2L, 3L, 3L, NA, 4L), yi = c(NA, 1L, 2L, 1L, 2L, 3L, NA))
  )
  for (cs in cases) {
    expect_identical(K("merge_key", xs, xk, x, ys, yk, y, cs$f), list(xi = cs$xi, yi = cs$yi), info = cs$f)
  }
  # Without keys, the copies mode is the unkeyed outer merge.
  set.seed(3)
  a <- sort(sample(30, 40, TRUE))
  b <- sort(sample(30, 25, TRUE))
  r <- K("merge_key", 1L, list(), a, 1L, list(), b, 3L)
  m <- K("merge_out_ord", a, b)
  expect_identical(r$xi, m$xi)
  expect_identical(r$yi, m$yi)
  expect_error(K("merge_key", 1L, list(), a, 1L, list(), b, 8L), "'flags'")
})

test_that("the keyed routines survive gctorture", {
  skip_unless_full()
  r <- under_gctorture(list(
    K("key_groups", list(c("a", "a", "b"), c(1, 1, 2)), c(1L, 2L, 1L)),
    K("asof_key", c(1L, 3L), list(c(1L, 1L, 2L)), c(5L, 9L, 4L), c(1L, 3L), list(c(1L, 1L, 2L)), c(4L, 8L, 6L),
      -1L, Inf, NA_integer_, c(0L, 1L)),
    K("merge_key", 1L, list(c("a", "a")), c(5, 9), 1L, list("a"), 5, 7L)))
  expect_identical(r[[1]], c(1L, 3L))
  expect_identical(r[[2]], c(1L, 2L, NA))
  expect_identical(r[[3]], list(xi = 1:2, yi = c(1L, NA)))
})
