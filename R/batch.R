# Aggregation of Arrow streams by calendar period, batch by batch: one batch
# and one slice of it in memory at a time, partial results per period joined
# as they grow. A slice's periods are summarised by the compiled pass of
# ord_aggregate() (run_summary()), with its rule for periods left without a
# value.

#' Aggregate an Arrow stream by calendar period, batch by batch
#'
#' Reads a stream of record batches (an Arrow IPC file or any
#' `nanoarrow_array_stream`) one batch at a time and aggregates a value
#' column per calendar period of an index column: per month, per quarter,
#' per "15 min", as [floor_to()] rounds. Only one batch, the slice of it
#' being worked on (2^17 rows) and partial results (joined into one row per
#' period as they grow) are held at a time, so memory stays bounded by the
#' batch size, not the stream's length. A period that spans two or more
#' batches is joined from its partial results.
#'
#' The rows need not be sorted, but sorted ones are faster: a sorted slice
#' finds where its periods start with [floor_to()] on a few rows (a floor
#' never decreases along a sorted index) and aggregates each run in one
#' compiled pass, as [ord_aggregate()] does; an unsorted one floors every
#' row and is sorted by period first. Both give the same answer, up to the
#' rounding of sums (which also depends on where batches split).
#'
#' The same loop serves any per-batch verb:
#' ```
#' s <- nanoarrow::read_nanoarrow(path)   # an Arrow IPC file
#' while (!is.null(b <- s$get_next())) {
#'   df <- kalo(b)          # one batch as a data frame with kalo columns
#'   # ... work on df, keep only a small result ...
#' }
#' s$release()
#' ```
#'
#' Rows whose index is NA belong to no period and are left out. With
#' `na.rm = FALSE` a period holding an NA value gives NA (except for
#' "count", which counts rows). With `na.rm = TRUE` a period whose values
#' are all NA keeps its row, as in [ord_aggregate()]: `n` and the sum 0, the
#' mean NaN, the min and max NA.
#'
#' @param x A `nanoarrow_array_stream`, the path or a connection of an Arrow
#'   IPC stream (read with `nanoarrow::read_nanoarrow()`), a record batch
#'   (`nanoarrow_array`) or a data frame.
#' @param unit The period: a unit such as "month", "quarter", "day" or a
#'   text with a count such as "15 min" (see [floor_to()]).
#' @param index,value The index and value columns, by name or position. The
#'   index column is any Arrow date or time type or a kalo extension type;
#'   the value column is numeric.
#' @param fun "sum", "mean", "min", "max" or "count".
#' @param n Periods of `n` units.
#' @param na.rm Leave out NA values.
#' @return A data frame sorted by period: `period` (the first instant of
#'   each period, of the index's kind), `n` (rows in the period; non-missing
#'   values when `na.rm = TRUE`) and `value` (the aggregate).
#' @seealso [kalo_arrow] for the conversions.
#' @examples
#' if (requireNamespace("nanoarrow", quietly = TRUE)) {
#'   t <- kalo("2024-01-31 22:00", tz = "UTC") + 3600 * (0:5)
#'   df <- data.frame(time = t, value = 1:6)
#'   # two batches; January's last hours and February's first are split
#'   s <- nanoarrow::basic_array_stream(list(df[1:3, ], df[4:6, ]))
#'   batch_aggregate(s, "month", "time", "value")
#' }
#' @export
batch_aggregate <- function(x, unit, index = 1L, value = 2L,
                            fun = c("sum", "mean", "min", "max", "count"), n = 1, na.rm = FALSE) {
  call <- sys.call()
  need_nanoarrow(call)
  fun <- match_choice(fun, call)
  check_flag(na.rm, "na.rm", call)
  for (a in c("index", "value")) {
    v <- get(a)
    if (!((is.character(v) || is.numeric(v) && !is.object(v)) && length(v) == 1L && !is.na(v))) {
      kalo_stop(sprintf("`%s` must be one column name or position, not %s.", a, describe(v)), call)
    }
    if (is.numeric(v) && !(v >= 1 && v == trunc(v) && v <= .Machine$integer.max)) {
      kalo_stop(sprintf("`%s` must be a column position, a whole number from 1, not %s.", a, format(v)), call)
    }
  }
  # The unit is checked before any batch is read, so a stream without
  # batches meets the same check.
  read_unit(unit, "unit", call)
  if (is.character(x) && length(x) == 1L && !is.na(x)) {
    if (!file.exists(x)) kalo_stop(sprintf("`x` names no file: \"%s\" does not exist.", x), call)
    if (dir.exists(x)) kalo_stop(sprintf("`x` must be an Arrow IPC file; \"%s\" is a directory.", x), call)
    s <- read_ipc(x, x, call)
  } else if (inherits(x, "connection")) {
    s <- read_ipc(x, "the connection", call)
  } else if (inherits(x, "nanoarrow_array_stream")) {
    s <- x
  } else if (inherits(x, "nanoarrow_array") || is.data.frame(x)) {
    s <- nanoarrow::as_nanoarrow_array_stream(x)
  } else {
    kalo_stop(sprintf(paste0("`x` must be an Arrow stream (`nanoarrow::read_nanoarrow()`), the path of an ",
                             "Arrow IPC file, a record batch or a data frame, not %s."), describe(x)), call)
  }
  on.exit(s$release())
  ext <- fun %in% c("min", "max")
  acc <- list(parts = list(), rows = 0, limit = .batch_slice, na.rm = na.rm)
  proto <- NULL
  work <- spent <- 0
  while (!is.null(b <- next_batch(s, call))) {
    t0 <- proc.time()[[3L]]
    ikid <- batch_column(b, index, "index", call)
    vkid <- batch_column(b, value, "value", call)
    # A batch is read in slices of at most .batch_slice rows: views of its
    # Arrow buffers, converted, floored and aggregated one at a time, so the
    # R vectors (and the garbage their arithmetic leaves for the collector)
    # are a fraction of the batch's size rather than several times it.
    len <- b$length
    for (from in if (len > 0) seq.int(0, len - 1, by = .batch_slice) else 0) {
      m <- min(.batch_slice, len - from)
      sl <- arrow_slice(ikid, b$offset + from, m)
      ix <- arrow_to_kalo(sl, call, at = from)
      release_slice(sl, ikid)
      sl <- arrow_slice(vkid, b$offset + from, m)
      vx <- nanoarrow::convert_array(sl)
      release_slice(sl, vkid)
      if (!is.numeric(vx)) {
        kalo_stop(sprintf("`value` must name a numeric column; column %s is %s.", value, describe(vx)), call)
      }
      if (is.null(proto)) proto <- round_by(ix[0L], unit, n, call = call)
      acc <- add_partials(acc, slice_partials(ix, as.double(vx), unit, n, na.rm, ext, call))
      rm(ix, vx)
    }
    # Free the batch's Arrow memory at once rather than when R's collector
    # next runs, which it does not hurry to do for memory it does not see.
    # The stream reader keeps a batch's bytes in R memory too, and the
    # slices leave garbage; R lets both grow to its collection threshold
    # (64 MB: four batches of 1e6 rows) before collecting. A collection
    # after each batch keeps that lower while it is cheap next to the
    # batches' own work; its cost grows with all the session holds, so
    # collections are kept to a third of the time the batches took. A batch
    # of one slice leaves too little to be worth it.
    rm(ikid, vkid)
    nanoarrow::nanoarrow_pointer_release(b)
    rm(b)
    t1 <- proc.time()[[3L]]
    work <- work + (t1 - t0)
    if (len > .batch_slice && spent <= work / 3) {
      gc()
      spent <- spent + (proc.time()[[3L]] - t1)
    }
  }
  r <- combine_partials(acc$parts, na.rm)
  agg <- switch(fun, sum = r$sum, mean = r$sum / r$n, min = r$min, max = r$max, count = r$n)
  period <- if (is.null(proto)) r$g else like(r$g, proto)
  data.frame(period = period, n = unname(r$n), value = unname(agg))
}

