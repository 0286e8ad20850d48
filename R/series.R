# Series verbs on sorted time indices: the missing periods of a series and
# its completed regular index, and the calendar periods of a series with
# aggregation over them. Each verb builds or floors the index with the
# package's own vectorised functions and finds positions with one linear walk.

# The step of a series as a unit letter and a positive count: given (a tdiff,
# a unit text or a number of the kind's own units) or step_of(x).
series_step <- function(x, step, call) {
  if (is.null(step)) {
    s <- step_of(x)
    # Fewer than two elements present: there is no step, and none is needed.
    if (is.na(s)) return(NULL)
    return(read_unit(s, "step", call))
  }
  kind <- kind_of(x)
  u <- if (is.numeric(step) && !is.object(step)) {
    if (length(step) != 1L) kalo_stop(sprintf("`step` must be a single step, not %s.", describe(step)), call)
    l <- .kind_facts$unit[[kind]]
    n <- tdiff_counts(step, l, "step", call)
    if (is.na(n) && !is.na(step)) {
      kalo_stop(sprintf("`step` must be a step within the range of %ss (about 10000 years), not %s.",
                        .unit_facts$name[[l]], format(step)), call)
    }
    list(letter = l, n = n)
  } else {
    read_unit(step, "step", call)
  }
  if (is.na(u$n) || u$n <= 0) {
    kalo_stop(sprintf("`step` must be a single positive step, not %s.",
                      if (is.numeric(step) && length(step) == 1L) format(step) else describe(step)), call)
  }
  u
}

# The regular index from the first to the last element of x by the step,
# and the position of each of its elements in x (NA where x lacks it).
# Every element of x must lie on that index.
series_grid <- function(x, step, call) {
  x <- need_kind(x, .kinds, "x", call)
  need_sorted(x, "x", call)
  u <- series_step(x, step, call)
  if (!length(x)) return(list(grid = x, pos = integer(), double = .kind_facts$double[[kind_of(x)]]))
  if (is.null(u)) {
    pos <- which(!is.na(x))
    grid <- x[pos]
    names(grid) <- NULL
    return(list(grid = grid, pos = pos, double = .kind_facts$double[[kind_of(x)]]))
  }
  by <- as_tdiff(u$n, u$letter)
  first <- x[1L]
  last <- x[length(x)]
  names(first) <- names(last) <- NULL
  # The size of the completed index, from the step's approximate length,
  # before anything that large is built.
  span <- as.double(raw_of(last)) - as.double(raw_of(first))
  days <- span * .kind_facts$step_days[[kind_of(x)]]
  size <- days / (as.double(u$n) * .unit_facts$days[[u$letter]])
  if (size > 1e8) {
    kalo_stop(sprintf("At a step of %s, `x` would be completed to about %.3g elements; give a longer `step`.",
                      format(by), size), call)
  }
  grid <- tryCatch(seq(first, last, by = by), error = function(e) kalo_stop(conditionMessage(e), call))
  off <- which(ord_match(x, grid, nomatch = 0L) == 0L)
  if (length(off)) {
    kalo_stop(sprintf(paste0("Element %d of `x` (%s) is not on the regular index from its first element by %s.\n",
                             "Give a `step` that every element lies on, or floor `x` first with `floor_to()`."),
                      off[1L], format(x[off[1L]]), format(by)), call)
  }
  list(grid = grid, pos = ord_match(grid, x), double = .kind_facts$double[[kind_of(x)]])
}

