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
key_cols <- function(by, n, arg, call, name = NULL) {
  cols <- if (is.atomic(by) && !is.null(by)) `names<-`(list(by), name) else if (is.list(by) && !is_tinterval(by)) as.list(by) else NULL
  ok <- !is.null(cols) && length(cols) > 0L &&
    all(vapply(cols, function(k) is.atomic(k) && !is.null(k) && length(k) == n, TRUE))
  if (!ok) {
    got <- if (is.list(by) && length(by)) sprintf("%s with columns of lengths %s", describe(by),
                                                  paste(lengths(by), collapse = ", ")) else
      sprintf("%s of length %d", describe(by), length(by))
    kalo_stop(sprintf(paste0("`%s` must be the keys of `x`: an atomic vector, or a list or data frame of them, ",
                             "each with one element per element of `x` (%d); got %s."), arg, n, got), call)
  }
  nm <- names(cols)
  if (is.null(nm) || any(!nzchar(nm))) {
    auto <- if (length(cols) == 1L) "key" else paste0("key", seq_along(cols))
    nm <- if (is.null(nm)) auto else ifelse(nzchar(nm), nm, auto)
  }
  cplx <- which(vapply(cols, is.complex, TRUE))[1L]
  if (!is.na(cplx)) {
    kalo_stop(sprintf("`%s` has a complex key column (%s), which has no order; give keys as numbers, texts, factors or logicals.",
                      arg, nm[cplx]), call)
  }
  clash <- intersect(nm, .result_cols)
  if (length(clash)) {
    kalo_stop(sprintf("`%s` has a key column named %s, a name the results use for their own columns (%s); rename it.",
                      arg, dQuote(clash[1L], FALSE), paste(.result_cols, collapse = ", ")), call)
  }
  names(cols) <- nm
  cols
}

# The columns of the keyed verbs' results beside the keys.
.result_cols <- c("index", "xi", "yi", "gap", "n", "pos", "period", "start", "end", "value")

