# Joins with intervals (every pair that meets) and the algebra of interval
# vectors: union and difference of lists, element-wise intersection and
# overlap, shifts. The compiled routines take bounds as doubles with open
# bounds as -Inf and +Inf, so one code serves every kind.

# The bounds of intervals as doubles, open ones infinite.
tint_bounds <- function(x) {
  s <- as.double(raw_of(x))
  e <- as.double(attr(x, "end", exact = TRUE))
  names(s) <- NULL
  s[is.na(s)] <- -Inf
  e[is.na(e)] <- Inf
  list(s = s, e = e)
}

# Intervals of x's kind from double bounds, infinite ones open again.
tint_from_bounds <- function(s, e, like) {
  s[is.infinite(s)] <- NA
  e[is.infinite(e)] <- NA
  if (!.kind_facts$double[[tint_kind(like)]]) {
    s <- as.integer(s)
    e <- as.integer(e)
  }
  new_tinterval(s, e, tint_kind(like), attr(like, "tz", exact = TRUE))
}

tint_closed <- function(x) !.kind_facts$double[[tint_kind(x)]]

need_same_tint <- function(y, x, yarg, call) {
  y <- need_tinterval(y, yarg, call)
  if (!identical(tint_kind(y), tint_kind(x))) {
    kalo_stop(sprintf("`%s` must be kalo %s intervals like `x`, not kalo %s intervals.\nConvert its bounds with `kalo()` and build it again with `tinterval()`.",
                      yarg, tint_kind(x), tint_kind(y)), call)
  }
  y
}

# The union of the intervals in b as a sorted list of bounds.
reduce_bounds <- function(b, closed) {
  o <- order(b$s, method = "radix")
  r <- .Call(C_tint_reduce, b$s[o], b$e[o], closed)
  list(s = r[[1L]], e = r[[2L]])
}

.tint_types <- c(any = 1L, within = 2L, start = 3L, end = 4L, equal = 5L)

#' Joins with intervals and interval algebra
#'
#' `tint_join()` gives every pair of an element of `x` and an interval of
#' `table` that meet: for points, the intervals that hold each point; for
#' intervals, those that overlap it by `type`. `tint_match()` gives only the
#' first interval of each point; `tint_join()` gives them all, as a data
#' frame of positions. The table is sorted by start once, and each element
#' looks only at the intervals that start early enough and reach far
#' enough, so the cost is about (n + m) log m plus the pairs found.
#'
#' The algebra works on interval vectors of one kind, in any order and
#' overlapping: `tint_union()` gives the times in any interval of `x` (or of
#' `x` and `y`) as a sorted interval list (disjoint intervals in increasing
#' order, intervals that overlap or touch joined; whole-unit intervals that
#' follow each other, as days 1 to 3 and 4 to 5, are joined too);
#' `tint_setdiff()` the times in `x` and in no interval of `y`, as a sorted
#' list. `tint_pintersect()` and `tint_overlaps()` work element by element
#' (lengths 1 or equal): the intersection of each pair, and whether the pair
#' shares some time. `tint_shift()` moves both bounds of every interval.
#'
#' Intervals of years, quarters, months, weeks and dates hold their end;
#' date-time and time-of-day intervals stop just before it, so two that
#' only touch share no time. An open (NA) bound reaches without limit.
#'
#' @param x Intervals (for `tint_join()` also points, a kalo vector of the
#'   intervals' kind).
#' @param table,y Intervals of the kind of `x`.
#' @param type For intervals in `x`: `"any"` (the two share some time),
#'   `"within"` (the interval of `x` lies within the table's), `"start"`
#'   (both start together), `"end"` (both end together) or `"equal"` (both
#'   bounds equal; open bounds equal open bounds). Not used for points.
#' @param by For `tint_shift()`: a tdiff or a number of units of the kind,
#'   as `x + by` takes them.
#' @return `tint_join()`: a data frame with `xi` and `ti`, the positions of
#'   each pair, ordered by `xi` and then `ti`. `tint_union()`,
#'   `tint_setdiff()`: a sorted interval list. `tint_pintersect()`: intervals,
#'   an error where a pair shares no time (test with `tint_overlaps()`
#'   first). `tint_overlaps()`: logical. `tint_shift()`: intervals.
#' @examples
#' q <- tinterval(c("2024-01-01 -- 2024-03-31", "2024-02-15 -- 2024-05-31", "2024-07-01 -- ..."))
#' d <- kalo(c("2024-03-01", "2024-06-15", "2024-08-01"))
#' tint_join(d, q)
#' tint_join(tinterval("2024-03-01 -- 2024-03-10"), q, type = "within")
#' tint_union(q)
#' tint_setdiff(q, tinterval("2024-03-01 -- 2024-07-31"))
#' tint_overlaps(q, tinterval("2024-05-01 -- 2024-06-30"))
#' tint_pintersect(q[1:2], tinterval("2024-03-01 -- 2024-03-31"))
#' tint_shift(q, tdiff(1, "month"))
#' @name tint_join
NULL

