# Series held by key: the key columns of `by` read once into plain vectors,
# the groups of rows sorted by key and then by time found (and the order
# checked) in one compiled pass, and the caller's order restored after a
# sort when the rows come unsorted.

# A plain data frame from a list of equal-length columns.
new_df <- function(cols, n) {
  attr(cols, "row.names") <- .set_row_names(n)
  class(cols) <- "data.frame"
  cols
}

# The key columns of `by`: one atomic vector, or a list or data frame of
# them, each with one element per element of x. Returns the columns as the
# user gave them (for results) and their names.
key_cols <- function(by, n, arg, call) {
  cols <- if (is.atomic(by) && !is.null(by)) list(by) else if (is.list(by) && !is_tinterval(by)) as.list(by) else NULL
  ok <- !is.null(cols) && length(cols) > 0L &&
    all(vapply(cols, function(k) is.atomic(k) && !is.null(k) && length(k) == n, TRUE))
  if (!ok) {
    lens <- if (is.list(by)) paste(lengths(by), collapse = ", ") else length(by)
    kalo_stop(sprintf(paste0("`%s` must be the keys of `x`: an atomic vector, or a list or data frame of them, ",
                             "each with one element per element of `x` (%d); got %s of length %s."),
                      arg, n, describe(by), lens), call)
  }
  nm <- names(cols)
  if (is.null(nm) || any(!nzchar(nm))) {
    auto <- if (length(cols) == 1L) "key" else paste0("key", seq_along(cols))
    nm <- if (is.null(nm)) auto else ifelse(nzchar(nm), nm, auto)
  }
  names(cols) <- nm
  cols
}

# A key column as the compiled code compares it: factors by their codes
# (their level order), every other class by its storage.
key_plain <- function(k) {
  if (is.factor(k)) return(as.integer(k))
  attributes(k) <- NULL
  k
}

# The key columns of two sides made comparable column by column: factors
# with one set of levels by their codes, other factors as their labels,
# integers with doubles as doubles. Texts against numbers is an error.
key_pair <- function(a, b, aarg, barg, call) {
  if (length(a) != length(b)) {
    kalo_stop(sprintf("`%s` and `%s` must have the same number of key columns, not %d and %d.", aarg, barg,
                      length(a), length(b)), call)
  }
  pa <- pb <- vector("list", length(a))
  for (j in seq_along(a)) {  # over key columns, not elements
    ka <- a[[j]]
    kb <- b[[j]]
    if (is.factor(ka) || is.factor(kb)) {
      if (!(is.factor(ka) && is.factor(kb) && identical(levels(ka), levels(kb)))) {
        ka <- as.character(ka)
        kb <- as.character(kb)
      }
    }
    ka <- key_plain(ka)
    kb <- key_plain(kb)
    if (is.character(ka) != is.character(kb)) {
      kalo_stop(sprintf("Key column %d is %s in `%s` but %s in `%s`; give both as texts or both as numbers.", j,
                        if (is.character(ka)) "text" else "numbers", aarg,
                        if (is.character(kb)) "text" else "numbers", barg), call)
    }
    if (is.double(ka) && !is.double(kb)) kb <- as.double(kb)
    if (is.double(kb) && !is.double(ka)) ka <- as.double(ka)
    pa[[j]] <- ka
    pb[[j]] <- kb
  }
  list(pa, pb)
}

# The raw times of an index, without names.
raw_times <- function(x) {
  v <- raw_of(x)
  names(v) <- NULL
  v
}

