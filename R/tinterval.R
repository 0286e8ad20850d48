# Time intervals: start and end vectors of one kind. The object is the
# vector of starts (raw storage of the kind, with the names) carrying the
# ends in attribute `end`, the kind in `kind` and, for date-times, the zone in
# `tz`. `length()` is then the vector's own, and subsetting, combining and
# data-frame columns go through the few methods below, which keep both
# bounds together. An NA bound is open. Intervals of the integer kinds hold
# their end; date-time and time-of-day intervals stop just before it.

new_tinterval <- function(s, e, kind, tz = NULL) {
  names(e) <- NULL
  structure(s, end = e, kind = kind, tz = if (kind == "datetime") (if (is.null(tz)) "" else tz),
            class = "kalo_tinterval")
}

is_tinterval <- function(x) inherits(x, "kalo_tinterval")

# The kind of an interval vector, after the check of its shape.
tint_kind <- function(x, call = sys.call(sys.parent())) {
  if (!is.null(kalo_fault(x))) not_valid(x, call)
  attr(x, "kind", exact = TRUE)
}

# The starts and the ends as kalo vectors of the interval kind.
tint_side <- function(x, side) {
  v <- if (side == "start") raw_of(x) else `names<-`(attr(x, "end", exact = TRUE), names(x))
  as_index(v, tint_kind(x), zone_attr(x))
}

need_tinterval <- function(x, arg, call) {
  if (is_tinterval(x)) return(valid_kalo(x, call))
  kalo_stop(sprintf("`%s` must be a kalo interval vector, not %s.\nCreate one with `tinterval(start, end)`.",
                    arg, describe(x)), call)
}

is_text <- function(x) is.character(x) || is.factor(x)
all_na <- function(x) is.logical(x) && all(is.na(x))