#' Missing periods of a series and its completed index
#'
#' A regular series has one element every `step` from its first to its last.
#' `ord_gaps()` gives the runs of missing periods of a sorted series, as
#' intervals with the number of periods each misses; `ord_complete()` gives
#' the completed regular index and, for each of its elements, the position
#' of that element in `x` (NA for the added ones), so that `v[pos]` fills a
#' data column with NA in the new rows. Both are linear in the length of
#' the completed index.
#'
#' The regular index starts at the first element of `x` and moves by `step`
#' as `seq()` does: calendar months on dates keep the day of the first
#' element (clamped to the month's end), days on date-times keep the local
#' time of day, seconds are exact durations. Every element of `x` must lie
#' on it; one that does not is an error that names it. With no `step`,
#' [step_of()] finds the step of the data.
#'
#' Runs of missing dates, months and the other whole-unit kinds are closed
#' intervals from the first to the last missing element; for date-times and
#' times of day, where intervals stop just before their end, a run ends at
#' the next element present, so the interval covers the whole missing
#' stretch.
#'
#' Repeated values of `x` are allowed; `pos` names the first copy, as
#' [ord_match()] does.
#'
#' @param x A sorted kalo vector without NA.
#' @param step The step: a tdiff, a unit text such as "15 min" or "month",
#'   or a number of the kind's own units (seconds for date-times); NULL for
#'   `step_of(x)`.
#' @param by Keys, for several series in one vector (a ticker, a meter, a
#'   store): an atomic vector with one element per element of `x`, or a
#'   list or data frame of several. Each key gets its own regular index and
#'   gaps; `x` must be sorted by key and then by time (an error names the
#'   first row that is not). With `by` and no `step`, the step is that of
#'   all the times together.
#' @param sorted `FALSE` to take `x` (and `by`) in any order: the rows are
#'   sorted once by key and time, and elements that are NA dropped; `pos`
#'   of `ord_complete()` then names positions in the `x` given.
#' @param from,to The range of the regular index, for every key: it starts
#'   at `from` instead of the first element (every element must lie on the
#'   index from `from`) and runs to the last step at or before `to`, so that
#'   missing periods at either end are gaps too. Each is a single value of
#'   the kind of `x` (or a text read as one); NULL for the first and last
#'   element.
#' @param maxgap For `ord_complete()`: the most missing periods in a row
#'   that are filled in; longer runs stay out of the index (as
#'   `na.approx(maxgap =)` of zoo leaves them). NULL for no limit.
#' @return `ord_gaps()`: a data frame with a row per run of missing periods:
#'   `gap`, the run as a kalo interval vector ([tinterval()]), and `n`, the
#'   number of periods it misses (none for a complete series).
#'   `ord_complete()`: a data frame with `index`, the completed index (the
#'   kind and zone of `x`), and `pos`, the position in `x` of each of its
#'   elements or NA. With `by`, both start with the key columns (named as
#'   in `by`, else `key`, `key1`, ...), rows in key order.
#' @examples
#' x <- kalo(c("2024-01-01", "2024-01-02", "2024-01-05", "2024-01-06", "2024-01-09"))
#' ord_gaps(x)
#' done <- ord_complete(x)
#' done
#' sales <- c(12, 15, 9, 11, 14)
#' data.frame(day = done$index, sales = sales[done$pos])
#' m <- kalo(c("2023-11", "2024-02", "2024-03"))
#' ord_gaps(m)
#' t <- kalo("2024-07-15 09:00", tz = "Europe/Berlin") + c(0, 900, 3600, 4500)
#' ord_gaps(t, "15 min")
#' # Over a given range, and filling at most one missing day in a row
#' ord_gaps(x, from = "2023-12-30", to = "2024-01-10")
#' ord_complete(x, maxgap = 1)
#' # Per key
#' meter <- c("a", "a", "a", "b", "b")
#' read <- kalo(c("2024-01-01", "2024-01-02", "2024-01-04", "2024-01-01", "2024-01-03"))
#' ord_gaps(read, "day", by = meter)
#' ord_complete(read, "day", by = meter, to = "2024-01-04")
#' ord_gaps(rev(read), "day", by = rev(meter), sorted = FALSE)
#' @name ord_gaps
NULL

