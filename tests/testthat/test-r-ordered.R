# Sorted alignment: ord_union, ord_intersect, ord_setdiff, ord_unique,
# ord_match and ord_merge against base R (and data.table) on random sorted
# vectors, with the order checks and their messages.


# Random sorted vectors with repeats, of the integer and the double storage.
rand_sorted <- function(kind, n, pool) {
  v <- sort(sample(pool, n, replace = TRUE))
  new_kalo(v, kind, tz = "UTC")
}
# The k-th copy of each value, as the merges pair them.
copy_no <- function(v) sequence(rle(v)$lengths)

merge_oracle <- function(x, y, all) {
  a <- data.frame(v = as.vector(x), k = copy_no(as.vector(x)), xi = seq_along(x))
  b <- data.frame(v = as.vector(y), k = copy_no(as.vector(y)), yi = seq_along(y))
  m <- merge(a, b, by = c("v", "k"), all = all)
  m <- m[order(m$v, m$k), ]
  list(index = m$v, xi = m$xi, yi = m$yi)
}

test_that("the set operations, match and merges agree with base R on random sorted vectors", {
  set.seed(42)
  cases <- list(list("date", 19000:19060), list("month", 24000:24030),
                list("datetime", c(0, 0.5, 1e9 + 0:40 * 900)), list("time", seq(0, 86400, by = 1800)))
  for (cs in cases) {
    for (rep in 1:6) {
      x <- rand_sorted(cs[[1]], sample(0:40, 1), cs[[2]])
      y <- rand_sorted(cs[[1]], sample(0:40, 1), cs[[2]])
      vx <- as.vector(x)
      vy <- as.vector(y)
      got <- list(as.vector(ord_union(x, y)), as.vector(ord_intersect(x, y)), as.vector(ord_setdiff(x, y)),
                  as.vector(ord_unique(x)), ord_match(x, y), ord_match(x, y, nomatch = 0))
      want <- list(sort(union(vx, vy)), sort(intersect(vx, vy)), sort(setdiff(vx, vy)), unique(vx),
                   match(vx, vy), match(vx, vy, nomatch = 0L))
      expect_identical(got, want, info = cs[[1]])
      for (all in c(FALSE, TRUE)) {
        m <- ord_merge(x, y, all = all)
        expect_identical(list(index = as.vector(m$index), xi = m$xi, yi = m$yi), merge_oracle(x, y, all),
                         info = paste(cs[[1]], all))
      }
    }
  }
})

test_that("ord_merge agrees with a keyed data.table join", {
  skip_if_not(has_pkg("data.table"))
  set.seed(7)
  x <- new_kalo(sort(sample(19000:20000, 300)), "date")
  y <- new_kalo(sort(sample(19000:20000, 300)), "date")
  X <- data.table::data.table(v = as.integer(x), xi = seq_along(x), key = "v")
  Y <- data.table::data.table(v = as.integer(y), yi = seq_along(y), key = "v")
  # merge(), not X[Y]: a test environment is not one where data.table's `[` is enabled.
  j <- data.table::merge.data.table(X, Y)
  m <- ord_merge(x, y)
  expect_identical(list(as.integer(m$index), m$xi, m$yi), list(j$v, j$xi, j$yi))
  o <- data.table::merge.data.table(X, Y, all = TRUE)
  m <- ord_merge(x, y, all = TRUE)
  expect_identical(list(as.integer(m$index), m$xi, m$yi), list(o$v, o$xi, o$yi))
})

test_that("results keep the class, x's zone and the names of x in matches", {
  x <- new_kalo(c(a = 0, b = 3600, c = 7200), "datetime", tz = "Europe/Paris")
  y <- new_kalo(c(3600, 10800), "datetime", tz = "UTC")
  for (r in list(ord_union(x, y), ord_intersect(x, y), ord_setdiff(x, y), ord_unique(x), ord_merge(x, y)$index)) {
    expect_identical(class(r), c("kalo_datetime", "kalo", "POSIXct", "POSIXt"))
    expect_identical(attr(r, "tzone"), "Europe/Paris")
  }
  expect_identical(as.vector(ord_union(x, y)), c(0, 3600, 7200, 10800))
  expect_identical(ord_match(x, y), c(a = NA, b = 1L, c = NA))
  m <- ord_merge(kalo(c("2024Q1", "2024Q2")), kalo(c("2024Q2", "2024Q3")), all = TRUE)
  expect_s3_class(m, "data.frame")
  expect_identical(names(m), c("index", "xi", "yi"))
  expect_identical(format(m$index), c("2024Q1", "2024Q2", "2024Q3"))
  expect_identical(list(m$xi, m$yi), list(c(1L, 2L, NA), c(NA, 1L, 2L)))
})

test_that("empty vectors and single values", {
  e <- new_kalo(integer(), "date")
  d <- kalo("2024-07-15")
  expect_identical(list(ord_union(e, d), ord_intersect(d, e), ord_setdiff(d, e), ord_unique(e), ord_match(e, d)),
                   list(d, e, d, e, integer()))
  m <- ord_merge(e, e, all = TRUE)
  expect_identical(c(nrow(m), ncol(m)), c(0L, 3L))
})

test_that("unsorted input, NA and wrong arguments are errors that say what to do", {
  d <- kalo(c("2024-01-01", "2024-01-03", "2024-01-02"))
  s <- sort(d)
  bad <- list(
    list(quote(ord_union(d, s)), "`x` must be sorted and hold no NA; element 3 \\(2024-01-02\\) is smaller than element 2 \\(2024-01-03\\).*sort\\(x\\)"),
    list(quote(ord_intersect(s, d)), "`y` must be sorted.*element 3"),
    list(quote(ord_setdiff(s, c(s, NA))), "`y` must be sorted and hold no NA; element 4 is NA"),
    list(quote(ord_unique(c(s[1], NA, s[1]))), "element 2 is NA"),
    list(quote(ord_match(s, d)), "`table` must be sorted"),
    list(quote(ord_merge(s, d)), "`y` must be sorted"),
    list(quote(ord_union(as.character(s), s)), "`x` must be a kalo time index, not a character vector"),
    list(quote(ord_union(s, as.integer(s))), "`y` must be a kalo date vector like `x`, not a numeric"),
    list(quote(ord_union(s, kalo("2024-01"))), "`y` must be a kalo date vector like `x`, not a kalo month vector"),
    list(quote(ord_match(s, s, nomatch = 1.5)), "`nomatch` must be a single whole number or NA, not 1.5"),
    list(quote(ord_match(s, s, nomatch = 1:2)), "`nomatch` must be a single whole number or NA"),
    list(quote(ord_merge(s, s, all = NA)), "`all` must be TRUE or FALSE")
  )
  for (b in bad) expect_error(eval(b[[1]]), b[[2]], info = deparse(b[[1]]))
  expect_error(ord_union(d, s), class = "simpleError")
  err <- tryCatch(ord_union(d, s), error = identity)
  expect_identical(deparse(conditionCall(err)), "ord_union(d, s)")
})

test_that("sorted alignment under gctorture", {
  skip_unless_full()
  x <- new_kalo(c(1L, 2L, 2L, 5L), "date")
  y <- new_kalo(c(2L, 3L, 5L), "date")
  r <- under_gctorture(ord_merge(x, y, all = TRUE))
  expect_identical(list(as.integer(r$index), r$xi, r$yi),
                   list(c(1L, 2L, 2L, 3L, 5L), c(1L, 2L, 3L, NA, 4L), c(NA, 1L, NA, 2L, 3L)))
})
