# Business days: dates that are neither a weekend day nor a holiday. The
# calendar (weekend days and holidays) is checked here once and handed to the
# routines, which count business days by whole weeks and find holidays by
# binary search.

# The weekend as weekday numbers and the holidays as sorted raw dates.
bizday_cal <- function(holidays, weekend, call) {
  if (!is.numeric(weekend) || is.object(weekend) || anyNA(weekend)) {
    kalo_stop(sprintf("`weekend` must hold weekday numbers from 1 (Monday) to 7 (Sunday), not %s.",
                      describe(weekend)), call)
  }
  weekend <- unname(check_weekdays(weekend, "weekend", call))
  if (all(1:7 %in% weekend)) {
    kalo_stop("`weekend` holds every day of the week, which leaves no business day.", call)
  }
  if (is.null(holidays)) return(list(weekend = weekend, holidays = integer()))
  holidays <- base_as_kalo(holidays)
  if (!is_kalo(holidays) || kind_of(holidays, call) != "date") {
    kalo_stop(sprintf("`holidays` must be a kalo date vector or NULL, not %s.\nConvert it with `kalo(holidays, \"date\")`.",
                      describe(holidays)), call)
  }
  h <- raw_of(holidays)
  attributes(h) <- NULL
  list(weekend = weekend, holidays = sort.int(h, method = "radix"))
}

need_date <- function(x, arg, call) {
  x <- base_as_kalo(x)
  if (is_kalo(x) && kind_of(x, call) == "date") return(x)
  hint <- if (is_kalo(x) && kind_of(x, call) == "datetime") sprintf("Take its local date with `date_of(%s)`.", arg) else
    sprintf("Convert it with `kalo(%s, \"date\")`.", arg)
  kalo_stop(sprintf("`%s` must be a kalo date vector, not %s.\n%s", arg, describe(x), hint), call)
}

#' Business days
#'
#' A business day is a date that is neither a weekend day (`weekend`,
#' weekday numbers with 1 = Monday; Saturday and Sunday by default) nor one
#' of `holidays`. The functions count on one rule:
#'
#' * `is_bizday()` tells whether each date is a business day.
#' * `add_bizdays()` moves each date by `n` business days: for `n > 0` to
#'   the n-th business day after it, for `n < 0` to the |n|-th before it,
#'   and for `n = 0` to the date itself when it is a business day, else the
#'   next business day (so `add_bizdays(x, 0)` rolls dates forward).
#' * `bizdays_between()` counts the business days from `from` (included) to
#'   `to` (excluded); negative when `to` is before `from`. So
#'   `bizdays_between(x, add_bizdays(x, n))` is `n` for business days `x`
#'   and `n > 0`.
#' * `nth_bizday_in()` gives the n-th business day of each period: of a
#'   month, quarter or year for those kinds, of the date's month for dates.
#'   `n = -1` is the last, `-2` the one before it; NA where the period has
#'   fewer.
#'
#' Holidays are looked up by binary search (repeats, NA and holidays on
#' weekend days are ignored), so each element costs a few comparisons
#' whatever the number of holidays. Results outside the valid dates are NA,
#' and NA in gives NA out.
#'
#' @param x A kalo date vector (for `nth_bizday_in()` also months, quarters
#'   or years).
#' @param n Whole numbers of business days, of length 1 or the length of
#'   `x`.
#' @param from,to Kalo date vectors of one length, or one of them of length 1.
#' @param holidays A kalo date vector of holidays, or NULL.
#' @param weekend The weekend days, weekday numbers from 1 (Monday) to 7
#'   (Sunday); `integer()` for none.
#' @return `is_bizday()`: a logical vector. `add_bizdays()` and
#'   `nth_bizday_in()`: kalo dates. `bizdays_between()`: an integer vector.
#' @examples
#' hol <- kalo(c("2024-12-25", "2024-12-26", "2025-01-01"))
#' d <- kalo(c("2024-12-20", "2024-12-24", "2024-12-28"))
#' is_bizday(d, holidays = hol)
#' add_bizdays(d, 1, holidays = hol)
#' add_bizdays(d, -1, holidays = hol)
#' add_bizdays(d, 0)   # Saturday rolls to Monday
#' bizdays_between(kalo("2024-12-01"), kalo("2025-01-01"), holidays = hol)
#' m <- kalo(c("2024-12", "2025-01"))
#' nth_bizday_in(m, 5, holidays = hol)
#' nth_bizday_in(m, -1, holidays = hol)
#' # A Friday-Saturday weekend
#' add_bizdays(kalo("2024-12-19"), 1, weekend = c(5, 6))
#' @name bizdays
NULL

#' @rdname bizdays
#' @export
is_bizday <- function(x, holidays = NULL, weekend = c(6, 7)) {
  call <- sys.call()
  x <- need_date(x, "x", call)
  cal <- bizday_cal(holidays, weekend, call)
  .Call(C_bizday_is, raw_of(x), cal$weekend, cal$holidays)
}

#' @rdname bizdays
#' @export
add_bizdays <- function(x, n, holidays = NULL, weekend = c(6, 7)) {
  call <- sys.call()
  x <- need_date(x, "x", call)
  n <- as_int(n, "n", call)
  check_lengths(list(x = x, n = n), call)
  cal <- bizday_cal(holidays, weekend, call)
  as_index(.Call(C_bizday_add, raw_of(x), n, cal$weekend, cal$holidays), "date")
}

#' @rdname bizdays
#' @export
bizdays_between <- function(from, to, holidays = NULL, weekend = c(6, 7)) {
  call <- sys.call()
  from <- need_date(from, "from", call)
  to <- need_date(to, "to", call)
  check_lengths(list(from = from, to = to), call)
  cal <- bizday_cal(holidays, weekend, call)
  .Call(C_bizday_diff, raw_of(from), raw_of(to), cal$weekend, cal$holidays)
}

#' @rdname bizdays
#' @export
nth_bizday_in <- function(x, n = 1, holidays = NULL, weekend = c(6, 7)) {
  call <- sys.call()
  x <- need_kind(x, c("year", "quarter", "month", "date"), "x", call)
  n <- as_int(n, "n", call)
  check_lengths(list(x = x, n = n), call)
  cal <- bizday_cal(holidays, weekend, call)
  p <- if (kind_of(x) == "date") kalo(x, "month") else x
  start <- raw_of(kalo(p, "date"))
  end <- raw_of(kalo(p + 1L, "date"))
  # The period after the last valid one has no first date: its end is the
  # day after the last valid date.
  end[is.na(end) & !is.na(start)] <- raw_of(kalo_limits("date"))[2L] + 1L
  r <- .Call(C_bizday_nth, start, end, n, cal$weekend, cal$holidays)
  names(r) <- names(x)
  as_index(r, "date")
}