#' @rdname ord_gaps
#' @export
ord_gaps <- function(x, step = NULL, by = NULL, sorted = TRUE, from = NULL, to = NULL) {
  call <- sys.call()
  sorted <- check_flag(sorted, "sorted", call)
  if (!is.null(by) || !sorted || !is.null(from) || !is.null(to)) return(gaps_keyed(x, step, by, sorted, from, to, call))
  g <- series_grid(x, step, call)
  miss <- is.na(g$pos)
  m <- length(miss)
  s <- which(miss & !c(FALSE, miss[-m]))
  e <- which(miss & !c(miss[-1L], FALSE))
  raw <- raw_of(g$grid)
  names(raw) <- NULL
  # Missing runs never include the last element, so e + 1 is in range.
  iv <- new_tinterval(raw[s], raw[if (g$double) e + 1L else e], kind_of(g$grid), zone_attr(g$grid))
  r <- list(gap = iv, n = e - s + 1L)
  attr(r, "row.names") <- .set_row_names(length(s))
  class(r) <- "data.frame"
  r
}

#' @rdname ord_gaps
#' @export
ord_complete <- function(x, step = NULL, by = NULL, sorted = TRUE, from = NULL, to = NULL, maxgap = NULL) {
  call <- sys.call()
  sorted <- check_flag(sorted, "sorted", call)
  if (!is.null(by) || !sorted || !is.null(from) || !is.null(to) || !is.null(maxgap)) {
    return(complete_keyed(x, step, by, sorted, from, to, maxgap, call))
  }
  g <- series_grid(x, step, call)
  r <- list(index = g$grid, pos = g$pos)
  attr(r, "row.names") <- .set_row_names(length(g$pos))
  class(r) <- "data.frame"
  r
}

# ---- calendar periods ----------------------------------------------------------

# Floors sorted x by floor_to() (the units and blocks are its own; `...`
# goes to it) and finds where each period starts.
series_periods <- function(x, unit, n, dots, call, by = NULL) {
  x <- need_kind(x, .kinds, "x", call)
  if (!is.null(by)) return(periods_keyed(x, unit, n, dots, by, call))
  need_sorted(x, "x", call)
  # Date-times in blocks of seconds: one walk proposes the elements where a
  # period may start, and only those are floored; of equal floors the first
  # starts the period.
  cand <- block_candidates(x, unit, n, dots)
  if (is.list(cand)) {
    # In a zone the routine floors the candidates itself: the periods.
    return(list(period = as_index(cand[[2L]], "datetime", zone_attr(x)), start = cand[[1L]],
                end = c(cand[[1L]][-1L] - 1L, length(x))[seq_along(cand[[1L]])]))
  }
  f <- round_by(if (is.null(cand)) x else x[cand], unit, n, dots = dots, call = call)
  raw <- raw_of(f)
  names(raw) <- NULL
  st <- .Call(C_run_starts, raw)
  period <- f[st]
  names(period) <- NULL
  if (!is.null(cand)) st <- cand[st]
  list(period = period, start = st, end = c(st[-1L] - 1L, length(x))[seq_along(st)])
}

# The elements of sorted date-times x where a period of blocks of seconds
# that divide a day may start: where the block on the local grid changes, or
# the zone's offset does (see the routine block_starts). Between two of them
# every element has the floor of the first, so flooring them alone finds
# the periods. In a zone other than UTC the routine zone_periods floors them
# too and gives the periods: list(start, floor). NULL for other units and
# kinds, further arguments, or a span too long to look up the zone's offsets
# day by day.
block_candidates <- function(x, unit, n, dots) {
  if (length(dots) || !inherits(x, "kalo_datetime") || !length(x)) return(NULL)
  u <- tryCatch(read_unit(unit, kind = "datetime"), error = function(e) NULL)
  if (is.null(u) || u$letter != "t") return(NULL)
  b <- tryCatch(as.double(check_count(n, "n")) * u$n, error = function(e) NULL)
  if (is.null(b) || !(b <= 86400) || 86400 %% b != 0) return(NULL)
  tz <- resolve_tz(zone_attr(x))
  if (is_utc_name(tz)) return(.Call(C_block_starts, x, b, numeric(), 0L))
  # The zone's table of transitions over the data's span, as every zone
  # routine reads it. x is sorted (the caller checked it): its ends give the
  # span, unless one is not finite.
  ends <- .subset(x, c(1L, length(x)))
  z <- zone_for(if (all(is.finite(ends))) ends else x, tz)
  .Call(C_zone_periods, x, b, as.double(z$at), as.integer(z$off))
}