# The starts of the groups of rows sorted by the plain keys and then by the
# raw times t, or an error that names the first row out of order.
key_groups_of <- function(keys, t, x, cols, xarg, byarg, call, sorted_arg = FALSE) {
  g <- kc("key_groups", keys, t)
  if (length(g) != 1L || g[1L] > 0L) return(g)
  i <- -g
  same <- i > 1L && all(vapply(keys, function(k) identical(k[i - 1L], k[i]), TRUE))
  show_key <- function(j) paste(vapply(cols, function(k) format(k[j]), ""), collapse = ", ")
  what <- if (is.na(t[i])) {
    sprintf("element %d of `%s` is NA", i, xarg)
  } else if (same) {
    shown <- format(x[c(i - 1L, i)])
    sprintf("within key %s, element %d (%s) is before element %d (%s)", show_key(i), i, shown[2L], i - 1L, shown[1L])
  } else {
    sprintf("the key of row %d (%s) comes before the key of row %d (%s)", i, show_key(i), i - 1L, show_key(i - 1L))
  }
  fix <- if (sorted_arg) "Sort the rows by key and then by time, or give `sorted = FALSE`." else
    "Sort the rows by key and then by time, e.g. with `o <- order(key, x, method = \"radix\")`."
  kalo_stop(sprintf("`%s` must be sorted by the keys of `%s` and then by time, and hold no NA; %s.\n%s", xarg, byarg,
                    what, fix), call)
}

# The order that sorts rows by the plain keys and then by the raw times,
# texts in the C locale's order as the compiled comparison has them, with
# the rows of NA times dropped.
key_order <- function(keys, t) {
  o <- do.call(order, c(unname(keys), list(t, method = "radix")))
  o[!is.na(t[o])]
}

# `by` of a join: NULL, or a list of the keys of both sides.
join_keys <- function(by, nx, nt, xarg, targ, call) {
  if (is.null(by)) return(list(cols = NULL, x = list(), t = list(), tcols = NULL))
  if (!is.list(by) || is.data.frame(by) || length(by) != 2L) {
    kalo_stop(sprintf(paste0("`by` must be a list of two: the keys of `%s` and the keys of `%s` (each an atomic ",
                             "vector, or a list or data frame of them), not %s of length %d."),
                      xarg, targ, describe(by), length(by)), call)
  }
  a <- key_cols(by[[1L]], nx, sprintf("by[[1]] (the keys of `%s`)", xarg), call)
  b <- key_cols(by[[2L]], nt, sprintf("by[[2]] (the keys of `%s`)", targ), call)
  p <- key_pair(a, b, "by[[1]]", "by[[2]]", call)
  list(cols = a, x = p[[1L]], t = p[[2L]], tcols = b)
}

# `rollends` as two 0/1 flags (before the first, after the last), by
# default what the roll itself reaches.
check_rollends <- function(rollends, dir, call) {
  if (is.null(rollends)) return(c(as.integer(dir != -1L), as.integer(dir != 1L)))
  if (dir == 0L) kalo_stop("`rollends` applies to as-of matches only.\nGive a `roll` such as \"backward\" with it.", call)
  if (!is.logical(rollends) || !length(rollends) %in% 1:2 || anyNA(rollends)) {
    kalo_stop(sprintf("`rollends` must be TRUE, FALSE or two of them (before the first, after the last), not %s.",
                      describe(rollends)), call)
  }
  as.integer(rep_len(rollends, 2L))
}

check_choice <- function(x, choices, arg, call) {
  if (is.character(x) && length(x) == 1L && !is.na(x) && x %in% choices) return(x)
  kalo_stop(sprintf("`%s` must be one of %s, not %s.", arg, paste_or(dQuote(choices, FALSE)),
                    if (is.character(x) && length(x) == 1L) dQuote(x, FALSE) else describe(x)), call)
}

# The keys of a join result: row r takes the key of x at xi, else of y at yi.
joined_keys <- function(a, b, xi, yi) {
  out <- vector("list", length(a))
  names(out) <- names(a)
  for (j in seq_along(a)) {  # over key columns, not elements
    ka <- a[[j]]
    kb <- b[[j]]
    if ((is.factor(ka) || is.factor(kb)) && !(is.factor(ka) && is.factor(kb) && identical(levels(ka), levels(kb)))) {
      ka <- as.character(ka)
      kb <- as.character(kb)
    }
    k <- ka[xi]
    miss <- is.na(xi)
    if (any(miss)) k[miss] <- kb[yi[miss]]
    names(k) <- NULL
    out[[j]] <- k
  }
  out
}

