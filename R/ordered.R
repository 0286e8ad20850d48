# Set operations, matching and merges on sorted time indices: one linear
# order test per argument, then one linear walk. The walks give wrong answers
# on unsorted input, so the order test is never skipped; the offending
# position is located only when the test fails.

# Checks that x is a kalo index and y one of the same kind, both sorted
# without NA. Date-times compare as instants, whatever their zones.
need_ord_pair <- function(x, y, xarg, yarg, call) {
  need_kind(x, .kinds, xarg, call)
  if (!is_kalo(y) || !identical(kind_of(y), kind_of(x))) {
    k <- kind_of(x)
    kalo_stop(sprintf("`%s` must be a kalo %s vector like `%s`, not %s.\nConvert it with `kalo(%s, \"%s\")`.",
                      yarg, k, xarg, describe(y), yarg, k), call)
  }
  need_sorted(x, xarg, call)
  need_sorted(y, yarg, call)
}

# Stops unless x is non-decreasing and holds no NA.
need_sorted <- function(x, arg, call) {
  if (kc("is_ordered", x, FALSE)) return(invisible())
  v <- raw_of(x)
  na_at <- which(!is.finite(v))[1L]
  down_at <- which(diff(v) < 0)[1L] + 1L
  if (!is.na(down_at) && (is.na(na_at) || down_at < na_at)) {
    shown <- format(x[c(down_at - 1L, down_at)])
    what <- sprintf("element %d (%s) is smaller than element %d (%s)", down_at, shown[2L], down_at - 1L,
                    shown[1L])
    fix <- sprintf("Sort it with `sort(%s)`.", arg)
  } else {
    what <- sprintf("element %d is NA", na_at)
    fix <- sprintf("Sort it with `sort(%s)`, which also drops the NAs.", arg)
  }
  kalo_stop(sprintf("`%s` must be sorted and hold no NA; %s.\n%s", arg, what, fix), call)
}

# The zone of x on a date-time result (the routines copy only the class).
with_zone <- function(r, x) {
  tz <- attr(x, "tz", exact = TRUE)
  if (!is.null(tz)) attr(r, "tz") <- tz
  r
}

#' Set operations, matching and merges on sorted time indices
#'
#' Linear-time versions of [union()], [intersect()], [setdiff()],
#' [unique()], [match()] and [merge()] for time indices that are already
#' sorted, as series usually are. Each argument is checked with one linear
#' order test: an unsorted argument, or one that holds NA, is an error that
#' names the first offending element, never a wrong answer.
#'
#' Both arguments must be kalo vectors of one kind (convert other classes
#' with [kalo()] first). Date-times are compared as instants, so their zones
#' may differ; results are shown in the zone of `x`. Results keep the class
#' of `x`.
#'
#' @param x,y,table Sorted kalo vectors of one kind, without NA.
#' @param nomatch The position given to elements of `x` not in `table`: a
#'   single whole number or NA.
#' @param all `FALSE` for an inner join (values in both), `TRUE` for a full
#'   outer join (every element of both).
#' @return `ord_union()`, `ord_intersect()`, `ord_setdiff()` and
#'   `ord_unique()`: a sorted kalo vector with each value once.
#'   `ord_match()`: integer positions in `table` of the first element equal
#'   to each element of `x`, or `nomatch`, with the names of `x`.
#'   `ord_merge()`: a data frame with columns `index` (the joined values),
#'   `xi` and `yi` (positions in `x` and `y`; NA for the side without the
#'   value in an outer join). Repeated values pair up in order: the k-th copy
#'   in `x` with the k-th copy in `y`.
#' @examples
#' x <- kalo(c("2024-01-01", "2024-01-02", "2024-01-02", "2024-01-04"))
#' y <- kalo(c("2024-01-02", "2024-01-03", "2024-01-04"))
#' ord_union(x, y)
#' ord_intersect(x, y)
#' ord_setdiff(x, y)
#' ord_unique(x)
#' ord_match(x, y)
#' ord_merge(x, y)
#' ord_merge(x, y, all = TRUE)
#' try(ord_union(rev(x), y))
#' @name ordered
NULL

#' @rdname ordered
#' @export
ord_union <- function(x, y) {
  need_ord_pair(x, y, "x", "y", sys.call())
  with_zone(kc("union_ord", x, y), x)
}

#' @rdname ordered
#' @export
ord_intersect <- function(x, y) {
  need_ord_pair(x, y, "x", "y", sys.call())
  with_zone(kc("intersect_ord", x, y), x)
}

#' @rdname ordered
#' @export
ord_setdiff <- function(x, y) {
  need_ord_pair(x, y, "x", "y", sys.call())
  with_zone(kc("setdiff_ord", x, y), x)
}

#' @rdname ordered
#' @export
ord_unique <- function(x) {
  call <- sys.call()
  need_kind(x, .kinds, "x", call)
  need_sorted(x, "x", call)
  with_zone(kc("unique_ord", x), x)
}

#' @rdname ordered
#' @export
ord_match <- function(x, table, nomatch = NA) {
  call <- sys.call()
  need_ord_pair(x, table, "x", "table", call)
  r <- kc("match_ord", x, table, check_nomatch(nomatch, call))
  nm <- names(x)
  if (!is.null(nm)) names(r) <- nm
  r
}

#' @rdname ordered
#' @export
ord_merge <- function(x, y, all = FALSE) {
  call <- sys.call()
  all <- check_flag(all, "all", call)
  need_ord_pair(x, y, "x", "y", call)
  r <- kc(if (all) "merge_out_ord" else "merge_in_ord", x, y)
  r$index <- with_zone(r$index, x)
  attr(r, "row.names") <- .set_row_names(length(r$xi))
  class(r) <- "data.frame"
  r
}
