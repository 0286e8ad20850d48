# More period verbs on sorted series: several summaries of a value column in
# one compiled pass (open, high, low, close and count of each period), the
# same over periods that end at given times, and the elements of the first
# or last n calendar periods.

.span_ops <- c(sum = 1L, mean = 2L, min = 3L, max = 4L, first = 5L, last = 6L, count = 7L)

# The codes of the summaries named in `stats` and the column names they get.
check_stats <- function(stats, call) {
  if (!is.character(stats) || !length(stats) || anyNA(stats) || !all(stats %in% names(.span_ops))) {
    bad <- if (is.character(stats)) stats[is.na(stats) | !stats %in% names(.span_ops)] else character()
    kalo_stop(sprintf("`stats` must name summaries among %s; %s.", paste_or(dQuote(names(.span_ops), FALSE)),
                      if (length(bad)) sprintf("%s is not one", dQuote(bad[1L], FALSE)) else
                        sprintf("got %s", describe(stats))), call)
  }
  nm <- names(stats)
  if (is.null(nm)) nm <- stats
  nm[!nzchar(nm)] <- stats[!nzchar(nm)]
  if (anyDuplicated(c("period", nm)) || "end" %in% nm) {
    kalo_stop("`stats` must give each column once, and none named \"period\" or \"end\"; name them, e.g. `c(open = \"first\", close = \"last\")`.", call)
  }
  list(ops = .span_ops[stats], names = nm)
}

# Values for the compiled summaries: numeric or logical without a class.
need_values <- function(v, x, call) {
  if (!(is.numeric(v) || is.logical(v)) || !is.null(oldClass(v)) || length(v) != length(x)) {
    kalo_stop(sprintf("`v` must be a numeric or logical vector with one value per element of `x` (%d), not %s of length %d.",
                      length(x), describe(v), length(v)), call)
  }
  attributes(v) <- NULL
  v
}

# The calendar periods of sorted x (the blocks of floor_to(); `dots` go to
# it): the start of each, and the first and last position of its elements.
period_spans <- function(x, unit, n, dots, call) {
  x <- need_kind(x, .kinds, "x", call)
  need_sorted(x, "x", call)
  f <- tryCatch(do.call(floor_to, c(list(x, unit, n), dots)), error = function(e) kalo_stop(conditionMessage(e), call))
  raw <- raw_of(f)
  names(raw) <- NULL
  st <- .Call(C_run_starts, raw)
  period <- f[st]
  names(period) <- NULL
  list(period = period, from = st, to = c(st[-1L] - 1L, length(x))[seq_along(st)])
}

# A data frame from a first column and the summary columns.
summary_frame <- function(first, name, cols, names, n) {
  r <- c(stats::setNames(list(first), name), stats::setNames(cols, names))
  attr(r, "row.names") <- .set_row_names(n)
  class(r) <- "data.frame"
  r
}

#' Several summaries per period
#'
#' `ord_summary()` summarises a value column `v` over the calendar periods
#' of a sorted series `x` (the blocks of [floor_to()], as in
#' [ord_periods()]) with several statistics at once: by default the first,
#' largest, smallest and last value and the number of values of each period
#' (open, high, low, close and count), all computed in one compiled pass.
#' `ord_summary_at()` does the same over periods that end at given times:
#' period k holds the elements of `x` after `ends[k - 1]` and up to
#' `ends[k]` (the first period everything up to `ends[1]`); elements after
#' the last end are in no period. It gives a row for every end, so a period
#' without elements has count 0, sum 0, mean NaN and NA for the others.
#'
#' The statistics are `"first"`, `"last"`, `"min"`, `"max"`, `"sum"`,
#' `"mean"` and `"count"`; name them to name the columns
#' (`c(open = "first", close = "last")`). NA in a period makes its sum,
#' mean, min and max NA unless `na.rm = TRUE`; with `na.rm = TRUE`, first
#' and last skip NA and count counts the values. Sums and means are
#' doubles, counts integers, the others of the type of `v`.
#'
#' @param v A numeric or logical vector, one value per element of `x`.
#' @param x A sorted kalo vector without NA.
#' @param unit,n The unit and number of units of a period, as in
#'   [floor_to()].
#' @param stats The statistics, a character vector (names become column
#'   names).
#' @param ... Further arguments to [floor_to()], such as `week_start`.
#' @param ends A sorted kalo vector of the kind of `x`: the ends of the
#'   periods, each included in its period.
#' @param na.rm Whether the statistics drop NA.
#' @return A data frame with `period` (the start of each period that holds
#'   elements; for `ord_summary_at()`, `end`, the given ends) and a column
#'   per statistic.
#' @seealso [ord_aggregate()] for one statistic or any function;
#'   [ord_first()] for the elements of the first or last periods.
#' @examples
#' t <- kalo("2024-07-15 09:00", tz = "UTC") + 60 * c(0, 7, 14, 16, 31, 44, 58, 61)
#' price <- c(100, 101, 103, 102, 104, 101, 99, 100)
#' ord_summary(price, t, "15 min")
#' ord_summary(price, t, "30 min", c(open = "first", close = "last", n = "count"))
#' ends <- kalo(c("2024-07-15 09:10", "2024-07-15 09:40", "2024-07-15 09:45"), tz = "UTC")
#' ord_summary_at(price, t, ends, c("mean", "count"))
#' @name ord_summary
NULL

