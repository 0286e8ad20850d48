# Routines of interval joins (interval_joins.cpp): every meeting pair, union
# and difference of interval lists, on tables of cases.

test_that("tint_pairs gives every pair that meets, by type", {
  xs <- c(2, 5, -Inf)
  xe <- c(4, 5, 1)
  ts <- c(0, 3, 5, -Inf)
  te <- c(3, 9, 5, Inf)
  ord <- order(ts)
  sorted_pairs <- function(r) {
    o <- order(r[[1]], r[[2]])
    list(r[[1]][o], r[[2]][o])
  }
  cases <- list(
    list(type = 1L, closed = TRUE, xi = c(1L, 1L, 1L, 2L, 2L, 2L, 3L, 3L), ti = c(1L, 2L, 4L, 2L, 3L, 4L, 1L, 4L)),
    list(type = 1L, closed = FALSE, xi = c(1L, 1L, 1L, 2L, 2L, 3L, 3L), ti = c(1L, 2L, 4L, 2L, 4L, 1L, 4L)),
    list(type = 2L, closed = TRUE, xi = c(1L, 2L, 2L, 2L, 3L), ti = c(4L, 2L, 3L, 4L, 4L)),
    list(type = 3L, closed = TRUE, xi = c(2L, 3L), ti = c(3L, 4L)),
    list(type = 4L, closed = TRUE, xi = 2L, ti = 3L),
    list(type = 5L, closed = TRUE, xi = 2L, ti = 3L)
  )
  for (cs in cases) {
    expect_identical(sorted_pairs(K("tint_pairs", xs, xe, ts, te, ord, cs$type, cs$closed)), list(cs$xi, cs$ti),
                     info = paste(cs$type, cs$closed))
  }
  # Points: the closed intervals hold their end, the others do not.
  p <- c(3, 9, NA)
  expect_identical(sorted_pairs(K("tint_pairs", p, p, ts, te, ord, 0L, TRUE)),
                   list(c(1L, 1L, 1L, 2L, 2L), c(1L, 2L, 4L, 2L, 4L)))
  expect_identical(sorted_pairs(K("tint_pairs", p, p, ts, te, ord, 0L, FALSE)), list(c(1L, 1L, 2L), c(2L, 4L, 4L)))
  expect_error(K("tint_pairs", xs, xe, ts, te, 1:4, 1L, TRUE), "'ord' must order")
  expect_error(K("tint_pairs", xs, xe, ts, te, c(1L, 1L, 2L, 9L), 1L, TRUE), "permutation")
  expect_error(K("tint_pairs", xs, xe, ts, te, ord, 6L, TRUE), "'type'")
})

test_that("tint_reduce and tint_diff give sorted lists", {
  cases <- list(
    list(s = c(1, 4, 10), e = c(3, 6, 12), closed = TRUE, want = list(c(1, 10), c(6, 12))),
    list(s = c(1, 4, 10), e = c(3, 6, 12), closed = FALSE, want = list(c(1, 4, 10), c(3, 6, 12))),
    list(s = c(-Inf, 0, 5), e = c(2, 1, Inf), closed = FALSE, want = list(c(-Inf, 5), c(2, Inf))),
    list(s = c(1, 1, 2), e = c(5, 2, 3), closed = TRUE, want = list(1, 5)),
    list(s = double(), e = double(), closed = TRUE, want = list(double(), double()))
  )
  for (cs in cases) expect_identical(K("tint_reduce", cs$s, cs$e, cs$closed), cs$want)
  expect_error(K("tint_reduce", c(2, 1), c(3, 4), TRUE), "sorted")
  diffs <- list(
    list(a = list(c(1, 20), c(10, 30)), b = list(c(3, 25), c(4, 40)), closed = TRUE,
         want = list(c(1, 5, 20), c(2, 10, 24))),
    list(a = list(c(1, 20), c(10, 30)), b = list(c(3, 25), c(4, 40)), closed = FALSE,
         want = list(c(1, 4, 20), c(3, 10, 25))),
    list(a = list(-Inf, Inf), b = list(c(0, 5), c(1, Inf)), closed = FALSE, want = list(c(-Inf, 1), c(0, 5))),
    list(a = list(0, 10), b = list(-Inf, Inf), closed = TRUE, want = list(double(), double())),
    list(a = list(c(0, 5), c(3, 8)), b = list(double(), double()), closed = TRUE, want = list(c(0, 5), c(3, 8)))
  )
  for (cs in diffs) {
    expect_identical(K("tint_diff", cs$a[[1]], cs$a[[2]], cs$b[[1]], cs$b[[2]], cs$closed), cs$want)
  }
})