#' Calendar periods of a sorted series and aggregation over them
#'
#' `ord_periods()` splits a sorted series into calendar periods, the blocks
#' of [floor_to()] (months, quarters, "2 weeks", "15 min", ...; the same
#' units and blocks, and any further argument of `floor_to()` through
#' `...`), and gives where each period starts and ends in `x`: the
#' endpoints of a series in one linear pass, with no sorting or hashing.
#' Only periods that hold elements are listed.
#'
#' `ord_aggregate()` aggregates a value column `v` over those periods. The
#' summaries `"sum"`, `"mean"`, `"min"`, `"max"`, `"first"`, `"last"` and
#' `"count"` (also given as the functions `sum`, `mean`, `min`, `max` and
#' `length`) run in one compiled pass over numeric or logical `v`; any other
#' function is applied to each period's values in turn. NA in a period makes
#' its sum, mean, min or max NA unless `na.rm = TRUE`; with `na.rm = TRUE`,
#' `"first"` and `"last"` skip NA, `"count"` counts the non-missing values,
#' and a period with no value left has NA as its min, max, first and last
#' (and NaN as its mean). Sums and means are doubles. A function other than
#' those five gets each period's values as they are (`na.rm` does not apply;
#' give it to the function instead, e.g. `function(z) median(z, na.rm =
#' TRUE)`).
#'
#' @param x A sorted kalo vector without NA.
#' @param unit,n The unit and the number of units in a block, as in
#'   [floor_to()].
#' @param ... Further arguments to [floor_to()].
#' @param v A vector of values, one per element of `x`.
#' @param fun The summary: one of the names above or a function that takes
#'   a period's values and returns one value.
#' @param na.rm Whether the compiled summaries drop NA.
#' @param by Keys: an atomic vector with one element per element of `x`,
#'   or a list or data frame of several. Periods are then per key, and the
#'   result starts with the key columns. `x` must be sorted by key and then
#'   by time; NULL for no keys.
#' @param sorted For `ord_aggregate()`: `FALSE` to take `x`, `v` and `by`
#'   in any order; the rows are sorted once by key and time (elements of `x`
#'   that are NA dropped with their values).
#' @return `ord_periods()`: a data frame with a row per period: `period`
#'   (the start of the period, the kind of `x`), `start` and `end` (the
#'   positions of its first and last element in `x`). `ord_aggregate()`: a
#'   data frame with `period` and `value`, the summary of each period (a
#'   list column when `fun` returns other than one value).
#' @examples
#' t <- kalo("2024-07-15 09:00", tz = "UTC") + 60 * c(0, 7, 14, 16, 31, 44, 58, 61)
#' price <- c(100, 101, 103, 102, 104, 101, 99, 100)
#' ord_periods(t, "15 min")
#' ord_aggregate(price, t, "15 min", "last")
#' ord_aggregate(price, t, "hour", "mean")
#' ord_aggregate(price, t, "30 min", function(p) diff(range(p)))
#' d <- kalo(c("2024-01-03", "2024-01-20", "2024-02-11", "2024-04-02"))
#' ord_aggregate(c(5, 3, 8, 1), d, "month", "sum")
#' # Per key, and from rows in any order
#' store <- c("north", "north", "south", "south")
#' ord_aggregate(c(5, 3, 8, 1), d, "month", "sum", by = store)
#' ord_aggregate(c(1, 8, 3, 5), rev(d), "quarter", "sum", by = rev(store), sorted = FALSE)
#' @name ord_periods
NULL

