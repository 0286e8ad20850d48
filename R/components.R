# Time indices built from their components. Components have length 1 or one
# common length; an invalid combination is NA.

#' Build time indices from components
#'
#' `from_ymd()` builds dates from year, month and day; `from_yq()` quarters,
#' `from_ym()` months, `from_yw()` ISO weeks (or, with `weekday`, the dates
#' of those weekdays), `from_yj()` dates from the day of the year,
#' `from_hms()` times of day, and `from_local()` date-times from a local
#' date, a local time of day and a zone. Components have length 1 or one
#' common length (other lengths are an error); names come from the first full-length component that has them; an
#' invalid combination (2023-02-29, week 53 of a 52-week year) is NA.
#'
#' @param year Years (ISO years for `from_yw()`).
#' @param quarter,month,week,day,yday Quarter (1-4), month (1-12), ISO week
#'   (1-53), day of the month, day of the year.
#' @param weekday Optional weekday, 1 (Monday) to 7 (Sunday).
#' @param system For `from_yw()`, the week system of `year` and `week`:
#'   "iso" (ISO weeks: a kalo week, or with `weekday` a date), or "epi" and
#'   "us" (weeks from Sunday to Saturday, see [week_of()]): the date of
#'   `weekday` in that week, or without one the week's first day (for US
#'   weeks, its first day in the year).
#' @param hour,minute,second Hour (0-24, 24 only as 24:00:00), minute and
#'   second (with fraction, rounded to the microsecond).
#' @param date Local dates: a kalo date vector or texts.
#' @param time Local times of day: a kalo time vector, texts or seconds
#'   since midnight.
#' @param tz The zone of the date-times.
#' @param ambiguous,nonexistent The rule for local times that exist twice or
#'   not at all; see [rezone()].
#' @return A kalo vector.
#' @examples
#' from_ymd(2024, 2, 28:30)
#' from_yq(2024, 1:4)
#' from_ym(2024, c(1, 7))
#' from_yw(2020, 53)
#' from_yw(2020, 53, weekday = 5)
#' from_yw(2025, 1, system = "epi")   # Sunday 2024-12-29
#' from_yj(2024, 366)
#' from_hms(13, 5, 9.25)
#' from_local(kalo("2024-07-15"), from_hms(13, 5), tz = "Europe/Berlin")
#' @export
from_ymd <- function(year, month, day) {
  check_lengths(list(year = year, month = month, day = day))
  as_index(.Call(C_validate_ymd, as_int(year, "year"), as_int(month, "month"), as_int(day, "day")), "date")
}

#' @rdname from_ymd
#' @export
from_yq <- function(year, quarter) {
  check_lengths(list(year = year, quarter = quarter))
  as_index(.Call(C_validate_yq, as_int(year, "year"), as_int(quarter, "quarter")), "quarter")
}

#' @rdname from_ymd
#' @export
from_ym <- function(year, month) {
  check_lengths(list(year = year, month = month))
  as_index(.Call(C_validate_ym, as_int(year, "year"), as_int(month, "month")), "month")
}

#' @rdname from_ymd
#' @export
from_yw <- function(year, week, weekday = NULL, system = c("iso", "us", "epi")) {
  check_lengths(list(year = year, week = week, weekday = weekday)[c(TRUE, TRUE, !is.null(weekday))])
  system <- match_choice(system)
  if (system != "iso") {
    wd <- if (is.null(weekday)) NA_integer_ else as_int(weekday, "weekday")
    y <- as_int(year, "year")
    w <- as_int(week, "week")
    r <- yw_dates(y, w, wd, system)
    full <- Filter(function(a) length(a) == length(r) && !is.null(names(a)), list(y, w, wd))
    if (length(full)) names(r) <- names(full[[1L]])
    return(as_index(r, "date"))
  }
  if (is.null(weekday)) return(as_index(.Call(C_validate_yw, as_int(year, "year"), as_int(week, "week")), "week"))
  as_index(.Call(C_validate_ywu, as_int(year, "year"), as_int(week, "week"), as_int(weekday, "weekday")), "date")
}

#' @rdname from_ymd
#' @export
from_yj <- function(year, yday) {
  check_lengths(list(year = year, yday = yday))
  as_index(.Call(C_validate_yj, as_int(year, "year"), as_int(yday, "yday")), "date")
}

#' @rdname from_ymd
#' @export
from_hms <- function(hour, minute = 0L, second = 0) {
  if (!is.numeric(second) && !(is.logical(second) && all(is.na(second))))
    kalo_stop(sprintf("`second` must be a numeric vector, not %s.", describe(second)))
  check_lengths(list(hour = hour, minute = minute, second = second))
  as_index(.Call(C_validate_hms, as_int(hour, "hour"), as_int(minute, "minute"), as_double(second)), "time")
}

#' @rdname from_ymd
#' @export
from_local <- function(date, time = 0, tz = "", ambiguous = c("earliest", "latest", "NA"),
                       nonexistent = c("shift", "NA")) {
  tz <- check_tz(tz)
  ambiguous <- match_choice(ambiguous)
  nonexistent <- match_choice(nonexistent)
  d <- if (is_kalo(date)) need_kind(date, "date") else kalo(date, "date")
  h <- if (is_kalo(time)) need_kind(time, "time") else if (is.numeric(time)) kalo(time, "time") else kalo(time, "time")
  check_lengths(list(date = d, time = h))
  n <- if (length(d) && length(h)) max(length(d), length(h)) else 0L
  nm <- if (length(d) == n && !is.null(names(d))) names(d) else if (length(h) == n) names(h)
  l <- rep_len(as.double(raw_of(d)), n) * 86400 + rep_len(raw_of(h), n)
  u <- local_to_utc(l, tz, ambiguous, nonexistent)
  u <- .Call(C_validate_t, u)
  names(u) <- nm
  as_index(u, "datetime", tz)
}
