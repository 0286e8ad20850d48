# Time differences: the kalo_tdiff class, counts of years, quarters, months,
# weeks or days (integers) or seconds (doubles) with the unit in attribute
# `unit`; their construction, printing, vector methods, summaries, base R's
# units and difftime. Their arithmetic with indices is in arith.R.

# The unit letter of a time difference, after the check of its shape.
tdiff_letter <- function(x, call = sys.call(sys.parent())) {
  if (!is.null(kalo_fault(x))) not_valid(x, call)
  names(.unit_facts$name)[match(attr(x, "unit", exact = TRUE), .unit_facts$name)]
}

# Builds a tdiff from raw counts (integer) or seconds (double) of unit letter l.
as_tdiff <- function(v, l) {
  nm <- names(v)
  attributes(v) <- NULL
  if (!is.null(nm)) names(v) <- nm
  structure(v, unit = .unit_facts$name[[l]], class = "kalo_tdiff")
}

# Whole counts of unit l from numbers, validated to the unit's range.
tdiff_counts <- function(n, l, arg = "n", call = sys.call(sys.parent())) {
  if (l == "t") {
    if (!is.numeric(n) && !(is.logical(n) && all(is.na(n))) || is.object(n))
      kalo_stop(sprintf("`%s` must be a numeric vector, not %s.", arg, describe(n)), call)
    return(.Call(C_validate_tdiff_t, as_double(n)))
  }
  if (is.double(n) && is.null(oldClass(n))) n[!(abs(n) <= 4e6)] <- NA
  kc(.unit_facts$validator[[l]], as_int(n, arg, call))
}

#' Time differences
#'
#' A time difference counts whole years, quarters, months, weeks or days
#' (stored as integers) or seconds (stored as doubles, to the microsecond).
#' Calendar units shift indices on the calendar: a month added to a date
#' keeps its day of the month (clamped to the month's end), a year added to
#' a week keeps its ISO week. Seconds are exact durations.
#'
#' A date-time shifted by days, weeks, months, quarters or years moves on
#' its local calendar and keeps its local wall-clock time, which is then
#' read in its zone by one rule: a time shown once is that instant; a time
#' shown twice (the hour after the clocks are set back) keeps the offset of
#' the date-time being shifted when it is shown with it, else it is the
#' earlier instant; a time that does not exist (inside the gap when the
#' clocks are set forward) moves forward by the gap's length. So a zero
#' shift is the date-time itself, and each element of `x + tdiff(<vector>)`
#' is the shift of its own element of `x` (recycled): with
#' `x <- kalo("2024-01-27 02:30", tz = "Europe/Berlin")`,
#' `(x + tdiff(0:9, "month"))[10]` is `x + tdiff(9, "month")`, 02:30+0100
#' on 27 October (x is +0100), not 02:30+0200.
#'
#' `unit` is a name ("year", "quarter", "month", "week", "day", "sec",
#' "min", "hour", plurals and the letters y q m w d s h) or a text with a
#' count, such as "15 min", "2 weeks" or "1 day 2 hours"; `n` counts that
#' unit (`tdiff(3, "15 min")` is 45 minutes). Minutes and hours are held as
#' seconds. `n` may also be texts such as "3 months" or "1d02h", read whole.
#'
#' Unit texts (here and in [floor_to()], [ceiling_to()], [seq()][seq.kalo]
#' and [is_regular()]) read the forms kalo prints as printed: "3m" is three
#' months, "0h15m" fifteen minutes, "1d02h30m" 26.5 hours, "2d" two calendar
#' days and "2d00h" 48 hours. A bare "m" ("15m", "15 m") is months, so for
#' date-times and times of day, which also count minutes, it is an error
#' that asks for "15 min" or "15 months". The other letters each name one
#' unit: y q w d calendar units, h s hours and seconds.
#'
#' Differences print with unit letters ("3m", "-2w", "1d02h03m04.5s"), with
#' approximate months or years beside long day and week counts.
#' `as.numeric()` gives the counts (seconds for second-based differences).
#' They compare, combine with `c()` (one unit), subset, `sum()`, `min()`,
#' `max()`, add and subtract within one unit, and multiply by whole numbers.
#' Values outside the valid range of the unit (about ±10000 years) are NA.
#'
#' @param n Counts of `unit` (whole numbers for calendar units), or texts
#'   such as "3 months" or "1 day 2 hours".
#' @param unit The unit (see Details).
#' @return A `kalo_tdiff` vector with the names of `n`: integer counts with
#'   attribute `unit` "year", "quarter", "month", "week" or "day", or double
#'   seconds with unit "second".
#' @examples
#' tdiff(1, "month")
#' tdiff(c(a = 90, b = 93784.5), "sec")
#' tdiff(2, "15 min")
#' tdiff(c("3 months", "-1 month"))
#' tdiff(c(45L, 400L), "day")
#' kalo("2024-01-31") + tdiff(1, "month")
#' sum(tdiff(1:4, "week"))
#' @export
tdiff <- function(n, unit = "day") {
  if (inherits(n, "difftime")) return(tdiff_from_difftime(n, sys.call()))
  if (is.character(n) || is.factor(n)) {
    txt <- as.character(n)
    names(txt) <- names(n)
    p <- .Call(C_parse_tdiff_yqmwd, txt)
    if (is.null(p)) p <- .Call(C_parse_tdiff_t, txt)
    if (is.null(p)) {
      kalo_stop(paste0("`n` must hold differences of one unit such as \"3 months\", \"-2 weeks\" or ",
                       "\"1 day 2 hours\"; some texts could not be read or mix calendar units."))
    }
    v <- p[[1L]]
    names(v) <- names(txt)
    return(as_tdiff(v, p[[2L]]))
  }
  u <- read_unit(unit)
  if (u$letter == "t") {
    s <- tdiff_counts(n, "t") * u$n
    return(as_tdiff(.Call(C_validate_tdiff_t, s), "t"))
  }
  v <- tdiff_counts(n, u$letter)
  if (u$n != 1L) v <- tdiff_counts(as.double(v) * u$n, u$letter)
  as_tdiff(v, u$letter)
}

