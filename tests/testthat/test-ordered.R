# Sorted-vector set operations, matching and order tests.

test_that("set operations and match_ord agree with base R on sorted vectors with duplicates", {
  set.seed(20240715)
  for (dbl in c(FALSE, TRUE)) {
    for (trial in 1:40) {
      nx <- sample(c(0:3, 50, 300), 1); ny <- sample(c(0:3, 50, 300), 1)
      k <- sample(c(1L, 5L, 40L, 1000L), 1)
      x <- sorted_sample(nx, k, dbl); y <- sorted_sample(ny, k, dbl)
      nm <- sample(c(NA_integer_, 0L, -1L), 1)
      got <- list(K("unique_ord", x), K("intersect_ord", x, y), K("union_ord", x, y),
                  K("setdiff_ord", x, y), K("match_ord", x, y, nm))
      want <- list(unique(x), intersect(x, y), sort(union(x, y)), setdiff(x, y), match(x, y, nm))
      expect_identical(got, want, info = sprintf("dbl=%s trial=%d", dbl, trial))
    }
  }
})

test_that("set operations on the examples and on extreme values", {
  big <- .Machine$integer.max
  cases <- list(
    list(K("unique_ord", c(1, 1, 2, 3, 3)), c(1, 2, 3)),
    list(K("intersect_ord", c(1, 1, 2, 5), c(1, 2, 2, 3)), c(1, 2)),
    list(K("union_ord", c(1, 3), c(2, 3, 4)), c(1, 2, 3, 4)),
    list(K("setdiff_ord", c(1, 1, 2, 3), c(1, 3)), 2),
    list(K("setdiff_ord", c(1, 1, 2), numeric()), c(1, 2)),
    list(K("setdiff_ord", numeric(), c(1, 2)), numeric()),
    list(K("union_ord", integer(), integer()), integer()),
    list(K("intersect_ord", 1:3, integer()), integer()),
    list(K("unique_ord", 7L), 7L),
    list(K("union_ord", c(-big, -big, big), c(-big, 0L, big, big)), c(-big, 0L, big)),
    list(K("intersect_ord", c(-1e300, 0, 1e300), c(-1e300, 1e300)), c(-1e300, 1e300)),
    list(K("setdiff_ord", c(-big, big), big), -big),
    # Logical data is integer data; the result keeps the type of x, except
    # that logical x with integer y gives integer.
    list(K("unique_ord", c(FALSE, FALSE, TRUE)), c(FALSE, TRUE)),
    list(K("union_ord", c(FALSE, FALSE), c(FALSE, TRUE)), c(FALSE, TRUE)),
    list(K("union_ord", c(FALSE, FALSE), 5L), c(0L, 5L)),
    list(K("setdiff_ord", c(FALSE, TRUE), 1L), 0L),
    list(K("intersect_ord", 0:1, c(TRUE, TRUE)), 1L)
  )
  expect_identical(lapply(cases, `[[`, 1), lapply(cases, `[[`, 2))
})

test_that("set results keep the class of x and carry no names", {
  d <- structure(c(a = 19000, b = 19000, c = 19001), class = "Date")
  e <- structure(c(x = 19001L, y = 19002L), class = "Date")
  di <- structure(c(a = 19000L, b = 19000L, c = 19001L), class = "Date")
  res <- list(K("unique_ord", d), K("intersect_ord", d, d), K("union_ord", d, d + 1), K("setdiff_ord", d, d[1]),
              K("union_ord", di, e), K("setdiff_ord", unclass(di), e))
  expect_identical(res, list(
    structure(c(19000, 19001), class = "Date"), structure(c(19000, 19001), class = "Date"),
    structure(c(19000, 19001, 19002), class = "Date"), structure(19001, class = "Date"),
    structure(c(19000L, 19001L, 19002L), class = "Date"), 19000L))
  # match_ord sets no attributes.
  expect_identical(K("match_ord", d, d, 0L), c(1L, 1L, 3L))
})

test_that("match_ord reports the first of an equal run and reads nomatch soundly", {
  expect_identical(K("match_ord", c(1, 2, 2, 5), c(2, 2, 3), 0L), c(0L, 1L, 1L, 0L))
  expect_identical(K("match_ord", c(1L, 4L, 4L), c(4L, 4L, 4L, 9L), NA), c(NA, 1L, 1L))
  # A missing or empty nomatch is NA; a double holding an int is taken as it is.
  nm <- list(NULL, integer(), numeric(), NA_real_, 0, -3, 5L)
  got <- lapply(nm, function(m) K("match_ord", c(1L, 2L), 2L, m))
  expect_identical(got, list(c(NA, 1L), c(NA, 1L), c(NA, 1L), c(NA, 1L), c(0L, 1L), c(-3L, 1L), c(5L, 1L)))
  for (m in list(1.5, 2^31, -2^31, Inf, "0", list(0L)))
    expect_error(K("match_ord", 1L, 1L, m), "nomatch")
  expect_identical(K("match_ord", integer(), 1:3, 0L), integer())
  expect_identical(K("match_ord", c(1, 2), numeric(), 0L), c(0L, 0L))
})

