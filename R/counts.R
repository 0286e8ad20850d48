# Whole calendar units between two dates or date-times (ages, tenures,
# complete months of a contract): one routine counts them on the local
# calendar; sub-day units of date-times are exact durations.

# A date or date-time argument: kalo, or a base Date or POSIXct converted.
# Years, quarters, months and weeks count from their first days.
need_moment <- function(x, arg, call) {
  if (inherits(x, c("Date", "POSIXt")) && !is_kalo(x)) x <- kalo(x)
  need_kind(x, c(.kinds[.kind_facts$calendar], "datetime"), arg, call)
}

#' Whole units between dates or date-times
#'
#' `count_between()` counts the complete units from `from` to `to`: whole
#' years, quarters, months, weeks or days (and hours, minutes and seconds of
#' date-times), as ages and tenures are counted. Counts run toward zero, so
#' `from` moved by the count never passes `to`; for `to` before `from` they
#' are negative.
#'
#' A month is complete when `to` reaches the day of the month (and, for
#' date-times, the time of day) of `from`, one or more months later; a
#' quarter is three such months and a year twelve. The clamping rule:
#'
#' * `clamp = FALSE` (the default): days are not clamped to a month's end.
#'   From the 31st, a month is complete on the 31st of a later month or,
#'   after a shorter month, on the 1st of the month after it: 2024-01-31 to
#'   2024-02-29 is 0 months, to 2024-03-01 is 1; from 2024-02-29, a year is
#'   complete on 2025-03-01. This is how clock's `date_count_between()`
#'   counts months and years.
#' * `clamp = TRUE`: the day of `from` is clamped to the length of the month
#'   of `to`, as kalo's date arithmetic clamps
#'   (`kalo("2024-01-31") + tdiff(1, "month")` is 2024-02-29), so a month
#'   from the 31st is complete on the last day of a shorter month: 2024-01-31
#'   to 2024-02-29 is 1 month, and from 2024-02-29 a year is complete on
#'   2025-02-28. Then `count_between(x, x + tdiff(n, "month"), "month")` is
#'   `n`. This is how lubridate's `interval(from, to) %/% months(1)` counts.
#'
#' Negative counts of quarters run toward zero as every other count does
#' (clock's `date_count_between()` floors them instead, one lower for spans
#' that are not whole quarters). Weeks and days are
#' whole multiples of 7 and 1 days of the local calendar and clock; hours,
#' minutes and seconds of date-times are exact elapsed time, fractions of a
#' second included (clock counts them between instants truncated to the
#' second). A unit with a
#' count ("2 weeks", "6 months") counts whole blocks of it.
#'
#' Date-times are read on the local calendar of the zone of `from`. `from`
#' and `to` must be of one kind (base Date and POSIXct are converted), of
#' one length or one of them of length 1; years, quarters, months and ISO
#' weeks count from their first days.
#'
#' @param from,to Kalo dates or date-times (or base Date or POSIXct), or
#'   kalo years, quarters, months or weeks.
#' @param unit "year", "quarter", "month", "week", "day", for date-times also
#'   "hour", "minute", "second"; with a count such as "6 months", or a tdiff
#'   of length 1.
#' @param clamp Whether months and years clamp the day of `from` to the
#'   month's end, as above.
#' @return An integer vector of whole units (a double vector for hours,
#'   minutes and seconds), with the names of the longer argument.
#' @examples
#' born <- kalo(c("1990-02-28", "2000-02-29", "2010-12-31"))
#' count_between(born, kalo("2024-02-28"), "year")
#' count_between(kalo("2024-01-31"), kalo(c("2024-02-29", "2024-03-01", "2024-03-31")), "month")
#' count_between(kalo("2024-01-31"), kalo("2024-02-29"), "month", clamp = TRUE)
#' count_between(kalo("2024-03-31"), kalo("2024-01-31"), "month")
#' count_between(kalo("2024-01-01"), kalo("2024-12-31"), "quarter")
#' count_between(kalo("2024-01-01"), kalo("2024-12-31"), "2 weeks")
#' count_between(kalo("2023-11"), kalo(c("2024-10", "2024-11")), "year")
#' t0 <- kalo("2024-03-30 12:00", tz = "Europe/Berlin")
#' t1 <- kalo("2024-03-31 11:30", tz = "Europe/Berlin")
#' count_between(t0, t1, "day")    # the local clock has not reached 12:00
#' count_between(t0, t1, "hour")   # 22 hours elapsed across the change of clocks
#' @export
count_between <- function(from, to, unit, clamp = FALSE) {
  call <- sys.call()
  clamp <- check_flag(clamp, "clamp", call)
  from <- need_moment(from, "from", call)
  to <- need_moment(to, "to", call)
  kind <- kind_of(from)
  if (kind_of(to) != kind) {
    kalo_stop(sprintf("`from` and `to` must be of one kind; `from` is a kalo %s and `to` a kalo %s.",
                      kind, kind_of(to)), call)
  }
  if (kind %in% c("year", "quarter", "month", "week")) {
    from <- kalo(from, "date")
    to <- kalo(to, "date")
    kind <- "date"
  }
  check_lengths(list(from = from, to = to), call)
  u <- read_unit(unit, "unit", call, kind)
  if (u$letter == "t" && kind == "date") {
    kalo_stop("A date has no hours, minutes or seconds; count days instead, or use date-times.", call)
  }
  if (is.na(u$n) || u$n <= 0) kalo_stop("`unit` must have a positive count.", call)
  if (u$letter == "t") {
    r <- trunc((as.double(raw_of(to)) - as.double(raw_of(from))) / u$n)
    return(if (length(from) >= length(to)) `names<-`(r, names(from)) else `names<-`(r, names(to)))
  }
  if (kind == "date") {
    fd <- raw_of(from)
    td <- raw_of(to)
    fs <- ts <- 0
  } else {
    tz <- zone_attr(from)
    a <- local_parts(raw_of(from), tz)
    b <- local_parts(raw_of(to), tz)
    fd <- a$date
    fs <- a$time
    td <- b$date
    ts <- b$time
    names(fd) <- names(from)
    names(td) <- names(to)
  }
  r <- .Call(C_count_units, fd, as.double(fs), td, as.double(ts), u$letter, clamp)
  if (u$n != 1L) r[] <- as.integer(trunc(r / u$n))
  r
}