#' @rdname tdiff
#' @param x A `kalo_tdiff` vector.
#' @param aux Whether to add approximate equivalents ("~1.5m") as in printing.
#' @param ... Unused.
#' @export
format.kalo_tdiff <- function(x, aux = FALSE, ...) {
  if (is.character(aux) || "format" %in% names(list(...))) {
    kalo_stop(paste0("`format()` of a time difference takes no format string; it writes kalo's own form ",
                     "(\"3m\", \"1d02h\").\nFormat the counts instead, e.g. ",
                     "`format(as.numeric(x, units = \"days\"))`."), sys.call())
  }
  aux <- check_flag(aux, "aux", sys.call())
  l <- tdiff_letter(x)
  v <- raw_of(x)
  out <- if (l == "t") .Call(C_tdiff_t2char, v) else .Call(C_tdiff_yqmwd2char, v, l)
  if (isTRUE(aux) && l %in% c("d", "w", "m", "q")) {
    a <- .Call(C_aux_tdiff, v, l)
    has <- which(nzchar(a))
    out[has] <- paste0(out[has], " (", a[has], ")")
  }
  names(out) <- names(x)
  out
}

#' @export
as.character.kalo_tdiff <- function(x, ...) {
  tdiff_letter(x)
  `names<-`(format.kalo_tdiff(x), NULL)
}

#' @export
print.kalo_tdiff <- function(x, ..., max = NULL) {
  tdiff_letter(x)
  cat(sprintf("<kalo tdiff[%d]> %ss\n", length(x), attr(x, "unit", exact = TRUE)))
  if (length(x)) {
    l <- tdiff_letter(x)
    v <- raw_of(x)
    txt <- format.kalo_tdiff(x)
    txt[is.na(txt)] <- "NA"
    a <- if (l %in% c("d", "w", "m", "q")) .Call(C_aux_tdiff, v, l) else rep("", length(v))
    out <- .Call(C_format_tdiff, txt, a)
    names(out) <- names(x)
    print(out, quote = FALSE, max = max, ...)
  }
  invisible(x)
}

#' @export
`[.kalo_tdiff` <- function(x, i, ...) as_tdiff(NextMethod(), tdiff_letter(x))

#' @export
`[[.kalo_tdiff` <- function(x, i, ...) as_tdiff(NextMethod(), tdiff_letter(x))

#' @export
`[<-.kalo_tdiff` <- function(x, i, ..., value) {
  v <- raw_of(x)
  value <- same_unit(value, x, "value", sys.call())
  if (missing(i)) v[] <- value else v[i] <- value
  as_tdiff(v, tdiff_letter(x))
}

#' @export
rep.kalo_tdiff <- function(x, ...) as_tdiff(NextMethod(), tdiff_letter(x))

#' @export
unique.kalo_tdiff <- function(x, incomparables = FALSE, ...) {
  as_tdiff(unique(raw_of(x), incomparables = incomparables, ...), tdiff_letter(x))
}

#' @export
c.kalo_tdiff <- function(...) {
  a <- combine_args(list(...), same_unit, sys.call())
  as_tdiff(unlist(a$values), tdiff_letter(a$first))
}

#' @export
as.data.frame.kalo_tdiff <- function(x, row.names = NULL, optional = FALSE, ...,
                                     nm = deparse1(substitute(x))) {
  tdiff_letter(x)
  df_column(x, if (is.null(row.names)) .set_row_names(length(x)) else row.names, optional, nm)
}

