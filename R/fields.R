# Fields of time indices. One table says, for each kind, the routines that
# give each field; a date-time gives the fields of its local date and time.

.fields <- list(
  year = list(year = character()),
  quarter = list(year = "q2y", quarter = "q2qrtr"),
  month = list(year = "m2y", quarter = c("m2q", "q2qrtr"), month = "m2mnth"),
  week = list(isoyear = "w2y", week = "w2week"),
  date = list(year = "d2y", quarter = c("d2q", "q2qrtr"), month = c("d2m", "m2mnth"),
              week = c("d2w", "w2week"), isoyear = c("d2w", "w2y"), day = "d2day",
              weekday = "day_of_week", yday = "day_of_year"),
  time = list(hour = "h2hour", minute = "h2min", second = "h2sec")
)
.fields$datetime <- c(.fields$date, .fields$time)

# The kinds that carry a field.
field_kinds <- function(field) names(.fields)[vapply(.fields, function(f) field %in% names(f), NA)]

# The field of x, through the routines of its kind.
field_of <- function(x, field, call = sys.call(sys.parent())) {
  x <- need_kind(x, field_kinds(field), call = call)
  kind <- kind_of(x)
  # The routines read the storage and copy only the names, so x itself is
  # passed: no copy without its class.
  v <- x
  if (kind == "datetime") {
    p <- local_parts(raw_of(x), attr(x, "tz", exact = TRUE))
    v <- if (field %in% names(.fields$time)) p$time else p$date
    names(v) <- names(x)
  }
  chain <- .fields[[kind]][[field]]
  if (!length(chain)) return(raw_of(x))
  for (r in chain) v <- kc(r, v)
  v
}

#' Fields of time indices
#'
#' Each field works on every kind that carries it: the year of a quarter,
#' month, date or date-time; the month of a month, date or date-time; the
#' hour of a date-time or time of day. Date-times give the fields of their
#' local time in their zone. Asking a kind for a field it does not carry
#' (the month of a quarter, the day of a month) is an error.
#'
#' `week_of()` and `isoyear_of()` are the ISO 8601 week number and the year
#' it belongs to (the year of the week's Thursday). `weekday_of()` is 1 for
#' Monday to 7 for Sunday. `second_of()` is a double with the fraction.
#' `date_of()` and `time_of()` give the local date and time of day of a
#' date-time as kalo vectors.
#'
#' @param x A kalo vector.
#' @return An integer vector (a double for `second_of()`, kalo vectors for
#'   `date_of()` and `time_of()`), with the names of `x`.
#' @examples
#' d <- kalo(c(a = "2024-07-15", b = "2021-01-01"))
#' year_of(d); quarter_of(d); month_of(d); day_of(d)
#' week_of(d); isoyear_of(d); weekday_of(d); yday_of(d)
#' t <- kalo("2024-07-15 13:05:09.25+0200", tz = "Europe/Berlin")
#' hour_of(t); minute_of(t); second_of(t)
#' date_of(t); time_of(t)
#' quarter_of(kalo("2024-07"))
#' @name fields
NULL

#' @rdname fields
#' @export
year_of <- function(x) field_of(x, "year")
#' @rdname fields
#' @export
quarter_of <- function(x) field_of(x, "quarter")
#' @rdname fields
#' @export
month_of <- function(x) field_of(x, "month")
#' @rdname fields
#' @export
week_of <- function(x) field_of(x, "week")
#' @rdname fields
#' @export
isoyear_of <- function(x) field_of(x, "isoyear")
#' @rdname fields
#' @export
day_of <- function(x) field_of(x, "day")
#' @rdname fields
#' @export
weekday_of <- function(x) field_of(x, "weekday")
#' @rdname fields
#' @export
yday_of <- function(x) field_of(x, "yday")
#' @rdname fields
#' @export
hour_of <- function(x) field_of(x, "hour")
#' @rdname fields
#' @export
minute_of <- function(x) field_of(x, "minute")
#' @rdname fields
#' @export
second_of <- function(x) field_of(x, "second")

#' @rdname fields
#' @export
date_of <- function(x) {
  x <- need_kind(x, "datetime")
  convert_kind(x, "datetime", "date")
}

#' @rdname fields
#' @export
time_of <- function(x) {
  x <- need_kind(x, "datetime")
  convert_kind(x, "datetime", "time")
}