# An Arrow IPC stream read from a file or a connection; what nanoarrow
# reports on a file that is not one, or is cut short, is said in the user's
# terms, with its own message after.
read_ipc <- function(x, what, call) {
  tryCatch(nanoarrow::read_nanoarrow(x), error = function(e) {
    arrow_stop(sprintf("`x` must be an Arrow IPC stream; %s is not one, or is cut short (%s).",
                       if (is.character(x)) dQuote(what, FALSE) else what, conditionMessage(e)), call)
  })
}

# The next batch of a stream, NULL after the last.
next_batch <- function(s, call) {
  tryCatch(s$get_next(), error = function(e) {
    arrow_stop(sprintf("The Arrow stream `x` could not be read to its end; the file may be cut short (%s).",
                       conditionMessage(e)), call)
  })
}

# Rows of a batch handled at a time: 2^17 rows are 1 MB per column of
# doubles.
.batch_slice <- 131072

batch_column <- function(b, j, arg, call) {
  kids <- b$children
  if (!(if (is.character(j)) j %in% names(kids) else j >= 1 && j <= length(kids))) {
    kalo_stop(sprintf("`%s` must name a column of the batches (%s); %s is not one.", arg,
                      paste(dQuote(names(kids), FALSE), collapse = ", "),
                      if (is.character(j)) dQuote(j, FALSE) else j), call)
  }
  kids[[j]]
}

