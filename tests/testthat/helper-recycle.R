# Expected result of a routine that recycles its arguments, computed the slow
# way: every argument expanded to the full length (element i read at i mod its
# length) and stripped of names, the routine run on those equal-length vectors,
# then the names of the first full-length argument that carries names.
recycled <- function(name, ...) {
  args <- list(...)
  lens <- lengths(args)
  n <- if (any(lens == 0L)) 0L else max(lens)
  full <- lapply(args, function(a) unname(a)[(seq_len(n) - 1L) %% max(length(a), 1L) + 1L])
  out <- do.call(K, c(list(name), full))
  for (a in args) {
    if (length(a) == n && !is.null(names(a))) {
      names(out) <- names(a)
      break
    }
  }
  out
}

# Argument shapes for a recycling routine of two or three arguments: given
# full-length vectors, cut them to the lengths of each shape and name some.
recycling_shapes <- function(args) {
  nm <- function(a) stats::setNames(a, sprintf("n%d", seq_along(a)))
  cut <- function(a, len) a[seq_len(len)]
  k <- length(args)
  lens <- if (k == 2L) {
    list(c(6, 6), c(6, 1), c(1, 6), c(6, 4), c(4, 6), c(5, 3), c(1, 1), c(0, 3), c(3, 0), c(0, 0))
  } else {
    list(c(6, 6, 6), c(6, 1, 1), c(1, 6, 1), c(1, 1, 6), c(6, 1, 6), c(4, 1, 2), c(2, 3, 6),
         c(5, 2, 3), c(1, 1, 1), c(0, 2, 3), c(2, 0, 1), c(0, 0, 0))
  }
  shapes <- list()
  for (l in lens) {
    base <- Map(cut, args, l)
    shapes[[length(shapes) + 1L]] <- base
    # names on each argument in turn, and on all of them
    for (j in seq_len(k)) {
      s <- base
      s[[j]] <- nm(s[[j]])
      shapes[[length(shapes) + 1L]] <- s
    }
    shapes[[length(shapes) + 1L]] <- lapply(base, nm)
  }
  shapes
}

# Every shape of recycling_shapes() gives what the slow rule gives.
expect_recycles <- function(name, args) {
  for (s in recycling_shapes(args)) {
    expect_identical(do.call(K, c(list(name), s)), do.call(recycled, c(list(name), s)),
                     info = paste(name, paste(lengths(s), collapse = "/")))
  }
}

Date <- function(x) structure(as.double(x), class = "Date")