#' Time intervals
#'
#' `tinterval()` builds intervals from their starts and ends, two vectors of
#' one kind, or reads them from texts such as `"2024-01-01 -- 2024-03-31"`.
#' An NA bound is open: an NA start reaches back without limit, an NA end
#' forward. Intervals of years, quarters, months, weeks and dates hold their
#' end (`2024-01-01 -- 2024-03-31` holds 31 March); date-time and time-of-day
#' intervals stop just before it, so that back-to-back intervals do not
#' overlap.
#'
#' The intervals behave as a vector: `length()`, `[`, `[[`, `[<-`, `c()`,
#' `rep()`, `format()`, `print()` and data-frame columns keep each start
#' with its end. `tint_start()` and `tint_end()` give the bounds back as kalo
#' vectors. An interval is never missing (`is.na()` is `FALSE`): an interval
#' with both bounds NA holds every time.
#'
#' `x + by` and `x - by`, with a tdiff or whole numbers `by`, shift both
#' bounds as the indices shift (`x + tdiff(1, "month")` moves each bound by
#' a calendar month); a bound shifted out of the valid range is an error,
#' since NA would open it. `==` and `!=` compare intervals. Other operators
#' (an interval plus a date-time, a difference of intervals) are errors.
#'
#' @param start Starts: a kalo vector, texts or another date class read by
#'   [kalo()], or NA for open starts. With `end` missing, texts holding both
#'   bounds around `sep`, optionally followed by a remark in parentheses
#'   (`"2024-01-01 -- 2024-03-31 (91 days)"`); empty, `"NA"` or dotted bounds
#'   (`"..."`) are open.
#' @param end Ends, of the kind of `start`. `start` and `end` have one
#'   length, or one of them length 1.
#' @param ... Passed to [kalo()] when texts are read: `kind`, `format`,
#'   `orders`, `tz`, ... Both bounds of every element are read as one kind.
#' @param sep The separator between the bounds in texts.
#' @return A `kalo_tinterval` vector with the names of `start`. For
#'   date-times, the zone of `start` (or of `end` when `start` is not a
#'   kalo).
#' @seealso [tint_match()], [tint_intersect()] and `%in_tint%` for the
#'   operations on intervals.
#' @examples
#' q <- tinterval(kalo(c("2024-01-01", "2024-04-01")), kalo(c("2024-03-31", "2024-06-30")))
#' q
#' tinterval(c(h1 = "2024-01-01 -- 2024-06-30", h2 = "2024-07-01 -- ..."))
#' tinterval(kalo("2024-07"), NA)
#' tint_start(q)
#' tint_end(q)
#' data.frame(period = q, label = c("Q1", "Q2"))
#' format(q, sep = " to ")
#' q + tdiff(1, "quarter")
#' @export
tinterval <- function(start, end, ..., sep = " -- ") {
  call <- sys.call()
  if (missing(end)) {
    if (is_tinterval(start)) return(start)
    if (is_text(start)) return(read_tinterval(start, sep, call, ...))
    kalo_stop(sprintf("`end` is missing; give `start` and `end`, or texts such as \"2024-01-01 -- 2024-03-31\" in `start`, not %s.",
                      describe(start)), call)
  }
  ns <- length(start)
  ne <- length(end)
  check_lengths(list(start = start, end = end), call)
  if (!is_kalo(start) && !is_kalo(end)) {
    if (is_text(start) && is_text(end)) {
      both <- kalo(c(as.character(start), as.character(end)), ...)
      start <- `names<-`(both[seq_len(ns)], names(start))
      end <- both[ns + seq_len(ne)]
    } else if (!all_na(start)) {
      start <- kalo(start, ...)
    } else if (!all_na(end)) {
      end <- kalo(end, ...)
    } else {
      kalo_stop("`start` and `end` are all NA, so they say no kind; give one of them as a kalo vector, e.g. `tinterval(new_kalo(NA, \"date\"), NA)`.",
                call)
    }
  }
  ref <- if (is_kalo(start)) start else end
  need_kind(ref, .kinds, if (is_kalo(start)) "start" else "end", call)
  s <- if (is_kalo(start) && identical(kind_of(start), kind_of(ref))) raw_of(start) else
    cast_to(start, ref, "start", call)
  e <- if (is_kalo(end) && identical(kind_of(end), kind_of(ref))) raw_of(end) else cast_to(end, ref, "end", call)
  n <- if (ns == 0L || ne == 0L) 0L else max(ns, ne)
  if (length(s) != n) s <- rep_len(s, n)
  if (length(e) != n) e <- rep_len(e, n)
  checked_tinterval(s, e, kind_of(ref), zone_attr(ref), call)
}

# Intervals from raw bounds, after checking that none ends before it starts.
checked_tinterval <- function(s, e, kind, tz, call) {
  back <- which(s > e)
  if (length(back)) {
    b <- format(as_index(c(s[back[1L]], e[back[1L]]), kind, tz))
    kalo_stop(sprintf("`end` must not be before `start`; interval %d runs from %s back to %s.\nSwap the bounds, or give NA for an open bound.",
                      back[1L], b[1L], b[2L]), call)
  }
  new_tinterval(s, e, kind, tz)
}

# Intervals from texts: split at the separator, then both bounds read as one
# kind. A bound that cannot be read is an error, since an NA bound would
# silently become an open one.
read_tinterval <- function(x, sep, call, ...) {
  sep <- check_string(sep, "sep", call)
  nm <- names(x)
  x <- as.character(x)
  p <- .Call(C_parse_tinterval, x, sep)
  if (is.null(p)) {
    cnt <- lengths(regmatches(x, gregexpr(sep, x, fixed = TRUE)))
    i <- which(cnt != 1L | is.na(x))[1L]
    if (is.na(i)) i <- 1L
    kalo_stop(sprintf("`start` must be interval texts with the separator %s once in each, such as \"2024-01-01%s2024-03-31\"; element %d (%s) is not one.\nGive the separator with `sep`, or NA bounds as \"...\".",
                      show_value(sep), sep, i, if (is.na(x[i])) "NA" else show_value(x[i])), call)
  }
  txt <- trimws(c(p$start, p$end))
  n <- length(x)
  v <- withCallingHandlers(kalo(txt, ...), warning = function(w) invokeRestart("muffleWarning"))
  bad <- which(is.na(v) & !is.na(txt))
  if (length(bad)) {
    j <- bad[1L]
    kalo_stop(sprintf("`start` must hold readable bounds; the %s of element %d (%s) does not read as a %s.\nGive its kind or form with `kind =`, `format =` or `orders =`.",
                      if (j > n) "end" else "start", (j - 1L) %% n + 1L, show_value(txt[j]), kind_of(v)), call)
  }
  r <- raw_of(v)
  names(r) <- NULL
  s <- r[seq_len(n)]
  names(s) <- nm
  checked_tinterval(s, r[n + seq_len(n)], kind_of(v), zone_attr(v), call)
}