#' @rdname tint_join
#' @export
tint_join <- function(x, table, type = "any") {
  call <- sys.call()
  need_tinterval(table, "table", call)
  given <- !missing(type)
  type <- check_choice(type, names(.tint_types), "type", call)
  tb <- tint_bounds(table)
  if (is_tinterval(x)) {
    need_same_tint(x, table, "x", call)
    xb <- tint_bounds(x)
    code <- .tint_types[[type]]
  } else {
    need_points(x, table, call)
    if (given) kalo_stop("`type` applies to intervals in `x`; for points the join gives the intervals holding each.",
                                  call)
    p <- as.double(raw_of(x))
    names(p) <- NULL
    xb <- list(s = p, e = p)
    code <- 0L
  }
  o <- order(tb$s, method = "radix")
  r <- .Call(C_tint_pairs, xb$s, xb$e, tb$s, tb$e, o, code, tint_closed(table))
  oo <- order(r[[1L]], r[[2L]], method = "radix")
  new_df(list(xi = r[[1L]][oo], ti = r[[2L]][oo]), length(oo))
}

#' @rdname tint_join
#' @export
tint_union <- function(x, y = NULL) {
  call <- sys.call()
  need_tinterval(x, "x", call)
  b <- tint_bounds(x)
  if (!is.null(y)) {
    yb <- tint_bounds(need_same_tint(y, x, "y", call))
    b <- list(s = c(b$s, yb$s), e = c(b$e, yb$e))
  }
  r <- reduce_bounds(b, tint_closed(x))
  tint_from_bounds(r$s, r$e, x)
}

#' @rdname tint_join
#' @export
tint_setdiff <- function(x, y) {
  call <- sys.call()
  need_tinterval(x, "x", call)
  need_same_tint(y, x, "y", call)
  closed <- tint_closed(x)
  a <- reduce_bounds(tint_bounds(x), closed)
  b <- reduce_bounds(tint_bounds(y), closed)
  r <- .Call(C_tint_diff, a$s, a$e, b$s, b$e, closed)
  tint_from_bounds(r[[1L]], r[[2L]], x)
}

# Both interval vectors at one length (1 or equal lengths recycle).
tint_recycled <- function(x, y, call) {
  need_tinterval(x, "x", call)
  need_same_tint(y, x, "y", call)
  nx <- length(x)
  ny <- length(y)
  if (nx != ny && nx != 1L && ny != 1L) {
    kalo_stop(sprintf("`x` and `y` must have one length, or one of them length 1; they have lengths %d and %d.", nx,
                      ny), call)
  }
  n <- if (!nx || !ny) 0L else max(nx, ny)
  a <- tint_bounds(x)
  b <- tint_bounds(y)
  list(a = lapply(a, rep_len, n), b = lapply(b, rep_len, n), n = n)
}

#' @rdname tint_join
#' @export
tint_overlaps <- function(x, y) {
  call <- sys.call()
  r <- tint_recycled(x, y, call)
  out <- if (tint_closed(x)) r$a$s <= r$b$e & r$b$s <= r$a$e else r$a$s < r$b$e & r$b$s < r$a$e
  if (length(x) == r$n) names(out) <- names(x)
  out
}

#' @rdname tint_join
#' @export
tint_pintersect <- function(x, y) {
  call <- sys.call()
  r <- tint_recycled(x, y, call)
  s <- pmax(r$a$s, r$b$s)
  e <- pmin(r$a$e, r$b$e)
  bad <- which(s > e)[1L]
  if (!is.na(bad)) {
    kalo_stop(sprintf("Pair %d of `x` and `y` (%s and %s) shares no time, so it has no intersection.\nKeep the pairs where `tint_overlaps(x, y)` is TRUE.",
                      bad, format(x[(bad - 1L) %% length(x) + 1L]), format(y[(bad - 1L) %% length(y) + 1L])), call)
  }
  out <- tint_from_bounds(s, e, x)
  if (length(x) == r$n && !is.null(names(x))) names(out) <- names(x)
  out
}

#' @rdname tint_join
#' @export
tint_shift <- function(x, by) {
  call <- sys.call()
  need_tinterval(x, "x", call)
  s <- tryCatch(tint_side(x, "start") + by, error = function(e) kalo_stop(conditionMessage(e), call))
  e <- tryCatch(tint_side(x, "end") + by, error = function(e) kalo_stop(conditionMessage(e), call))
  if (length(s) != length(x)) {
    kalo_stop(sprintf("`by` must have length 1 or the length of `x` (%d), not %d.", length(x), length(by)), call)
  }
  lost <- which(is.na(s) & !is.na(raw_of(x)) | is.na(e) & !is.na(attr(x, "end", exact = TRUE)))[1L]
  if (!is.na(lost)) {
    kalo_stop(sprintf("Interval %d of `x` (%s) moves out of the range of a kalo %s.", lost, format(x[lost]),
                      tint_kind(x)), call)
  }
  sv <- raw_of(s)
  names(sv) <- names(x)
  new_tinterval(sv, raw_times(e), tint_kind(x), attr(x, "tz", exact = TRUE))
}
