# Set operations, matching and merges on sorted time indices: one linear
# order test per argument, then one linear walk. The walks give wrong answers
# on unsorted input, so the order test is never skipped; the offending
# position is located only when the test fails.

# Checks that x is a kalo index and y one of the same kind, both sorted
# without NA. Date-times compare as instants, whatever their zones.
# Returns both, base dates and date-times converted, named as the arguments.
need_ord_pair <- function(x, y, xarg, yarg, call) {
  p <- need_same_kind(x, y, xarg, yarg, call)
  need_sorted(p[[1L]], xarg, call)
  need_sorted(p[[2L]], yarg, call)
  p
}

# Checks that x is a kalo index and y one of the same kind; returns both,
# base dates and date-times converted, named as the arguments.
need_same_kind <- function(x, y, xarg, yarg, call) {
  x <- need_kind(x, .kinds, xarg, call)
  y <- base_as_kalo(y)
  if (!is_kalo(y) || !identical(kind_of(y, call), kind_of(x))) {
    k <- kind_of(x)
    kalo_stop(sprintf("`%s` must be a kalo %s vector like `%s`, not %s.\nConvert it with `kalo(%s, \"%s\")`.",
                      yarg, k, xarg, describe(y), yarg, k), call)
  }
  `names<-`(list(x, y), c(xarg, yarg))
}

# Stops unless x is non-decreasing and holds no NA.
need_sorted <- function(x, arg, call) {
  if (.Call(C_is_ordered, x, FALSE)) return(invisible())
  v <- raw_of(x)
  na_at <- which(!is.finite(v))[1L]
  down_at <- which(diff(v) < 0)[1L] + 1L
  if (!is.na(down_at) && (is.na(na_at) || down_at < na_at)) {
    shown <- format(x[c(down_at - 1L, down_at)])
    what <- sprintf("element %d (%s) is smaller than element %d (%s)", down_at, shown[2L], down_at - 1L,
                    shown[1L])
    fix <- if (in_fold(x, c(down_at - 1L, down_at))) {
      sprintf(paste0("Both are local times shown twice in %s, when the clocks went back: texts without an offset ",
                     "were read with one offset (see `ambiguous` in `kalo()`). Read them with their offsets, ",
                     "e.g. \"02:30+0100\", or sort with `sort(%s)` if the order does not matter."),
              resolve_tz(zone_attr(x)), arg)
    } else {
      sprintf("Sort it with `sort(%s)`.", arg)
    }
  } else {
    what <- sprintf("element %d is NA", na_at)
    fix <- sprintf("Sort it with `sort(%s)`, which also drops the NAs.", arg)
  }
  kalo_stop(sprintf("`%s` must be sorted and hold no NA; %s.\n%s", arg, what, fix), call, "unsorted")
}

# Whether elements i of date-time x all show a local time that exists twice
# in their zone (an hour repeated when the clocks went back).
in_fold <- function(x, i) {
  if (kind_of(x) != "datetime") return(FALSE)
  tz <- zone_attr(x)
  if (is_utc_name(resolve_tz(tz))) return(FALSE)
  v <- as.double(raw_of(x)[i])
  l <- v + tz_offsets(v, tz)
  all(local_to_utc(l, tz, "earliest", "NA") != local_to_utc(l, tz, "latest", "NA"))
}

