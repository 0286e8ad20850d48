# What grid the data lies on: its resolution (the coarsest calendar step
# every element is aligned to), its regular step, regularity and the valid
# limits of each kind.

# Resolution of calendar values, from unit l: the unit's resolution routine;
# when its answer is one at which every element also starts a coarser unit
# (the engine's `res_full` of the unit), on to that unit's index (through the
# kind table of conversions). Gives the unit letter, the step in it and the
# values as indices of that unit.
res_calendar <- function(v, l) {
  full <- engine_fact("res_full")
  repeat {
    r <- kc(.unit_facts$res[[l]], v)
    k <- match(r, full[[l]])
    if (is.na(k)) return(list(l = l, n = as.integer(r), idx = v))
    up <- .unit_facts$res_up[[l]][k]
    v <- kc(.kind_facts$convert[[.unit_facts$index_kind[[l]]]][[.unit_facts$index_kind[[up]]]], v)
    l <- up
  }
}

# Resolution of seconds: sub-second steps, seconds, minutes, hours; 24 hours
# when every value is a midnight.
res_seconds <- function(s) {
  full <- engine_fact("res_full")
  r <- .Call(C_res_s, s)
  if (identical(r, 0L)) return(.Call(C_res_subs, s))
  if (r < full$s) return(as.double(r))
  r <- .Call(C_res_min, s)
  if (r < full$min) return(60 * r)
  3600 * .Call(C_res_h, s)
}

# Resolution of x with the values measured in its unit.
res_info <- function(x) {
  kind <- kind_of(x)
  v <- raw_of(x)
  names(v) <- NULL
  if (kind == "time") return(list(l = "t", n = res_seconds(v), idx = v))
  if (kind != "datetime") return(res_calendar(v, .kind_facts$unit[[kind]]))
  p <- local_parts(v, zone_attr(x))
  s <- res_seconds(p$time)
  if (s < 3600 * engine_fact("res_full")$h) return(list(l = "t", n = s, idx = v))
  res_calendar(p$date, "d")
}

#' Resolution, step and regularity of time indices
#'
#' `resolution()` is the coarsest step of the calendar on which every
#' element lies: every 10 years, every 2 quarters, month starts (a month),
#' Mondays (a week), the 1st and 16th of months (15 days), every 15 minutes,
#' ... . Date-times use their local time: daily data at local midnights has
#' a resolution of a day, month starts one of a month.
#'
#' `step_of()` is the regular step of the data: the greatest step, in the
#' unit of the resolution, that divides every difference between
#' neighbours that are both present (the resolution itself when no two
#' such neighbours differ, as for fewer than two elements). Data every 15
#' minutes starting at :05 has a resolution of 5 minutes (it is aligned to
#' multiples of 5 minutes only) and a step of 15 minutes. Steps of seconds
#' are exact on the microsecond grid: every value is read as a whole number
#' of microseconds (its fraction of a second rounded to the microsecond, as
#' everywhere in kalo) and the step is their greatest common divisor, with
#' no tolerance.
#'
#' Both are NA (in the kind's own unit) for an empty or all-NA vector.
#'
#' `is_regular()` tells whether each element is the one before it plus
#' `step`: with no `step`, plus `step_of(x)` (so the data is increasing,
#' without gaps or repeats); with a step (a tdiff, a unit text such as
#' "15 min", or a number of the kind's own units), shifted by it as `+`
#' shifts (calendar months on dates keep their day, clamped to the month's
#' end). Missing elements make it FALSE; fewer than two elements are
#' regular.
#'
#' `kalo_limits()` gives the first and last valid value of a kind.
#'
#' @param x A kalo vector.
#' @param step The step to test, or NULL for `step_of(x)`.
#' @param kind A kind name or letter.
#' @return `resolution()` and `step_of()`: a tdiff of length 1. `is_regular()`:
#'   TRUE or FALSE. `kalo_limits()`: a kalo vector of length 2 (date-times in
#'   UTC).
#' @examples
#' x <- kalo("2024-07-15 00:05", tz = "UTC") + tdiff(15 * (0:7), "min")
#' resolution(x)   # 5 minutes
#' step_of(x)      # 15 minutes
#' is_regular(x)
#' is_regular(x[-3])
#' resolution(kalo(c("2024-01-01", "2024-07-01")))  # month starts, every 6 months
#' resolution(kalo(c("2024Q1", "2024Q3")))
#' is_regular(kalo(c("2024-01-31", "2024-02-29")), tdiff(1, "month"))
#' kalo_limits("date")
#' @export
resolution <- function(x) {
  x <- need_kind(x)
  if (!any_present(raw_of(x))) return(na_step(x))
  r <- res_info(x)
  as_tdiff(r$n, r$l)
}

#' @rdname resolution
#' @export
step_of <- function(x) {
  x <- need_kind(x)
  v <- raw_of(x)
  names(v) <- NULL
  if (!any_present(v)) return(na_step(x))
  kind <- kind_of(x)
  # Seconds unless every date-time is at a local midnight, which one element
  # that is not settles without the resolution's pass over the local times.
  if (kind == "time" || kind == "datetime" && !at_local_midnight(v, zone_attr(x))) {
    g <- .Call(C_res_step, v)
    if (!is.na(g) && g > 0) return(as_tdiff(g, "t"))
  }
  r <- res_info(x)
  as_tdiff(step_in(r), r$l)
}

# The raw values v hold some element that is not NA.
any_present <- function(v) length(v) && (!anyNA(v) || !all(is.na(v)))

# The step of data with no element: NA in the kind's own unit.
na_step <- function(x) {
  l <- .kind_facts$unit[[kind_of(x)]]
  as_tdiff(if (l == "t") NA_real_ else NA_integer_, l)
}

# The first present date-time of v is at a local midnight.
at_local_midnight <- function(v, tz) {
  i <- if (anyNA(v)) which(!is.na(v))[1L] else 1L
  isTRUE(local_parts(v[i], tz)$time == 0)
}

# The greatest common step of the differences between neighbours of r$idx,
# in the unit of the resolution (seconds for "t"); the resolution itself when
# no two neighbours differ.
step_in <- function(r) {
  g <- .Call(C_res_step, r$idx)
  if (is.na(g) || g == 0) return(r$n)
  if (r$l == "t") g else as.integer(g)
}

#' @rdname resolution
#' @export
is_regular <- function(x, step = NULL) {
  x <- need_kind(x)
  n <- length(x)
  if (n < 2L) return(TRUE)
  if (anyNA(x)) return(FALSE)
  if (is.null(step)) {
    r <- res_info(x)
    dif <- diff(r$idx)
    return(dif[1L] > 0 && all(abs(dif - dif[1L]) < 5e-7))
  }
  kind <- kind_of(x)
  u <- if (is.numeric(step) && !is.object(step)) {
    l <- .kind_facts$unit[[kind]]
    list(letter = l, n = tdiff_counts(step, l, "step"))
  } else {
    read_unit(step, "step", kind = kind, sign = "nonzero")
  }
  if (length(u$n) != 1L || is.na(u$n) || u$n == 0) {
    kalo_stop(sprintf("`step` must be a single non-zero step, not %s.", describe(step)))
  }
  v <- raw_of(x)
  nxt <- shift_raw(x[-n], u$letter, u$n)
  isTRUE(all(abs(v[-1L] - nxt) < 5e-7))
}

#' @rdname resolution
#' @export
kalo_limits <- function(kind) {
  kind <- match_kind(kind, null_ok = FALSE)
  as_index(.Call(C_tlimits, .kind_facts$code[[kind]]), kind, if (kind == "datetime") "UTC")
}