#' @rdname tinterval
#' @param x A kalo interval vector.
#' @export
tint_start <- function(x) {
  tint_side(need_tinterval(x, "x", sys.call()), "start")
}

#' @rdname tinterval
#' @export
tint_end <- function(x) {
  tint_side(need_tinterval(x, "x", sys.call()), "end")
}

# ---- vector behaviour -----------------------------------------------------------

#' @export
`[.kalo_tinterval` <- function(x, i, ...) {
  if (missing(i)) return(x)
  pos <- seq_along(x)
  names(pos) <- names(x)
  j <- pos[i]
  s <- raw_of(x)[j]
  names(s) <- names(j)
  new_tinterval(s, attr(x, "end", exact = TRUE)[j], tint_kind(x), zone_attr(x))
}

#' @export
`[[.kalo_tinterval` <- function(x, i, ...) {
  pos <- seq_along(x)
  names(pos) <- names(x)
  j <- pos[[i]]
  new_tinterval(unname(raw_of(x)[j]), attr(x, "end", exact = TRUE)[j], tint_kind(x),
                zone_attr(x))
}

#' @export
`[<-.kalo_tinterval` <- function(x, i, ..., value) {
  value <- same_tint_kind(value, x, "value", sys.call())
  s <- raw_of(x)
  e <- attr(x, "end", exact = TRUE)
  names(e) <- names(s)
  if (missing(i)) {
    s[] <- raw_of(value)
    e[] <- attr(value, "end", exact = TRUE)
  } else {
    s[i] <- raw_of(value)
    e[i] <- attr(value, "end", exact = TRUE)
  }
  new_tinterval(s, e, tint_kind(x), zone_attr(x))
}

#' @export
`[[<-.kalo_tinterval` <- function(x, i, ..., value) {
  x[i] <- same_tint_kind(value, x, "value", sys.call())
  x
}

# value as intervals of x's kind, or a clear error.
same_tint_kind <- function(value, x, arg, call) {
  if (is_tinterval(value) && identical(tint_kind(value, call), tint_kind(x, call))) return(value)
  if (is_text(value)) return(same_tint_kind(tinterval(value, kind = tint_kind(x)), x, arg, call))
  kalo_stop(sprintf("`%s` must be kalo %s intervals, not %s.\nCreate them with `tinterval()`.", arg, tint_kind(x),
                    if (is_tinterval(value)) sprintf("kalo %s intervals", tint_kind(value)) else describe(value)),
            call)
}

#' @export
c.kalo_tinterval <- function(...) {
  a <- combine_args(list(...), same_tint_kind, sys.call())
  new_tinterval(unlist(lapply(a$values, raw_of)), unlist(lapply(a$values, attr, "end", exact = TRUE)),
                tint_kind(a$first), zone_attr(a$first))
}

#' @export
rep.kalo_tinterval <- function(x, ...) {
  valid_kalo(x)
  pos <- seq_along(x)
  names(pos) <- names(x)
  x[rep(pos, ...)]
}