#' @export
Summary.kalo_tdiff <- function(..., na.rm = FALSE) {
  args <- list(...)
  x <- if (length(args) > 1L) do.call(c.kalo_tdiff, args) else args[[1L]]
  if (!.Generic %in% c("sum", "min", "max", "range")) {
    kalo_stop(sprintf("`%s()` is not defined for a time difference; use `sum()`, `min()`, `max()` or `range()`.",
                      .Generic), call = sys.call())
  }
  l <- tdiff_letter(x)
  v <- raw_of(x)
  r <- if (.Generic == "sum") {
    s <- sum(as.double(v), na.rm = na.rm)
    if (l == "t") s else tdiff_counts(s, l)
  } else {
    r <- .Call(C_range, v, isTRUE(na.rm))
    switch(.Generic, min = r[1L], max = r[2L], r)
  }
  as_tdiff(if (l == "t") .Call(C_validate_tdiff_t, r) else r, l)
}

# A value given to a tdiff (in `[<-` or `c()`): a tdiff of the same unit, or NA.
same_unit <- function(value, x, arg, call) {
  if (inherits(value, "kalo_tdiff")) {
    if (identical(attr(value, "unit", exact = TRUE), attr(x, "unit", exact = TRUE))) return(raw_of(value))
    kalo_stop(sprintf("Can't combine differences in %ss with differences in %ss.\nMake both one unit first, e.g. `tdiff(12 * as.numeric(%s), \"month\")` for years.",
                      attr(x, "unit", exact = TRUE), attr(value, "unit", exact = TRUE), arg), call)
  }
  if (is.logical(value) && all(is.na(value))) {
    return(if (tdiff_letter(x, call) == "t") as_double(value) else raw_of(`storage.mode<-`(value, "integer")))
  }
  kalo_stop(sprintf("`%s` must be a time difference in %ss (see `tdiff()`), not %s.",
                    arg, attr(x, "unit", exact = TRUE), describe(value)), call)
}

# ---- base R habits -----------------------------------------------------------

# A base difftime as a time difference: whole days and weeks keep their
# unit, everything else is seconds.
tdiff_from_difftime <- function(x, call) {
  u <- attr(x, "units", exact = TRUE)
  v <- unclass(x)
  attributes(v) <- NULL
  names(v) <- names(x)
  f <- unname(.difftime_secs[u])
  if (!is_one_string(u) || is.na(f)) {
    kalo_stop(sprintf("A difftime must have units \"secs\", \"mins\", \"hours\", \"days\" or \"weeks\", not %s.",
                      show_value(u)), call)
  }
  if (u %in% c("days", "weeks") && all(is.na(v) | (v == trunc(v) & abs(v) <= 4e6))) {
    l <- if (u == "days") "d" else "w"
    return(as_tdiff(tdiff_counts(v, l), l))
  }
  as_tdiff(.Call(C_validate_tdiff_t, v * f), "t")
}

# Lengths of the units a count can be given in: seconds for base R's
# duration units ("t"), months for the calendar units with a length in
# months ("m"), finest first.
unit_lengths <- function(group) {
  if (group == "t") return(.difftime_secs)
  m <- rev(.unit_facts$months[!is.na(.unit_facts$months)])
  names(m) <- .unit_facts$base_name[names(m)]
  m
}

#' @export
as.double.kalo_tdiff <- function(x, units = "auto", ...) {
  l <- tdiff_letter(x)
  v <- as.double(raw_of(x))
  if (identical(units, "auto") || is.null(units)) return(v)
  if (!is.character(units) || length(units) != 1L || is.na(units))
    kalo_stop(sprintf("`units` must be one unit name such as \"hours\", not %s.", describe(units)), sys.call())
  own <- .unit_facts$base_name[[l]]
  group <- if (l %in% c("y", "q", "m")) "m" else "t"
  lens <- unit_lengths(group)
  u <- pmatch(units, names(lens))
  if (is.na(u)) {
    other <- names(unit_lengths(if (group == "m") "t" else "m"))
    kalo_stop(sprintf(paste0("`units` must be one of %s for a difference in %s, not %s.%s"),
                      paste(dQuote(names(lens), FALSE), collapse = ", "), own, show_value(units),
                      if (units %in% other) sprintf(" A %s has no fixed length in %s; shift a date by it and subtract instead.",
                                                    sub("s$", "", if (group == "m") own else units),
                                                    if (group == "m") units else own) else ""),
              sys.call())
  }
  v * lens[[own]] / lens[[u]]
}

#' @export
units.kalo_tdiff <- function(x) .unit_facts$base_name[[tdiff_letter(x)]]

# Not plain numbers, as base R says of difftime: so as.difftime(x, units =)
# refuses a time difference instead of reading its counts in other units.
#' @export
is.numeric.kalo_tdiff <- function(x) FALSE

#' @export
Math.kalo_tdiff <- function(x, ...) {
  l <- tdiff_letter(x)
  if (.Generic %in% c("abs", "sign")) {
    r <- get(.Generic, envir = baseenv())(raw_of(x))
    if (.Generic == "sign") return(r)
    return(as_tdiff(r, l))
  }
  kalo_stop(sprintf("`%s()` is not defined for a time difference.\nUse `as.numeric(x, units = \"%s\")` for the counts.",
                    .Generic, .unit_facts$base_name[[l]]), call = sys.call())
}