test_that("sorted-vector routines refuse wrong types and mixed storage", {
  bad <- list("a", list(1), NULL, 1i)
  for (b in bad) {
    expect_error(K("unique_ord", b))
    expect_error(K("intersect_ord", b, 1L))
    expect_error(K("union_ord", 1L, b))
    expect_error(K("setdiff_ord", b, b))
    expect_error(K("match_ord", b, 1L, 0L))
    expect_error(K("is_ordered", b, FALSE))
    expect_error(K("is_regular_t", b, 1))
    expect_error(K("is_regular_th", b, 1))
    expect_error(K("fi2match", 1L, b, 1L, 0L, 0L))
  }
  for (f in c("intersect_ord", "union_ord", "setdiff_ord"))
    expect_error(K(f, 1:3, c(1, 2)), "one storage type")
  expect_error(K("match_ord", c(1, 2), 1:2, 0L), "one storage type")
  expect_error(K("is_regular_t", 1:3, 1), "double")
  expect_error(K("is_regular_t", c(1, 2), "1"), "step")
})

test_that("is_ordered, is_regular_t and is_regular_th follow their tables", {
  ord <- list(
    list(c(1, 2, 2), FALSE, TRUE), list(c(1, 2, 2), TRUE, FALSE), list(c(NA, 1), FALSE, FALSE),
    list(c(1L, NA), FALSE, FALSE), list(c(Inf, Inf), FALSE, FALSE), list(c(-Inf, 1), FALSE, FALSE),
    list(numeric(), TRUE, TRUE), list(integer(), FALSE, TRUE), list(c(1, Inf), TRUE, TRUE),
    list(c(1, NaN), FALSE, FALSE), list(c(1, 2, NA), FALSE, FALSE), list(5L, TRUE, TRUE),
    list(c(-.Machine$integer.max, .Machine$integer.max), TRUE, TRUE), list(c(3L, 2L), FALSE, FALSE),
    list(c(-1e300, 1e300), TRUE, TRUE), list(c(FALSE, TRUE, TRUE), FALSE, TRUE),
    # The flag is coerced; NA counts as strict.
    list(c(1, 1), NA, FALSE), list(c(1, 1), "TRUE", FALSE), list(c(1, 1), 0L, TRUE),
    list(c(1, 1), NULL, FALSE), list(c(1, 1), list(), FALSE)
  )
  expect_identical(vapply(ord, function(r) K("is_ordered", r[[1]], r[[2]]), NA),
                   vapply(ord, `[[`, NA, 3))

  reg <- list(
    list(c(0, 60, 120, 150), 60, TRUE), list(c(0, 60, 181), 60, FALSE), list(c(0, 60.00000005), 60, TRUE),
    list(c(0, 60.0000002), 60, FALSE), list(numeric(), 60, TRUE), list(5, 60, TRUE),
    list(c(0, NaN, 60), 60, TRUE), list(c(0, 1e300), 60, FALSE), list(c(0, Inf), 60, FALSE),
    list(c(0, 10), NA_real_, TRUE), list(c(0, 10), numeric(), TRUE), list(c(0, 10), NULL, TRUE),
    list(c(0, 60, 120), 60L, TRUE), list(c(0, 61), 60L, FALSE)
  )
  expect_identical(vapply(reg, function(r) K("is_regular_t", r[[1]], r[[2]]), NA),
                   vapply(reg, `[[`, NA, 3))

  th <- list(
    list(c(82800, 0, 3600), 3600, TRUE), list(c(0, 7200), 3600, FALSE), list(c(0, 3599, 3600), 3600, FALSE),
    list(c(0, 3600, 7200), 5400, TRUE), list(c(0, 10800), 10800, TRUE), list(c(0, 1800), 1800, TRUE),
    list(numeric(), 3600, TRUE), list(NaN, 3600, TRUE), list(c(0, 0), 86400, TRUE),
    list(c(7200, 3600), -3600, TRUE), list(c(0, 3600), -3600, FALSE),
    list(c(0, NaN), 3600, FALSE), list(c(0, 3600), NA_real_, FALSE), list(c(Inf, 3600), 3600, FALSE),
    list(c(1e300, 3600), 3600, FALSE), list(c(0, 3600), 1e300, FALSE), list(c(0, 3600), 3600L, TRUE)
  )
  expect_identical(vapply(th, function(r) K("is_regular_th", r[[1]], r[[2]]), NA),
                   vapply(th, `[[`, NA, 3))
})

