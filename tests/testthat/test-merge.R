# Inner and outer merges of sorted vectors.

# Brute-force pairing: the k-th copy of a value in x pairs with the k-th copy
# of the same value in y. Entries are ordered by value, then by copy number.
merge_ref <- function(x, y, outer) {
  copy_no <- function(v) stats::ave(seq_along(v), v, FUN = seq_along)
  kx <- copy_no(x); ky <- copy_no(y)
  yi_of_x <- rep(NA_integer_, length(x))
  for (i in seq_along(x)) {
    j <- which(y == x[i] & ky == kx[i])
    if (length(j)) yi_of_x[i] <- j
  }
  paired <- !is.na(yi_of_x)
  if (!outer) return(list(index = x[paired], xi = seq_along(x)[paired], yi = yi_of_x[paired]))
  y_alone <- setdiff(seq_along(y), yi_of_x)
  index <- c(x, y[y_alone])
  xi <- c(seq_along(x), rep(NA_integer_, length(y_alone)))
  yi <- c(yi_of_x, y_alone)
  o <- order(index, c(kx, ky[y_alone]))
  list(index = index[o], xi = xi[o], yi = yi[o])
}

test_that("merges agree with a brute-force pairing of the k-th copies", {
  set.seed(4242)
  for (dbl in c(FALSE, TRUE)) {
    for (trial in 1:40) {
      x <- sorted_sample(sample(c(0:2, 30, 120), 1), sample(c(1L, 4L, 30L, 500L), 1), dbl)
      y <- sorted_sample(sample(c(0:2, 30, 120), 1), sample(c(1L, 4L, 30L, 500L), 1), dbl)
      info <- sprintf("dbl=%s trial=%d", dbl, trial)
      expect_identical(K("merge_in_ord", x, y), merge_ref(x, y, FALSE), info = info)
      out <- K("merge_out_ord", x, y)
      expect_identical(out, merge_ref(x, y, TRUE), info = info)
      # Every position of either side occurs exactly once.
      expect_identical(sort(out$xi), seq_along(x), info = info)
      expect_identical(sort(out$yi), seq_along(y), info = info)
    }
  }
})

test_that("merges on the examples, empty sides and extreme values", {
  big <- .Machine$integer.max
  L <- function(index, xi, yi) list(index = index, xi = xi, yi = yi)
  cases <- list(
    list(K("merge_in_ord", c(1, 2, 2, 4), c(2, 2, 2, 3, 4)), L(c(2, 2, 4), 2:4, c(1L, 2L, 5L))),
    list(K("merge_out_ord", c(1, 3), c(2, 3, 4)), L(c(1, 2, 3, 4), c(1L, NA, 2L, NA), c(NA, 1L, 2L, 3L))),
    list(K("merge_out_ord", c(1, 1), 1), L(c(1, 1), 1:2, c(1L, NA))),
    list(K("merge_in_ord", numeric(), c(1, 2)), L(numeric(), integer(), integer())),
    list(K("merge_out_ord", integer(), c(5L, 5L)), L(c(5L, 5L), c(NA_integer_, NA), 1:2)),
    list(K("merge_out_ord", c(5L, 6L), integer()), L(c(5L, 6L), 1:2, c(NA_integer_, NA))),
    list(K("merge_out_ord", numeric(), numeric()), L(numeric(), integer(), integer())),
    list(K("merge_in_ord", c(-big, big), c(-big, 0L, big)), L(c(-big, big), 1:2, c(1L, 3L))),
    list(K("merge_out_ord", c(-1e300, 1e300), 0), L(c(-1e300, 0, 1e300), c(1L, NA, 2L), c(NA, 1L, NA))),
    list(K("merge_in_ord", c(FALSE, TRUE), TRUE), L(TRUE, 2L, 1L)),
    list(K("merge_out_ord", TRUE, 3L), L(c(1L, 3L), c(1L, NA), c(NA, 1L)))
  )
  expect_identical(lapply(cases, `[[`, 1), lapply(cases, `[[`, 2))
})

test_that("the index keeps the class of x; the list has only names", {
  d <- structure(c(a = 19000, b = 19001), class = "Date")
  e <- structure(c(19001L, 19002L), class = "Date")
  for (f in c("merge_in_ord", "merge_out_ord")) {
    r <- K(f, d, unclass(d) + 1)
    expect_identical(names(attributes(r)), "names")
    expect_identical(attributes(r$index), list(class = "Date"))
    expect_null(attributes(r$xi)); expect_null(attributes(r$yi))
  }
  expect_identical(K("merge_in_ord", e, e)$index, e)
  expect_identical(K("merge_out_ord", unclass(e), e)$index, c(19001L, 19002L))
})

test_that("merges refuse wrong types and mixed storage", {
  for (f in c("merge_in_ord", "merge_out_ord")) {
    for (b in list("a", list(1), NULL, 1i)) {
      expect_error(K(f, b, 1L))
      expect_error(K(f, 1, b))
    }
    expect_error(K(f, 1:2, c(1, 2)), "one storage type")
    expect_error(K(f, c(1, 2), 1:2), "one storage type")
  }
})

test_that("merges survive gctorture", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  d <- structure(c(1, 2, 2), class = "Date")
  res <- list(K("merge_in_ord", d, c(2, 2, 3)), K("merge_out_ord", 1:2, 2:3))
  gctorture(FALSE)
  expect_identical(res, list(
    list(index = structure(c(2, 2), class = "Date"), xi = 2:3, yi = 1:2),
    list(index = 1:3, xi = c(1L, 2L, NA), yi = c(NA, 1L, 2L))))
})