# Duplicates are intervals with both bounds equal (a matrix of the two bounds
# is hashed by row in one pass).
#' @export
duplicated.kalo_tinterval <- function(x, incomparables = FALSE, ...) {
  valid_kalo(x)
  as.vector(duplicated(cbind(raw_of(x), attr(x, "end", exact = TRUE)), incomparables = incomparables, ...))
}

#' @export
unique.kalo_tinterval <- function(x, incomparables = FALSE, ...) {
  valid_kalo(x)
  x[!duplicated.kalo_tinterval(x, incomparables = incomparables, ...)]
}

#' @export
is.na.kalo_tinterval <- function(x) {
  valid_kalo(x)
  `names<-`(logical(length(x)), names(x))
}

# The operators of intervals (reached through Ops.kalo, which intervals
# share with the indices and time differences so that R dispatches mixed
# operands to one method): `==` and `!=` between intervals, and `+`/`-` of a
# tdiff or a whole number, which shift both bounds as they shift an index.
# Everything else (a date-time plus an interval, a difference of intervals)
# has no meaning and is an error.
tint_ops <- function(e1, e2, op, unary, call) {
  t1 <- is_tinterval(e1)
  t2 <- !unary && is_tinterval(e2)
  if (!unary && op %in% c("==", "!=") && t1 && t2) {
    e2 <- same_tint_kind(e2, e1, "e2", call)
    check_lengths(list(e1, e2), call, op)
    same <- function(a, b) (!is.na(a) & !is.na(b) & a == b) | (is.na(a) & is.na(b))
    eq <- same(raw_of(e1), raw_of(e2)) & same(attr(e1, "end", exact = TRUE), attr(e2, "end", exact = TRUE))
    return(if (op == "==") eq else !eq)
  }
  by <- if (t1 && !unary) e2 else e1
  step <- inherits(by, "kalo_tdiff") || (is.numeric(by) || is.logical(by)) && !is.object(by)
  if (!unary && xor(t1, t2) && step && (op == "+" || (op == "-" && t1))) {
    x <- if (t1) e1 else e2
    valid_kalo(x)
    check_lengths(list(x, by), call, op)
    s <- kalo_arith(tint_side(x, "start"), by, op, FALSE, call)
    e <- kalo_arith(tint_side(x, "end"), by, op, FALSE, call)
    rs <- raw_of(s)
    re <- raw_of(e)
    gone <- which((is.na(rs) & !is.na(rep_len(raw_of(x), length(rs)))) |
                    (is.na(re) & !is.na(rep_len(attr(x, "end", exact = TRUE), length(re)))))
    if (length(gone)) {
      kalo_stop(sprintf("Shifting interval %d moves a bound outside the valid %ss (see `kalo_limits()`), which would open it.",
                        gone[1L], tint_kind(x)), call)
    }
    return(new_tinterval(rs, re, tint_kind(x), zone_attr(x)))
  }
  kalo_stop(sprintf(paste0("`%s` is not defined %s.\nIntervals take `==` and `!=` between intervals, and `+`/`-` ",
                           "with a tdiff or whole numbers, which shift both bounds; use `tint_start()` and ",
                           "`tint_end()` for the bounds themselves."), op,
                    if (unary) "for kalo intervals" else sprintf("between %s and %s", describe(e1), describe(e2))),
            call, "operator")
}

#' @export
Summary.kalo_tinterval <- function(..., na.rm = FALSE) {
  if (is_tinterval(..1)) valid_kalo(..1)
  kalo_stop(sprintf("`%s()` is not defined for kalo intervals; use it on `tint_start()` or `tint_end()`.", .Generic),
            call = sys.call())
}