# A key column as the compiled code compares it: factors by their codes
# (their level order), every other class by its storage.
key_plain <- function(k) {
  if (is.factor(k) || is.raw(k)) return(as.integer(k))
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
  g <- .Call(C_key_groups, keys, t)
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
  nm <- names(by)
  a <- key_cols(by[[1L]], nx, sprintf("by[[1]] (the keys of `%s`)", xarg), call, nm[1L])
  b <- key_cols(by[[2L]], nt, sprintf("by[[2]] (the keys of `%s`)", targ), call, nm[2L])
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
    xs <- .Call(C_key_groups, kx, xt)
    ts <- .Call(C_key_groups, kt, tt)
  }
  if (mult == "all") {
    p <- .Call(C_merge_key, xs, kx, xt, ts, kt, tt, 5L)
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
  r <- .Call(C_asof_key, xs, kx, xt, ts, kt, tt, dir, tol, NA_integer_, ends)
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
merge_keyed <- function(x, y, all, dir, tol, keys, ends, mult, sorted, call) {
  xt <- raw_times(x)
  yt <- raw_times(y)
  kx <- keys$x
  ky <- keys$t
  if (sorted) {
    xs <- key_groups_of(kx, xt, x, keys$cols, "x", "by[[1]]", call, TRUE)
    ys <- key_groups_of(ky, yt, y, keys$tcols, "y", "by[[2]]", call, TRUE)
  } else {
    ox <- key_order(kx, xt)
    oy <- key_order(ky, yt)
    kx <- lapply(kx, `[`, ox)
    ky <- lapply(ky, `[`, oy)
    xt <- xt[ox]
    yt <- yt[oy]
    xs <- .Call(C_key_groups, kx, xt)
    ys <- .Call(C_key_groups, ky, yt)
  }
  if (dir != 0L) {
    xi <- seq_along(xt)
    yi <- .Call(C_asof_key, xs, kx, xt, ys, ky, yt, dir, tol, NA_integer_, ends)
  } else {
    p <- .Call(C_merge_key, xs, kx, xt, ys, ky, yt, (if (all) 3L else 0L) + (if (mult == "all") 4L else 0L))
    xi <- p$xi
    yi <- p$yi
  }
  if (!sorted) {
    # Positions in the rows as given (NA times of x were left out).
    xi <- ox[xi]
    yi <- oy[yi]
  }
  index <- x[xi]
  miss <- is.na(xi)
  if (any(miss)) index[miss] <- y[yi[miss]]
  names(index) <- NULL
  index <- with_zone(index, x)
  k <- if (is.null(keys$cols)) list() else joined_keys(keys$cols, keys$tcols, xi, yi)
  new_df(c(k, list(index = index, xi = xi, yi = yi)), length(xi))
}

# ---- regular index per key ---------------------------------------------------------

# A bound of the range (`from`, `to`) as raw storage of x's kind.
range_bound <- function(b, x, arg, call) {
  if (is.null(b)) return(NULL)
  if (length(b) != 1L) kalo_stop(sprintf("`%s` must be a single value of the kind of `x`, not one of length %d.", arg,
                                         length(b)), call)
  v <- raw_of(cast_to(b, x, arg, call))
  names(v) <- NULL
  if (is.na(v)) kalo_stop(sprintf("`%s` must not be NA.", arg), call)
  v
}

# The regular index of each key from its first to its last element by the
# step (or over [from, to] for every key), the position in x of each of its
# elements (NA where x lacks it) and the group of each. x is sorted by key
# and then by time; every element must lie on its key's index. With
# `tail`, each key's index runs one step past its end, flagged in `past`.
grid_keyed <- function(x, step, keys, cols, from, to, call, tail = FALSE) {
  kind <- kind_of(x)
  tz <- zone_attr(x)
  xt <- raw_times(x)
  n <- length(x)
  gs <- if (length(keys)) key_groups_of(keys, xt, x, cols, "x", "by", call, TRUE) else
    key_groups_of(list(), xt, x, NULL, "x", "by", call, TRUE)
  lo <- range_bound(from, x, "from", call)
  hi <- range_bound(to, x, "to", call)
  if (!is.null(lo) && !is.null(hi) && lo > hi) kalo_stop("`from` must not be after `to`.", call)
  ng <- length(gs)
  ge <- c(gs[-1L] - 1L, n)[seq_len(ng)]
  # A range with no rows and no keys is one series of missing periods.
  if (!ng && !length(keys) && !is.null(lo) && !is.null(hi)) {
    ng <- 1L
    first <- lo
    last <- hi
  } else {
    first <- xt[gs]
    last <- xt[ge]
  }
  if (!is.null(lo)) {
    bad <- which(first < lo)[1L]
    if (!is.na(bad)) {
      kalo_stop(sprintf("`from` (%s) must be at or before every element of `x`; element %d (%s) is earlier.",
                        format(as_index(lo, kind, tz)), gs[bad], format(x[gs[bad]])), call)
    }
    first <- rep_len(lo, ng)
  }
  if (!is.null(hi)) {
    bad <- which(last > hi)[1L]
    if (!is.na(bad)) {
      kalo_stop(sprintf("`to` (%s) must be at or after every element of `x`; element %d (%s) is later.",
                        format(as_index(hi, kind, tz)), ge[bad], format(x[ge[bad]])), call)
    }
    last <- rep_len(hi, ng)
  }
  u <- if (is.null(step) && n) series_step(ord_unique(sort(x)), NULL, call) else if (is.null(step)) NULL else
    series_step(x, step, call)
  empty <- list(grid = as_index(xt[0L], kind, tz), pos = integer(), group = integer(), past = logical(),
                starts = gs)
  if (!ng) return(empty)
  if (is.null(u)) {
    if (any(first != last)) kalo_stop("`x` has no step of its own; give `step`.", call)
    return(list(grid = as_index(first, kind, tz), pos = if (n) gs else NA_integer_, group = seq_len(ng),
                past = logical(ng), starts = gs))
  }
  by <- as_tdiff(u$n, u$letter)
  # Sized from the step's approximate length, as seq() sizes its sequences,
  # then cut at each key's end: element k is first + k steps, which moves
  # monotonically with k.
  span <- (as.double(last) - as.double(first)) * .kind_facts$step_days[[kind]]
  m <- floor(span / (as.double(u$n) * .unit_facts$days[[u$letter]]) * 1.01) + 2 + tail
  if (sum(m) > 1e8) {
    kalo_stop(sprintf("At a step of %s, `x` would be completed to about %.3g elements; give a longer `step`.",
                      format(by), sum(m)), call)
  }
  cnt <- as.integer(m) + 1L
  k <- sequence(cnt) - 1L
  grp <- rep.int(seq_len(ng), cnt)
  base <- as_index(first[grp], kind, tz)
  cand <- tryCatch(shift_raw(base, u$letter, if (u$letter == "t") u$n * as.double(k) else u$n * k, call),
                   error = function(e) kalo_stop(conditionMessage(e), call))
  names(cand) <- NULL
  inside <- !is.na(cand) & cand <= last[grp]
  keep <- inside
  if (tail) {
    # The first element past each key's end (none where the kind's range ends).
    after <- !is.na(cand) & !inside & c(TRUE, inside[-length(inside)] | grp[-1L] != grp[-length(grp)])
    keep <- inside | after
  }
  gt <- cand[keep]
  gg <- grp[keep]
  past <- !inside[keep]
  gstarts <- .Call(C_run_starts, gg)
  xg <- rep.int(seq_len(length(gs)), ge - gs + 1L)
  if (n) {
    on <- .Call(C_asof_key, gs, list(xg), xt, gstarts, list(gg), gt, 1L, 0, NA_integer_, c(0L, 0L))
    off <- which(is.na(on) | past[pmax(on, 1L)] %in% TRUE)[1L]
    if (!is.na(off)) {
      start <- if (is.null(lo)) "its key's first element" else "`from`"
      kalo_stop(sprintf(paste0("Element %d of `x` (%s) is not on the regular index from %s by %s.\n",
                               "Give a `step` that every element lies on, or floor `x` first with `floor_to()`."),
                        off, format(x[off]), start, format(by)), call)
    }
    pos <- .Call(C_asof_key, gstarts, list(gg), gt, gs, list(xg), xt, 1L, 0, NA_integer_, c(0L, 0L))
  } else {
    pos <- rep(NA_integer_, length(gt))
  }
  list(grid = as_index(gt, kind, tz), pos = pos, group = gg, past = past, starts = gs)
}

# Rows of missing runs: TRUE at the first (last) missing element of each run
# of one group.
run_edges <- function(miss, group) {
  m <- length(miss)
  if (!m) return(list(s = integer(), e = integer()))
  same_prev <- c(FALSE, group[-1L] == group[-m])
  same_next <- c(group[-1L] == group[-m], FALSE)
  list(s = which(miss & !(c(FALSE, miss[-m]) & same_prev)), e = which(miss & !(c(miss[-1L], FALSE) & same_next)))
}

# The rows of x in key and time order, for `sorted = FALSE`: x, the plain
# keys and the original key columns reordered, and the order.
sort_rows <- function(x, keys, cols) {
  o <- key_order(keys, raw_times(x))
  list(x = x[o], keys = lapply(keys, `[`, o), cols = if (is.null(cols)) NULL else keys_at(cols, o), order = o)
}

# `by` of a one-sided verb: the key columns and their plain forms.
series_keys <- function(by, n, call) {
  if (is.null(by)) return(list(cols = NULL, keys = list()))
  cols <- key_cols(by, n, "by", call)
  list(cols = cols, keys = lapply(cols, key_plain))
}

check_maxgap <- function(maxgap, call) {
  if (is.null(maxgap)) return(Inf)
  if (!is.numeric(maxgap) || length(maxgap) != 1L || is.na(maxgap) || maxgap < 0 || maxgap != trunc(maxgap)) {
    kalo_stop(sprintf("`maxgap` must be a single whole number at least 0, not %s.", describe(maxgap)), call)
  }
  maxgap
}

# ord_gaps() and ord_complete() by key, over a range or with a fill limit.
gaps_keyed <- function(x, step, by, sorted, from, to, call) {
  x <- need_kind(x, .kinds, "x", call)
  k <- series_keys(by, length(x), call)
  if (!sorted) {
    s <- sort_rows(x, k$keys, k$cols)
    x <- s$x
    k$keys <- s$keys
    k$cols <- s$cols
  }
  dbl <- .kind_facts$double[[kind_of(x)]]
  g <- grid_keyed(x, step, k$keys, k$cols, from, to, call, tail = dbl)
  miss <- is.na(g$pos) & !g$past
  r <- run_edges(miss, g$group)
  raw <- raw_times(g$grid)
  # Date-time runs end at the next element of the index: the next present
  # element, or the step past the key's end.
  iv <- new_tinterval(raw[r$s], raw[if (dbl) r$e + 1L else r$e], kind_of(x), zone_attr(x))
  keys <- if (is.null(k$cols)) list() else keys_at(k$cols, g$starts[g$group[r$s]])
  new_df(c(keys, list(gap = iv, n = r$e - r$s + 1L)), length(r$s))
}

complete_keyed <- function(x, step, by, sorted, from, to, maxgap, call) {
  x <- need_kind(x, .kinds, "x", call)
  maxgap <- check_maxgap(maxgap, call)
  k <- series_keys(by, length(x), call)
  o <- NULL
  if (!sorted) {
    s <- sort_rows(x, k$keys, k$cols)
    x <- s$x
    k$keys <- s$keys
    k$cols <- s$cols
    o <- s$order
  }
  g <- grid_keyed(x, step, k$keys, k$cols, from, to, call)
  # Positions in the caller's x, where it came unsorted.
  if (!is.null(o)) g$pos <- o[g$pos]
  keep <- rep_len(TRUE, length(g$pos))
  if (is.finite(maxgap)) {
    r <- run_edges(is.na(g$pos), g$group)
    long <- which(r$e - r$s + 1L > maxgap)
    if (length(long)) {
      len <- r$e[long] - r$s[long] + 1L
      keep[rep.int(r$s[long], len) + sequence(len) - 1L] <- FALSE
    }
  }
  idx <- g$grid[keep]
  names(idx) <- NULL
  keys <- if (is.null(k$cols)) list() else keys_at(k$cols, g$starts[g$group[keep]])
  new_df(c(keys, list(index = with_zone(idx, x), pos = g$pos[keep])), sum(keep))
}

# ---- periods per key ---------------------------------------------------------------

# The calendar periods of x per key: runs of one key and one block of
# floor_to(); x sorted by key and then by time.
periods_keyed <- function(x, unit, n, dots, by, call) {
  k <- series_keys(by, length(x), call)
  xt <- raw_times(x)
  key_groups_of(k$keys, xt, x, k$cols, "x", "by", call, TRUE)
  f <- round_by(x, unit, n, dots = dots, call = call)
  st <- .Call(C_key_groups, c(k$keys, list(raw_times(f))), NULL)
  period <- f[st]
  names(period) <- NULL
  list(keys = keys_at(k$cols, st), period = period, start = st, end = c(st[-1L] - 1L, length(x))[seq_along(st)])
}

# v, x and the keys of `by` in key and time order, for `sorted = FALSE`
# (rows with NA times dropped).
sort_keyed <- function(v, x, by, call) {
  x <- need_kind(x, .kinds, "x", call)
  if (!is.atomic(v) || is.null(v) || length(v) != length(x)) {
    kalo_stop(sprintf("`v` must be a vector with one value per element of `x` (%d), not %s of length %d.",
                      length(x), describe(v), length(v)), call)
  }
  k <- series_keys(by, length(x), call)
  o <- key_order(k$keys, raw_times(x))
  list(v = v[o], x = x[o], by = if (is.null(by)) NULL else keys_at(k$cols, o))
}