# The zone of x on a date-time result (the routines copy only the class).
with_zone <- function(r, x) {
  tz <- zone_attr(x)
  if (!is.null(tz)) zone_attr(r) <- tz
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
#'   outer join (every element of both). Not used with a `roll`.
#' @param roll `"none"` for exact matches; for an as-of match, `"backward"`
#'   (the last element of `table` or `y` at or before each element of `x`:
#'   the last observation carried forward), `"forward"` (the first at or
#'   after) or `"nearest"` (the closer of both; on a tie the earlier).
#' @param tolerance With a `roll`, the largest distance allowed between an
#'   element of `x` and its match; farther candidates give no match. A tdiff
#'   or unit text such as `"5 min"`, or a number of the kind's own units
#'   (seconds for date-times); NULL for no limit. Days and weeks on
#'   date-times are 86400 and 604800 seconds.
#' @param by Keys, for series held by key (a ticker, a meter, a store): a
#'   list of two, the keys of `x` and the keys of `table` (or `y`), each an
#'   atomic vector with one element per element, or a list or data frame of
#'   several such columns. Elements then match only elements with the same
#'   keys. Rows must be sorted by key and then by time (one linear check,
#'   an error that names the first offending row); NULL for no keys.
#' @param sorted `FALSE` to take `x` and `table` (or `y`) in any order (and
#'   with NA in `x`, which matches nothing): both are sorted once by key and
#'   time. The result of `ord_match()` is in the order of `x`; the rows of
#'   `ord_merge()` are in key and time order, their positions naming the
#'   elements as given (elements of `x` that are NA left out).
#' @param rollends With a `roll`: whether an element before the first
#'   element of `table` (of its key) takes that first element, and whether
#'   one after the last takes the last. TRUE or FALSE for both, or two
#'   flags; the tolerance still applies. NULL for what the roll reaches:
#'   `c(FALSE, TRUE)` backward, `c(TRUE, FALSE)` forward, `c(TRUE, TRUE)`
#'   nearest.
#' @param mult For exact matches with repeated values in `table`:
#'   `ord_match()` gives the `"first"` or the `"last"` copy, or `"all"` of
#'   them as pairs; `ord_merge()` pairs the k-th copy in `x` with the k-th
#'   in `y` (`"copies"`) or every copy with every copy (`"all"`).
#' @return `ord_union()`, `ord_intersect()`, `ord_setdiff()` and
#'   `ord_unique()`: a sorted kalo vector with each value once.
#'   `ord_match()`: integer positions in `table` of the first element equal
#'   to each element of `x`, or `nomatch`, with the names of `x`.
#'   `ord_merge()`: a data frame with columns `index` (the joined values),
#'   `xi` and `yi` (positions in `x` and `y`; NA for the side without the
#'   value in an outer join). Repeated values pair up in order: the k-th copy
#'   in `x` with the k-th copy in `y`.
#'
#'   As-of matches (`roll` other than `"none"`) walk both vectors once. Where
#'   `table` repeats a value, `"backward"` picks its last copy (the latest
#'   observation) and `"forward"` its first; `"nearest"` prefers the backward
#'   candidate when both are as close, so an exact match is the last copy.
#'   `ord_merge()` with a `roll` is a left join: one row per element of `x`,
#'   `index` is `x`, `xi` its positions and `yi` the as-of match in `y` (NA
#'   where there is none).
#'
#'   With `mult = "all"`, `ord_match()` gives a data frame with a row per
#'   pair: `xi` (positions in `x`, each at least once) and `ti` (its
#'   matches in `table`, or `nomatch`). With `by`, the rows of `ord_merge()`
#'   are in key and time order and start with the key columns (named as in
#'   `by`, else `key`, `key1`, `key2`, ...).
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
#' # As-of: the last quote at or before each trade, at most 2 minutes old
#' quotes <- kalo(c("2024-07-15 09:00:00", "2024-07-15 09:00:30", "2024-07-15 09:03:00"), tz = "UTC")
#' trades <- kalo(c("2024-07-15 09:00:10", "2024-07-15 09:02:50", "2024-07-15 09:05:10"), tz = "UTC")
#' ord_match(trades, quotes, roll = "backward")
#' ord_match(trades, quotes, roll = "backward", tolerance = "2 min")
#' ord_match(trades, quotes, roll = "nearest")
#' ord_merge(trades, quotes, roll = "forward")
#' # By key: each trade takes the last quote of its own ticker
#' tq <- c("A", "A", "B")
#' tt <- c("A", "B", "B")
#' ord_match(trades, quotes, roll = "backward", by = list(tt, tq))
#' ord_merge(trades, quotes, roll = "backward", by = list(ticker = tt, ticker = tq))
#' # Before the first quote of its ticker, a trade may take that quote
#' ord_match(trades, quotes, roll = "backward", by = list(tt, tq), rollends = TRUE)
#' # Unsorted input, answered in the caller's order
#' ord_match(rev(trades), quotes, roll = "backward", sorted = FALSE)
#' # Every pair of repeated values
#' ord_match(x, c(y[1], y), mult = "all")
#' ord_merge(x, c(y[1], y), mult = "all")
#' @name ordered
NULL

#' @rdname ordered
#' @export
ord_union <- function(x, y) {
  list2env(need_ord_pair(x, y, "x", "y", sys.call()), environment())
  with_zone(.Call(C_union_ord, x, y), x)
}

#' @rdname ordered
#' @export
ord_intersect <- function(x, y) {
  list2env(need_ord_pair(x, y, "x", "y", sys.call()), environment())
  with_zone(.Call(C_intersect_ord, x, y), x)
}

#' @rdname ordered
#' @export
ord_setdiff <- function(x, y) {
  list2env(need_ord_pair(x, y, "x", "y", sys.call()), environment())
  with_zone(.Call(C_setdiff_ord, x, y), x)
}

#' @rdname ordered
#' @export
ord_unique <- function(x) {
  call <- sys.call()
  x <- need_kind(x, .kinds, "x", call)
  need_sorted(x, "x", call)
  with_zone(.Call(C_unique_ord, x), x)
}

#' @rdname ordered
#' @export
ord_match <- function(x, table, nomatch = NA, roll = "none", tolerance = NULL, by = NULL, sorted = TRUE,
                      rollends = NULL, mult = "first") {
  call <- sys.call()
  dir <- check_roll(roll, tolerance, call)
  sorted <- check_flag(sorted, "sorted", call)
  mult <- check_choice(mult, c("first", "last", "all"), "mult", call)
  if (dir != 0L && mult != "first") {
    kalo_stop("`mult` applies to exact matches; an as-of match gives one row of `table` per element of `x`.\nDrop `mult` or set `roll = \"none\"`.", call)
  }
  if (is.null(by) && sorted && is.null(rollends) && mult == "first") {
    list2env(need_ord_pair(x, table, "x", "table", call), environment())
    r <- if (dir == 0L) .Call(C_match_ord, x, table, check_nomatch(nomatch, call)) else
      .Call(C_asof_ord, x, table, dir, check_tolerance(tolerance, x, call), check_nomatch(nomatch, call))
    nm <- names(x)
    if (!is.null(nm)) names(r) <- nm
    return(r)
  }
  list2env(need_same_kind(x, table, "x", "table", call), environment())
  ends <- check_rollends(rollends, dir, call)
  nomatch <- check_nomatch(nomatch, call)
  keys <- join_keys(by, length(x), length(table), "x", "table", call)
  tol <- if (dir == 0L) 0 else check_tolerance(tolerance, x, call)
  match_keyed(x, table, nomatch, dir, tol, keys, sorted, ends, mult, call)
}

#' @rdname ordered
#' @export
ord_merge <- function(x, y, all = FALSE, roll = "none", tolerance = NULL, by = NULL, rollends = NULL,
                      mult = "copies", sorted = TRUE) {
  call <- sys.call()
  all <- check_flag(all, "all", call)
  dir <- check_roll(roll, tolerance, call)
  mult <- check_choice(mult, c("copies", "all"), "mult", call)
  sorted <- check_flag(sorted, "sorted", call)
  if (dir != 0L && all) {
    kalo_stop("An as-of merge (`roll`) keeps every element of `x` once; it has no `all = TRUE`.\nDrop `all` or set `roll = \"none\"`.", call)
  }
  if (dir != 0L && mult != "copies") {
    kalo_stop("`mult` applies to exact merges; an as-of merge gives one row per element of `x`.\nDrop `mult` or set `roll = \"none\"`.", call)
  }
  if (!is.null(by) || !is.null(rollends) || mult != "copies" || !sorted) {
    list2env(need_same_kind(x, y, "x", "y", call), environment())
    ends <- check_rollends(rollends, dir, call)
    keys <- join_keys(by, length(x), length(y), "x", "y", call)
    tol <- if (dir == 0L) 0 else check_tolerance(tolerance, x, call)
    return(merge_keyed(x, y, all, dir, tol, keys, ends, mult, sorted, call))
  }
  list2env(need_ord_pair(x, y, "x", "y", call), environment())
  r <- if (dir == 0L) kc(if (all) "merge_out_ord" else "merge_in_ord", x, y) else
    list(index = x, xi = seq_along(x), yi = .Call(C_asof_ord, x, y, dir, check_tolerance(tolerance, x, call), NA_integer_))
  names(r$index) <- NULL
  r$index <- with_zone(r$index, x)
  attr(r, "row.names") <- .set_row_names(length(r$xi))
  class(r) <- "data.frame"
  r
}

# A tolerance as a distance in x's raw units (Inf for none).
check_tolerance <- function(tolerance, x, call) {
  if (is.null(tolerance)) return(Inf)
  kind <- kind_of(x)
  if (is.numeric(tolerance) && !is.object(tolerance)) {
    if (length(tolerance) != 1L || is.na(tolerance) || tolerance < 0) {
      kalo_stop(sprintf("`tolerance` must be a single number of %ss at least 0, not %s.",
                        .unit_facts$name[[.kind_facts$unit[[kind]]]], describe(tolerance)), call)
    }
    return(as.double(tolerance))
  }
  u <- read_unit(tolerance, "tolerance", call, sign = "nonnegative")
  f <- .kind_facts$tolerance[[kind]][u$letter]
  if (is.na(f) || is.na(u$n) || u$n < 0) {
    kalo_stop(sprintf("`tolerance` in %ss does not measure a kalo %s; give it in %s.", .unit_facts$name[[u$letter]],
                      kind, paste_or(paste0(.unit_facts$name[names(.kind_facts$tolerance[[kind]])], "s"))), call)
  }
  as.double(u$n) * f[[1L]]
}