# Keys at some rows, as result columns.
keys_at <- function(cols, i) {
  out <- lapply(cols, function(k) {
    k <- k[i]
    names(k) <- NULL
    k
  })
  names(out) <- names(cols)
  out
}

# The keyed (or reordered) form of ord_match(): positions in table.
match_keyed <- function(x, table, nomatch, dir, tol, keys, sorted, ends, mult, call) {
  xt <- raw_times(x)
  tt <- raw_times(table)
  if (sorted) {
    ox <- NULL
    xs <- key_groups_of(keys$x, xt, x, keys$cols, "x", "by[[1]]", call, TRUE)
    ts <- key_groups_of(keys$t, tt, table, keys$tcols, "table", "by[[2]]", call, TRUE)
    kx <- keys$x
    kt <- keys$t
  } else {
    ox <- key_order(keys$x, xt)
    ot <- key_order(keys$t, tt)
    kx <- lapply(keys$x, `[`, ox)
    kt <- lapply(keys$t, `[`, ot)
    xt <- xt[ox]
    tt <- tt[ot]
    xs <- kc("key_groups", kx, xt)
    ts <- kc("key_groups", kt, tt)
  }
  if (mult == "all") {
    p <- kc("merge_key", xs, kx, xt, ts, kt, tt, 5L)
    xi <- p$xi
    ti <- p$yi
    if (!is.null(ox)) {
      xi <- ox[xi]
      ti <- ot[ti]
      # NA times of x were left out of the sort: they match nothing.
      lost <- setdiff(seq_along(x), ox)
      xi <- c(xi, lost)
      ti <- c(ti, rep(NA_integer_, length(lost)))
      o <- order(xi, ti, method = "radix")
      xi <- xi[o]
      ti <- ti[o]
    }
    if (!is.na(nomatch)) ti[is.na(ti)] <- nomatch
    return(new_df(list(xi = xi, ti = ti), length(xi)))
  }
  if (dir == 0L) {
    dir <- if (mult == "last") -1L else 1L
    tol <- 0
    ends <- c(0L, 0L)
  }
  r <- kc("asof_key", xs, kx, xt, ts, kt, tt, dir, tol, NA_integer_, ends)
  if (!is.null(ox)) {
    r <- ot[r]
    out <- rep(NA_integer_, length(x))
    out[ox] <- r
    r <- out
  }
  if (!is.na(nomatch)) r[is.na(r)] <- nomatch
  nm <- names(x)
  if (!is.null(nm)) names(r) <- nm
  r
}

# The keyed (or all-pairs) form of ord_merge().
merge_keyed <- function(x, y, all, dir, tol, keys, ends, mult, call) {
  xt <- raw_times(x)
  yt <- raw_times(y)
  xs <- key_groups_of(keys$x, xt, x, keys$cols, "x", "by[[1]]", call)
  ys <- key_groups_of(keys$t, yt, y, keys$tcols, "y", "by[[2]]", call)
  if (dir != 0L) {
    xi <- seq_along(x)
    yi <- kc("asof_key", xs, keys$x, xt, ys, keys$t, yt, dir, tol, NA_integer_, ends)
  } else {
    p <- kc("merge_key", xs, keys$x, xt, ys, keys$t, yt, (if (all) 3L else 0L) + (if (mult == "all") 4L else 0L))
    xi <- p$xi
    yi <- p$yi
  }
  index <- x[xi]
  miss <- is.na(xi)
  if (any(miss)) index[miss] <- y[yi[miss]]
  names(index) <- NULL
  index <- with_zone(index, x)
  k <- if (is.null(keys$cols)) list() else joined_keys(keys$cols, keys$tcols, xi, yi)
  new_df(c(k, list(index = index, xi = xi, yi = yi)), length(xi))
}