#' Format and print time intervals
#'
#' Each interval is written as its start and end, both in the form of their
#' kind (or under `format`), centred in one width around `sep`, so that a
#' column of intervals lines up. Open bounds are written `na`.
#'
#' @param x A kalo interval vector.
#' @param format A format string for both bounds, as in
#'   [format()][format.kalo], or NULL for the default forms.
#' @param sep The separator between the bounds.
#' @param na The text for an open bound.
#' @param locale Month, weekday and AM/PM names, from [kalo_locale()].
#' @param ... Unused.
#' @return A character vector with the names of `x`.
#' @examples
#' q <- tinterval(kalo(c("2024-01-01", "2024-04-01")), kalo(c("2024-03-31", NA)))
#' format(q)
#' format(q, "%d %b %Y", sep = " to ", na = "open")
#' @export
format.kalo_tinterval <- function(x, format = NULL, sep = " -- ", na = "...", locale = NULL, ...) {
  call <- sys.call()
  sep <- check_string(sep, "sep", call)
  na <- check_string(na, "na", call)
  n <- length(x)
  both <- as_index(c(raw_of(x), attr(x, "end", exact = TRUE)), tint_kind(x), zone_attr(x))
  txt <- format.kalo(both, format = format, locale = locale)
  names(txt) <- NULL
  out <- .Call(C_format_tinterval, txt, character(n), sep, na)
  names(out) <- names(x)
  out
}

#' @rdname format.kalo_tinterval
#' @export
as.character.kalo_tinterval <- function(x, ...) {
  valid_kalo(x)
  out <- format(x, ...)
  names(out) <- NULL
  out
}

#' @export
print.kalo_tinterval <- function(x, ..., max = NULL) {
  h <- sprintf("<kalo %s intervals[%d]>", tint_kind(x), length(x))
  if (identical(tint_kind(x), "datetime")) {
    z <- zone_attr(x)
    h <- paste(h, if (nzchar(z)) z else sprintf("%s (session zone)", resolve_tz(z)))
  }
  cat(h, "\n", sep = "")
  if (length(x)) print(format(x), quote = FALSE, max = max, ...)
  invisible(x)
}

#' @export
str.kalo_tinterval <- function(object, ...) {
  n <- length(object)
  cat(sprintf(" kalo_tinterval<%s> [1:%d] %s%s\n", tint_kind(object), n,
              paste(format(object[seq_len(min(n, 3L))], sep = "--"), collapse = ", "), if (n > 3L) ", ..." else ""))
  invisible()
}

#' @export
as.data.frame.kalo_tinterval <- function(x, row.names = NULL, optional = FALSE, ...,
                                         nm = deparse1(substitute(x))) {
  valid_kalo(x)
  df_column(x, row.names, optional, nm)
}

#' @export
as.list.kalo_tinterval <- function(x, ...) {
  valid_kalo(x)
  lapply(seq_along(x), function(i) x[i])
}

# ---- operations ---------------------------------------------------------------------

# The first position where an interval list is not sorted (disjoint, in
# increasing order, only the first open at its start and only the last open
# at its end), or 0. Integer intervals hold their end, so neighbours must
# not share it; double intervals may touch.
tint_unsorted_at <- function(x) {
  s <- raw_of(x)
  e <- attr(x, "end", exact = TRUE)
  n <- length(s)
  if (n <= 1L) return(0L)
  bad <- is.na(s) & c(FALSE, rep_len(TRUE, n - 1L))
  bad[-n] <- bad[-n] | is.na(e[-n])
  over <- if (is.double(s)) e[-n] > s[-1L] else e[-n] >= s[-1L]
  bad[-1L] <- bad[-1L] | over %in% TRUE
  w <- which(bad)
  if (length(w)) w[1L] else 0L
}

need_sorted_tint <- function(x, arg, call) {
  i <- tint_unsorted_at(x)
  if (i == 0L) return(invisible())
  kalo_stop(sprintf("`%s` must be a sorted interval list: disjoint intervals in increasing order, only the first open at its start and only the last open at its end; interval %d (%s) is not.\nSort it with `%s[order(tint_start(%s))]` and join overlapping intervals.",
                    arg, i, format(x[i], sep = " -- "), arg, arg), call, "unsorted")
}