# Rows from .. from + m - 1 (counted from 0) of a column array, as a new
# array over its buffers. The columns of a record batch hold the batch's
# offset only in the batch, so `from` includes it. The slice is built from
# the buffers rather than with nanoarrow_array_modify() on the column: that
# exports the column, and with it the whole batch, to an array that only
# R's collector frees, so the batch's memory would outlive its release.
arrow_slice <- function(a, from, m) {
  if (from == 0 && m == a$length && a$offset == 0L) return(a)
  nulls <- if (a$null_count == 0L || a$buffers[[1L]]$size_bytes == 0) 0L else -1L
  if (length(a$children) || !is.null(a$dictionary)) {
    return(nanoarrow::nanoarrow_array_modify(a, list(offset = a$offset + from, length = m, null_count = nulls)))
  }
  s <- nanoarrow::nanoarrow_array_init(nanoarrow::infer_nanoarrow_schema(a))
  nanoarrow::nanoarrow_array_modify(s, list(length = m, null_count = nulls, offset = a$offset + from,
                                            buffers = a$buffers))
}

# The slice's own struct is released at once too.
release_slice <- function(sl, a) {
  if (!identical(sl, a)) nanoarrow::nanoarrow_pointer_release(sl)
}

# Partial results of one slice: index x (a kalo vector) and values v
# (doubles), a row per period with count, sum and (with ext) min and max.
slice_partials <- function(x, v, unit, n, na.rm, ext, call) {
  raw <- raw_of(x)
  runs <- if (!anyNA(raw) && !is.unsorted(raw)) sorted_runs(x, unit, n, call)
  if (is.null(runs)) {
    # Unsorted (or with NA): floor every element and sort by period, in
    # the order of the rows within one; rows of no period are left out.
    g <- raw_of(round_by(x, unit, n, call = call))
    o <- order(g, method = "radix", na.last = NA)
    g <- g[o]
    v <- v[o]
    rm(o)
    st <- .Call(C_run_starts, g)
    runs <- list(start = st, period = g[st])
  }
  run_partials(v, runs$start, runs$period, na.rm, ext)
}