#' @rdname ord_periods
#' @export
ord_periods <- function(x, unit, n = 1, ..., by = NULL) {
  p <- series_periods(x, unit, n, list(...), sys.call(), by)
  new_df(c(p$keys, p[c("period", "start", "end")]), length(p$start))
}

.agg_ops <- c(sum = 1L, mean = 2L, min = 3L, max = 4L, first = 5L, last = 6L, count = 7L)

# The compiled summary `fun` (a name of .agg_ops) of plain numeric or logical
# values v over the runs that start at `start`, in one pass. With na.rm a
# run left without a value is kept: its count and sum are 0, its mean NaN,
# its min, max, first and last NA. ord_aggregate() and batch_aggregate()
# both summarise through here.
run_summary <- function(v, start, fun, na.rm) {
  op <- .agg_ops[[fun]]
  if (is.logical(v) && op %in% 1:2) v <- as.integer(v)
  # Plain values go as they are, without a copy.
  if (!is.null(attributes(v))) attributes(v) <- NULL
  .Call(C_agg_runs, v, start, op, na.rm)
}

#' @rdname ord_periods
#' @export
ord_aggregate <- function(v, x, unit, fun = "sum", n = 1, ..., na.rm = FALSE, by = NULL, sorted = TRUE) {
  call <- sys.call()
  na.rm <- check_flag(na.rm, "na.rm", call)
  sorted <- check_flag(sorted, "sorted", call)
  op <- NA_integer_
  if (is.character(fun) && length(fun) == 1L && !is.na(fun) && fun %in% names(.agg_ops)) {
    op <- .agg_ops[[fun]]
  } else if (is.function(fun)) {
    for (nm in c("sum", "mean", "min", "max", "length")) {
      if (identical(fun, get(nm, baseenv()))) op <- .agg_ops[[if (nm == "length") "count" else nm]]
    }
  } else {
    kalo_stop(sprintf("`fun` must be a function or one of %s, not %s.",
                      paste_or(dQuote(names(.agg_ops), FALSE)),
                      if (is.character(fun) && length(fun) == 1L) dQuote(fun, FALSE) else describe(fun)), call)
  }
  if (!is.atomic(v) || is.null(v) || length(v) != length(x)) {
    kalo_stop(sprintf("`v` must be a vector with one value per element of `x` (%d), not %s of length %d.",
                      length(x), describe(v), length(v)), call)
  }
  if (!is.na(op) && op %in% .agg_ops[c("sum", "mean")] && !(is.numeric(v) || is.logical(v) || is.object(v))) {
    kalo_stop(sprintf("`v` must be numeric or logical for a %s, not %s.\nGive `fun` as a function for other values.",
                      names(.agg_ops)[op], describe(v)), call)
  }
  if (!sorted) {
    s <- sort_keyed(v, x, by, call)
    v <- s$v
    x <- s$x
    by <- s$by
  }
  p <- series_periods(x, unit, n, list(...), call, by)
  native <- !is.na(op) && (is.numeric(v) || is.logical(v)) && is.null(oldClass(v))
  value <- if (native) {
    run_summary(v, p$start, names(.agg_ops)[op], na.rm)
  } else {
    if (!is.function(fun)) {
      fun <- switch(names(.agg_ops)[op], count = length, first = function(z) z[1L],
                    last = function(z) z[length(z)], get(names(.agg_ops)[op], baseenv()))
    }
    # One call per period (not per element), on the periods' slices.
    parts <- split(v, rep.int(seq_along(p$start), p$end - p$start + 1L))
    out <- lapply(parts, fun)
    names(out) <- NULL
    if (all(lengths(out) == 1L) && all(vapply(out, is.atomic, TRUE))) do.call(c, out) else out
  }
  r <- c(p$keys, list(period = p$period, value = value))
  attr(r, "row.names") <- .set_row_names(length(p$start))
  class(r) <- "data.frame"
  r
}