# Points of the intervals' kind.
need_points <- function(x, table, call) {
  x <- base_as_kalo(x)
  if (!is_kalo(x) || !identical(kind_of(x), tint_kind(table))) {
    kalo_stop(sprintf("`x` must be a kalo %s vector, the kind of the intervals, not %s.\nConvert it with `kalo(x, \"%s\")`.",
                      tint_kind(table), describe(x), tint_kind(table)), call)
  }
  x
}

#' Operations on time intervals
#'
#' `tint_match()` gives, for each point, the position of the first interval
#' that holds it (the intervals may be in any order and overlap). It sorts
#' the bounds of the intervals once and finds each point by a binary search
#' among them, so n points against m intervals cost about (n + m) log m.
#' `x %in_tint% table` tells whether each point lies in some interval: one
#' linear walk when the points are sorted and the intervals are a sorted
#' list, otherwise as `tint_match(x, table) > 0`. `tint_intersect()` gives
#' the times in both of two sorted interval lists, as a sorted interval list.
#'
#' A sorted interval list holds disjoint intervals in increasing order; only
#' its first interval may be open at its start and only its last at its end.
#' Intervals of the integer kinds hold their end, so two of them that share
#' an end overlap; date-time and time-of-day intervals stop before their end,
#' so back-to-back intervals are disjoint. Date-times compare as instants,
#' whatever their zones.
#'
#' @param x For `tint_match()` and `%in_tint%`: points, a kalo vector of the
#'   intervals' kind. For `tint_intersect()`: a sorted interval list.
#' @param table Intervals, from [tinterval()].
#' @param y A sorted interval list of the kind of `x`.
#' @param nomatch The position given to points in no interval (and to NA
#'   points): a single whole number or NA.
#' @return `tint_match()`: integer positions with the names of `x`.
#'   `%in_tint%`: logical, `FALSE` for NA points, with the names of `x`.
#'   `tint_intersect()`: a kalo interval vector in the zone of `x`.
#' @examples
#' q <- tinterval(c("2024-01-01 -- 2024-03-31", "2024-07-01 -- 2024-09-30"))
#' d <- kalo(c("2024-02-29", "2024-05-01", "2024-09-30"))
#' tint_match(d, q)
#' d %in_tint% q
#' tint_intersect(q, tinterval("2024-03-01 -- 2024-07-15"))
#' @name tint_match
NULL

#' @rdname tint_match
#' @export
tint_match <- function(x, table, nomatch = NA) {
  call <- sys.call()
  need_tinterval(table, "table", call)
  x <- need_points(x, table, call)
  r <- .Call(C_match_tint, x, table, attr(table, "end", exact = TRUE), check_nomatch(nomatch, call))
  nm <- names(x)
  if (!is.null(nm)) names(r) <- nm
  r
}

#' @rdname tint_match
#' @export
`%in_tint%` <- function(x, table) {
  call <- sys.call()
  need_tinterval(table, "table", call)
  x <- need_points(x, table, call)
  e <- attr(table, "end", exact = TRUE)
  r <- if (.Call(C_is_ordered, x, FALSE) && tint_unsorted_at(table) == 0L) .Call(C_in_tint_ord, x, table, e) else
    .Call(C_match_tint, x, table, e, 0L) > 0L
  nm <- names(x)
  if (!is.null(nm)) names(r) <- nm
  r
}

#' @rdname tint_match
#' @export
tint_intersect <- function(x, y) {
  call <- sys.call()
  need_tinterval(x, "x", call)
  y <- need_tinterval(y, "y", call)
  if (!identical(tint_kind(y), tint_kind(x))) {
    kalo_stop(sprintf("`y` must be kalo %s intervals like `x`, not kalo %s intervals.\nConvert its bounds with `kalo()` and build it again with `tinterval()`.",
                      tint_kind(x), tint_kind(y)), call)
  }
  need_sorted_tint(x, "x", call)
  need_sorted_tint(y, "y", call)
  r <- .Call(C_intersect_tint, x, attr(x, "end", exact = TRUE), y, attr(y, "end", exact = TRUE))
  new_tinterval(r[[1L]], r[[2L]], tint_kind(x), zone_attr(x))
}