# Where the periods of sorted x (no NA) start, and which they are, found
# with floor_to() on a few elements rather than all: floor_to() never
# decreases along sorted x (a floor is the latest block start at or before
# an element), so a stretch whose ends have one floor lies in one period,
# and a stretch whose ends differ holds a change, found by halving it. The
# floors are first taken on a grid of up to 1024 elements; when periods
# change between most neighbours of the grid, every element is floored
# instead. NULL when a floor is NA (before the first valid block start),
# for the caller's general way.
sorted_runs <- function(x, unit, n, call) {
  m <- length(x)
  fl <- function(i) raw_of(round_by(x[i], unit, n, call = call))
  k <- min(m, 1024L)
  pos <- if (k == m) seq_len(m) else unique(as.integer(round(seq.int(1, m, length.out = k))))
  f <- fl(pos)
  if (m == 0L) return(list(start = integer(), period = f))
  if (is.na(f[1L])) return(NULL)
  k <- length(pos)
  chg <- which(f[-1L] != f[-k])
  if (k == m || length(chg) > k / 2) {
    g <- if (k == m) f else fl(seq_len(m))
    st <- .Call(C_run_starts, g)
    return(list(start = st, period = g[st]))
  }
  # Stretches (lo, hi] that hold at least one change, with the floors at
  # their ends.
  lo <- pos[chg]
  hi <- pos[chg + 1L]
  flo <- f[chg]
  fhi <- f[chg + 1L]
  st <- list(1L)
  per <- list(f[1L])
  while (length(lo)) {
    one <- hi - lo == 1L
    if (any(one)) {
      st[[length(st) + 1L]] <- hi[one]
      per[[length(per) + 1L]] <- fhi[one]
      lo <- lo[!one]
      hi <- hi[!one]
      flo <- flo[!one]
      fhi <- fhi[!one]
      if (!length(lo)) break
    }
    mid <- (lo + hi) %/% 2L
    fm <- fl(mid)
    left <- fm != flo
    right <- fm != fhi
    lo <- c(lo[left], mid[right])
    hi <- c(mid[left], hi[right])
    flo <- c(flo[left], fm[right])
    fhi <- c(fm[left], fhi[right])
  }
  st <- unlist(st)
  per <- unlist(per)
  o <- order(st)
  list(start = st[o], period = per[o])
}

# Count, sum and (with ext) min and max of v over the runs that start at
# `start`, by the compiled pass of ord_aggregate(). With na.rm, NA values are
# not counted; a period left with none keeps its row, as in ord_aggregate():
# count and sum 0, min and max NA.
run_partials <- function(v, start, period, na.rm, ext) {
  none <- rep.int(NA_real_, length(start))
  list(g = period,
       n = as.double(if (na.rm) run_summary(v, start, "count", TRUE) else diff(c(start, length(v) + 1L))),
       sum = run_summary(v, start, "sum", na.rm),
       min = if (ext) run_summary(v, start, "min", na.rm) else none,
       max = if (ext) run_summary(v, start, "max", na.rm) else none)
}

# Adds the partial results of a slice; when the rows held pass a limit,
# joins them into one row per period, so that they stay about the size of
# the result (periods repeat across slices of unsorted batches).
add_partials <- function(acc, p) {
  acc$parts[[length(acc$parts) + 1L]] <- p
  acc$rows <- acc$rows + length(p$g)
  if (acc$rows > acc$limit) {
    acc$parts <- list(combine_partials(acc$parts, acc$na.rm))
    acc$rows <- length(acc$parts[[1L]]$g)
    acc$limit <- max(acc$limit, 2 * acc$rows)
  }
  acc
}

# One row per period from partial results (a list of them), in the same
# form. With na.rm a partial min or max that is NA is a part without a value,
# which the others' values outweigh.
combine_partials <- function(parts, na.rm = FALSE) {
  if (!length(parts)) parts <- list(run_partials(double(), integer(), integer(), FALSE, FALSE))
  p <- lapply(c(g = "g", n = "n", sum = "sum", min = "min", max = "max"),
              function(col) unlist(lapply(parts, `[[`, col), use.names = FALSE))
  o <- order(p$g, method = "radix")
  p <- lapply(p, `[`, o)
  m <- length(p$g)
  end <- which(c(p$g[-1L] != p$g[-m], m > 0L))
  start <- c(1L, end[-length(end)] + 1L)[seq_along(end)]
  grp <- rep.int(seq_along(end), end - start + 1L)
  list(g = p$g[end], n = rowsum(p$n, grp, reorder = FALSE)[, 1L],
       sum = rowsum(p$sum, grp, reorder = FALSE)[, 1L],
       min = group_ext(p$min, grp, min, na.rm), max = group_ext(p$max, grp, max, na.rm))
}

# Min or max of x per group id grp (ids 1..k in order): NA when any is NA,
# or with na.rm when all are.
group_ext <- function(x, grp, f, na.rm = FALSE) {
  if (!length(x)) return(x)
  o <- order(grp, if (identical(f, min)) x else -x, method = "radix", na.last = TRUE)
  gs <- grp[o]
  xs <- x[o]
  first <- c(TRUE, gs[-1L] != gs[-length(gs)])
  lastv <- xs[c(gs[-1L] != gs[-length(gs)], TRUE)]
  r <- xs[first]
  if (!na.rm) r[is.na(lastv)] <- NA
  r
}