#' @rdname ord_summary
#' @export
ord_summary <- function(v, x, unit, stats = c("first", "max", "min", "last", "count"), n = 1, ..., na.rm = FALSE) {
  call <- sys.call()
  na.rm <- check_flag(na.rm, "na.rm", call)
  s <- check_stats(stats, call)
  v <- need_values(v, x, call)
  p <- period_spans(x, unit, n, list(...), call)
  cols <- .Call(C_agg_spans, v, p$from, p$to, unname(s$ops), na.rm)
  summary_frame(p$period, "period", cols, s$names, length(p$from))
}

#' @rdname ord_summary
#' @export
ord_summary_at <- function(v, x, ends, stats = c("first", "max", "min", "last", "count"), na.rm = FALSE) {
  call <- sys.call()
  na.rm <- check_flag(na.rm, "na.rm", call)
  s <- check_stats(stats, call)
  list2env(need_ord_pair(x, ends, "x", "ends", call), environment())
  v <- need_values(v, x, call)
  # The last element of x at or before each end (0 for none).
  to <- .Call(C_asof_ord, ends, x, -1L, Inf, 0L)
  from <- c(1L, to[-length(to)] + 1L)[seq_along(to)]
  cols <- .Call(C_agg_spans, v, from, to, unname(s$ops), na.rm)
  e <- ends
  names(e) <- NULL
  summary_frame(with_zone(e, x), "end", cols, s$names, length(to))
}

# A period argument of ord_first() and ord_last(): a count (negative to
# drop) and a unit, from a text such as "2 weeks", "-1 day" or "month", or a
# tdiff.
read_period <- function(period, call) {
  if (inherits(period, "kalo_tdiff") && length(period) == 1L && !is.na(period)) {
    return(list(k = as.integer(raw_of(period)), unit = .unit_facts$name[[tdiff_letter(period)]]))
  }
  if (is_one_string(period)) {
    m <- regmatches(period, regexec("^\\s*([+-]?[0-9]+)?\\s*([A-Za-z].*?)\\s*$", period))[[1L]]
    if (length(m) == 3L) {
      k <- if (nzchar(m[2L])) suppressWarnings(as.integer(m[2L])) else 1L
      if (!is.na(k)) return(list(k = k, unit = m[3L]))
    }
  }
  kalo_stop(sprintf(paste0("`period` must be a count of periods and a unit such as \"2 weeks\", \"-1 day\" or ",
                           "\"month\", or a tdiff; got %s."),
                    if (is.character(period) && length(period) == 1L) show_value(period) else describe(period)), call)
}

# Positions of the elements of the first (or, from_end, last) k periods of
# x that hold elements, or of all the others for negative k.
period_head <- function(x, period, dots, from_end, call) {
  p <- read_period(period, call)
  x <- need_kind(x, .kinds, "x", call)
  read_unit(p$unit, "period", call, kind_of(x))
  s <- period_spans(x, p$unit, 1, dots, call)
  n <- length(x)
  m <- length(s$from)
  k <- min(abs(as.double(p$k)), m)
  # The number of leading (or trailing) elements the k periods hold.
  lead <- if (k == 0) 0L else if (from_end) n - s$from[m - k + 1L] + 1L else s$to[k]
  keep <- if (p$k >= 0) lead else n - lead
  if (xor(from_end, p$k < 0)) seq.int(n - keep + 1L, length.out = keep) else seq_len(keep)
}

#' Elements of the first or last periods of a series
#'
#' `ord_first(x, "2 weeks")` gives the positions of the elements of `x` in
#' its first two calendar weeks that hold elements, `ord_last(x, "3
#' months")` those in its last three months; a negative count gives all the
#' other elements: `ord_first(x, "-1 day")` drops the first day,
#' `ord_last(x, "-1 day")` the last. Periods are the blocks of
#' [floor_to()] (weeks start on Monday unless `week_start` says otherwise),
#' counted among those that hold elements, and `x` is walked once: as in
#' xts, "30 min" is 30 periods of one minute, the last 30 minutes that hold
#' elements, not a block of 30 minutes. The
#' positions select the same rows of any column or data frame aligned with
#' `x`.
#'
#' @param x A sorted kalo vector without NA.
#' @param period The number of periods and their unit: a text such as
#'   "2 weeks", "-1 day" or "month" (one), or a tdiff of length 1.
#' @param ... Further arguments to [floor_to()], such as `week_start`.
#' @return An increasing integer vector of positions in `x`.
#' @examples
#' d <- kalo("2024-07-01") + c(0, 1, 2, 5, 8, 9, 15, 16, 24)
#' d[ord_first(d, "2 weeks")]
#' d[ord_last(d, "2 days")]
#' d[ord_last(d, "-1 day")]
#' d[ord_first(d, "-1 week")]
#' d[ord_first(d, "week", week_start = 7)]
#' @name ord_first
NULL

#' @rdname ord_first
#' @export
ord_first <- function(x, period, ...) period_head(x, period, list(...), FALSE, sys.call())

#' @rdname ord_first
#' @export
ord_last <- function(x, period, ...) period_head(x, period, list(...), TRUE, sys.call())
