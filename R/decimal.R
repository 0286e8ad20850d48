# Decimal years: a time index as its year plus the share of the year that
# has passed (2024.5 is the middle of 2024), and back. Calendar kinds use the
# year-fraction routines; date-times take the share of the seconds of their
# local year, between the instants its first day and the next year's begin.

# The instants (UTC seconds) at which the local years y begin and end in
# zone tz. Local midnights are read without the date-time limits, so the
# first and last years get their bounds too.
year_bounds <- function(y, tz) {
  d0 <- .Call(C_y2d, y)
  len <- 365 + .Call(C_is_leap_year, y)
  list(start = local_to_utc(as.double(d0) * 86400, tz), end = local_to_utc((as.double(d0) + len) * 86400, tz))
}

#' Decimal years
#'
#' `decimal_year()` writes each element as its year plus the share of the
#' year before it: a date as year + (day of the year - 1) / days in the
#' year, a date-time as year + seconds since its local year began / seconds
#' in that local year (so a day of 23 or 25 hours weighs what it lasted),
#' months, quarters and years as year + (period - 1) / periods in a year,
#' and ISO weeks as ISO year + (week - 1) / weeks in that ISO year.
#'
#' `from_decimal()` goes back: a date is the day that holds the share of its
#' year (the latest date whose decimal year is at most `y`, so
#' `from_decimal(decimal_year(d))` is `d`); a date-time is the instant that
#' share of the local year's seconds after it began, rounded to the
#' microsecond; a month, quarter or year the one that holds it. Values
#' outside the years 0 to 9999 are NA.
#'
#' @param x A kalo vector of a calendar kind or date-times (or a base Date or
#'   POSIXct).
#' @param y Decimal years, a numeric vector.
#' @param kind The kind to build: "date", "datetime", "month", "quarter" or
#'   "year".
#' @param tz For date-times, the zone whose local years `y` divides.
#' @return `decimal_year()`: a double vector with the names of `x`.
#'   `from_decimal()`: a kalo vector of `kind`, with the names of `y`.
#' @examples
#' d <- kalo(c("2024-01-01", "2024-07-02", "2023-07-02"))
#' decimal_year(d)
#' from_decimal(decimal_year(d))
#' decimal_year(kalo("2024Q3")); decimal_year(kalo("2024-07"))
#' t <- kalo("2024-07-02 12:00", tz = "UTC")
#' decimal_year(t)
#' from_decimal(2024.5, "datetime", tz = "UTC")
#' from_decimal(c(2024.5, 2024.999), "month")
#' @export
decimal_year <- function(x) {
  call <- sys.call()
  if (inherits(x, c("Date", "POSIXt")) && !is_kalo(x)) x <- kalo(x)
  x <- need_kind(x, c("year", "quarter", "month", "week", "date", "datetime"), "x", call)
  kind <- kind_of(x)
  if (kind == "datetime") {
    tz <- zone_attr(x)
    v <- raw_of(x)
    y <- .Call(C_d2y, local_parts(v, tz)$date)
    b <- year_bounds(y, tz)
    r <- y + (v - b$start) / (b$end - b$start)
    names(r) <- names(x)
    return(r)
  }
  switch(kind, week = .Call(C_w2yf, x), date = .Call(C_d2yf, x), .Call(C_yqm2yf, raw_of(x), .kind_facts$code[[kind]]))
}

#' @rdname decimal_year
#' @export
from_decimal <- function(y, kind = c("date", "datetime", "month", "quarter", "year"), tz = "UTC") {
  call <- sys.call()
  kind <- match_choice(kind, call)
  if (!is.numeric(y) || is.object(y)) {
    kalo_stop(sprintf("`y` must be a numeric vector of decimal years such as 2024.5, not %s.", describe(y)), call)
  }
  v <- as_double(y)
  # Within the years of the kinds' limits only: beyond them, no index of any
  # kind exists.
  lim <- kind_limits("year")
  v[!(v >= lim[1L] & v < lim[2L] + 1)] <- NA_real_
  if (kind == "date") return(as_index(.Call(C_yf2d, v), "date"))
  if (kind == "datetime") {
    tz <- check_tz(tz, "tz", call)
    yr <- as.integer(floor(v))
    b <- year_bounds(yr, tz)
    t <- .Call(C_validate_t, b$start + (v - yr) * (b$end - b$start))
    names(t) <- names(y)
    return(as_index(t, "datetime", tz))
  }
  per <- 12 / .unit_facts$months[[.kind_facts$unit[[kind]]]]
  # The period whose fraction (index / per, as the year-fraction routines
  # compute it) is the latest at or below v.
  p <- floor(v * per)
  p <- p - (p / per > v)
  p <- p + ((p + 1) / per <= v)
  r <- as.integer(p)
  names(r) <- names(y)
  as_index(kc(.kind_facts$validator[[kind]], r), kind)
}