test_that("fi2match rewrites interval-search positions in place in each mode", {
  set.seed(7)
  for (dbl in c(FALSE, TRUE)) {
    table <- unique(sorted_sample(60, 100, dbl))
    x <- sort(c(table[seq(1, length(table), 3)], sorted_sample(40, 120, dbl)))
    L <- length(table)
    fi <- function() findInterval(x, table)
    p0 <- fi()
    want <- list(
      "0" = match(x, table, -7L),  # table has no duplicates: exact match
      "-1" = ifelse(p0 >= 1L, p0, -7L),
      "1" = ifelse(p0 < L, p0 + 1L, -7L),
      "7" = p0, "NA" = p0)
    for (m in names(want)) {
      p <- fi()
      r <- K("fi2match", p, x, table, if (m == "NA") NA else as.integer(m), -7L)
      expect_identical(r, want[[m]], info = paste(dbl, m))
      expect_identical(p, want[[m]], info = paste(dbl, m))  # rewritten in place
    }
  }
  # The examples: L = 3, pos = c(0, 1, 3).
  tb <- c(10, 20, 30)
  run <- function(pos, x, mode, nm = NA_integer_) K("fi2match", pos, x, tb, mode, nm)
  cases <- list(
    list(run(c(0L, 1L, 3L), c(5, 10, 30), 1L), c(1L, 2L, NA)),
    list(run(c(0L, 1L, 3L), c(5, 10, 30), -1L), c(NA, 1L, 3L)),
    list(run(c(0L, 1L, 3L), c(5, 11, 30), 0L, 0L), c(0L, 0L, 3L)),
    list(run(c(0L, 1L, 3L), c(5, 11, 30), 7L), c(0L, 1L, 3L)),
    list(run(c(0L, 1L, 3L), c(5, 11, 30), "1"), c(1L, 2L, NA)),
    list(run(c(1L, 2L), c(NaN, 20), 0L), c(NA, 2L)),
    # Positions outside 0 ... length(table) and NA give nomatch in every mode,
    # and positions without an element of x give nomatch in the exact mode.
    list(run(c(-1L, 4L, .Machine$integer.max, NA), c(10, 10, 10, 10), 0L, 0L), c(0L, 0L, 0L, 0L)),
    list(run(c(-1L, 4L, .Machine$integer.max, NA), c(10, 10, 10, 10), 1L, 0L), c(0L, 0L, 0L, 0L)),
    list(run(c(-1L, 4L, .Machine$integer.max, NA), c(10, 10, 10, 10), -1L, 0L), c(0L, 0L, 0L, 0L)),
    list(run(c(1L, 2L, 3L), 10, 0L, 0L), c(1L, 0L, 0L)),
    list(run(c(1L, 2L), numeric(), 0L), c(NA_integer_, NA_integer_)),
    list(run(integer(), c(1, 2), 1L), integer()),
    list(K("fi2match", c(0L, 1L), 1:2, integer(), 1L, 0L), c(0L, 0L)),
    list(K("fi2match", c(0L, 1L), c(0L, 1L), 1L, 0L, NULL), c(NA, 1L))
  )
  expect_identical(lapply(cases, `[[`, 1), lapply(cases, `[[`, 2))
  expect_error(K("fi2match", c(0, 1), c(1, 2), tb, 1L, 0L), "pos")
  expect_error(K("fi2match", c(TRUE, FALSE), c(1, 2), tb, 1L, 0L), "pos")
  expect_error(K("fi2match", 1L, 1L, tb, 0L, 0L), "one storage type")
  expect_error(K("fi2match", 1L, 10, tb, 0L, "a"), "nomatch")
})

test_that("ordered routines survive gctorture", {
  skip_unless_full()
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  d <- structure(c(1, 1, 3), class = "Date")
  res <- list(K("unique_ord", d), K("union_ord", d, d + 1), K("setdiff_ord", 1:4, 2L),
              K("intersect_ord", 1:3, 2:4), K("match_ord", d, d, NULL),
              K("is_ordered", d, NA), K("fi2match", c(0L, 2L), d, d, 0L, 0L))
  gctorture(FALSE)
  expect_identical(res, list(structure(c(1, 3), class = "Date"), structure(c(1, 2, 3, 4), class = "Date"),
                             c(1L, 3L, 4L), 2:3, c(1L, 1L, 3L), FALSE, c(0L, 2L)))
})
