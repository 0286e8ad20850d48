# Calendar rules: Easter, weekdays within months and around dates, lengths
# of months, quarters and ISO years, leap years.

# Years given as whole numbers or as a kalo that carries the field (the year
# of a date, the ISO year of a week).
years_arg <- function(x, field = "year", call = sys.call(sys.parent())) {
  x <- base_as_kalo(x)
  if (is_kalo(x)) return(field_of(x, field, call))
  if (is.numeric(x) || is.logical(x)) return(as_int(x, "x", call))
  kalo_stop(sprintf("`x` must be years (whole numbers or a kalo vector that has a %s), not %s.",
                    field, describe(x)), call)
}

# Raw values of x as a kind it converts to (a date's month, a date-time's
# local date).
as_kind_raw <- function(x, to, from_kinds, call = sys.call(sys.parent())) {
  x <- need_kind(x, from_kinds, call = call)
  raw_of(convert_kind(x, kind_of(x), to, call = call))
}

#' Calendar rules
#'
#' * `easter_of()`: Easter Sunday (Gregorian) of each year.
#' * `nth_weekday_in()`: the n-th given weekday of each month (NA when the
#'   month has no fifth one); `last_weekday_in()` the last one.
#' * `weekday_after()`, `weekday_before()`: the n-th given weekday strictly
#'   after or before each date.
#' * `month_days()`, `quarter_days()`: the number of days in the month or
#'   quarter of each element.
#' * `year_weeks()`: the number of ISO weeks (52 or 53) in each ISO year.
#' * `is_leap()`: whether each year is a leap year.
#'
#' Weekdays are numbers 1 (Monday) to 7 (Sunday), as [weekday_of()] gives
#' them. Years are whole numbers or kalo vectors that carry a year (the ISO
#' year for `year_weeks()`). Arguments have length 1 or one common length
#' (other lengths are an error); names come from the first full-length
#' argument that has them; NA gives NA.
#'
#' @param x Years (`easter_of()`, `is_leap()`, `year_weeks()`); a kalo month,
#'   date or date-time (`nth_weekday_in()`, `last_weekday_in()`,
#'   `month_days()`); a kalo quarter, month, date or date-time
#'   (`quarter_days()`); a kalo date (`weekday_after()`, `weekday_before()`).
#' @param wday Weekdays, 1 (Monday) to 7 (Sunday).
#' @param n Which occurrence: 1 to 5 in a month, 1 or more around a date.
#' @return A kalo date vector (`easter_of()`, the weekday rules), an integer
#'   vector (`month_days()`, `quarter_days()`, `year_weeks()`) or a logical
#'   vector (`is_leap()`).
#' @examples
#' easter_of(2024:2026)
#' nth_weekday_in(kalo("2024-11"), wday = 4, n = 4)  # fourth Thursday
#' last_weekday_in(kalo("2024-05"), wday = 1)        # last Monday
#' weekday_after(kalo("2024-07-15"), wday = 5)       # next Friday
#' weekday_before(kalo("2024-07-15"), wday = 7, n = 2)
#' month_days(kalo(c("2023-02", "2024-02")))
#' quarter_days(kalo("2024Q1"))
#' year_weeks(c(2020, 2021))
#' is_leap(c(1900, 2000, 2024))
#' @name calendar_rules
NULL

#' @rdname calendar_rules
#' @export
easter_of <- function(x) as_index(.Call(C_easter, years_arg(x, call = sys.call())), "date")

#' @rdname calendar_rules
#' @export
is_leap <- function(x) {
  y <- years_arg(x, call = sys.call())
  `names<-`(.Call(C_is_leap_year, y), names(y))
}

#' @rdname calendar_rules
#' @export
year_weeks <- function(x) {
  cl <- sys.call()
  y <- years_arg(x, if (inherits(x, c("kalo", "Date", "POSIXt")) && !inherits(x, "kalo_year")) "isoyear" else "year", cl)
  r <- .Call(C_weeks_in_year, .Call(C_validate_y, y))
  names(r) <- names(y)
  r
}

#' @rdname calendar_rules
#' @export
month_days <- function(x) {
  .Call(C_days_in_month, as_kind_raw(x, "month", c("month", "date", "datetime"), sys.call()))
}

#' @rdname calendar_rules
#' @export
quarter_days <- function(x) {
  .Call(C_days_in_quarter, as_kind_raw(x, "quarter", c("quarter", "month", "date", "datetime"), sys.call()))
}

#' @rdname calendar_rules
#' @export
nth_weekday_in <- function(x, wday, n = 1L) {
  cl <- sys.call()
  m <- as_kind_raw(x, "month", c("month", "date", "datetime"), cl)
  check_lengths(list(x = x, wday = wday, n = n), cl)
  as_index(.Call(C_nthdwinmonth, check_ints(n, "n", 1L, 5L, "counts", cl), check_weekdays(wday, "wday", cl),
              m), "date")
}

#' @rdname calendar_rules
#' @export
last_weekday_in <- function(x, wday) {
  cl <- sys.call()
  m <- as_kind_raw(x, "month", c("month", "date", "datetime"), cl)
  check_lengths(list(x = x, wday = wday), cl)
  as_index(.Call(C_lastdwinmonth, check_weekdays(wday, "wday", cl), m), "date")
}

#' @rdname calendar_rules
#' @export
weekday_after <- function(x, wday, n = 1L) {
  cl <- sys.call()
  d <- raw_of(need_kind(x, "date", call = cl))
  check_lengths(list(x = x, wday = wday, n = n), cl)
  as_index(.Call(C_nthdwafter, check_ints(n, "n", 1L, .Machine$integer.max, "counts", cl),
              check_weekdays(wday, "wday", cl), d), "date")
}

#' @rdname calendar_rules
#' @export
weekday_before <- function(x, wday, n = 1L) {
  cl <- sys.call()
  d <- raw_of(need_kind(x, "date", call = cl))
  check_lengths(list(x = x, wday = wday, n = n), cl)
  as_index(.Call(C_nthdwbefore, check_ints(n, "n", 1L, .Machine$integer.max, "counts", cl),
              check_weekdays(wday, "wday", cl), d), "date")
}
