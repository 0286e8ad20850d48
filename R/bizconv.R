# Business-day conventions: rolling dates that are not business days, counts
# of business days by the conventions of other tools, and holiday calendars
# read from files. The calendar is checked once by bizday_cal() and handed to
# the routines, as for the other business-day functions.

.bizday_rules <- c(following = 1L, preceding = 2L, modified_following = 3L, modified_preceding = 4L)

#' Business-day conventions
#'
#' `adjust_bizday()` rolls dates that are not business days to one that is,
#' by the conventions of financial contracts; business days are kept:
#'
#' * `"following"`: the next business day.
#' * `"preceding"`: the business day before.
#' * `"modified_following"`: the next business day, unless it falls in the
#'   next month; then the business day before.
#' * `"modified_preceding"`: the business day before, unless it falls in the
#'   month before; then the next business day.
#'
#' `bizdays_count()` counts business days between two dates by a chosen
#' convention for the ends (where [bizdays_between()] always counts
#' `[from, to)`):
#'
#' * `"both"`: the business days of `[from, to]`, both ends included.
#' * `"financial"`: the business days of `[from, to]` less one, the number of
#'   business-day steps from `from` to `to`, where a `from` that is not a
#'   business day counts as the next one and a `to` that is not as the one
#'   before. It equals `bizdays_between(from, to)` when `to` is a business
#'   day and is one less when it is not. Both ends on one non-business day
#'   (or a span without business days) give -1.
#' * `"left"`: `[from, to)`, as [bizdays_between()].
#'
#' For `to` before `from` each count is the negated count from `to` to `from`.
#'
#' `read_holidays()` reads a holiday calendar from a text file of one date
#' per line, as calendars are commonly published: blank lines and lines
#' starting with `#` are skipped, surrounding spaces ignored. Dates are read
#' by [kalo()] (so "2024-12-25", "25/12/2024" or "December 25, 2024" are
#' recognised; give `format` for others); a line that cannot be read is an
#' error that names it. The result is sorted, each date once, ready for
#' `holidays =`.
#'
#' @param x,from,to Kalo date vectors; `from` and `to` of one length or
#'   length 1.
#' @param rule The roll: "following", "preceding", "modified_following" or
#'   "modified_preceding".
#' @param ends The convention for the ends: "both", "financial" or "left".
#' @param holidays A kalo date vector of holidays, or NULL.
#' @param weekend The weekend days, weekday numbers from 1 (Monday) to 7
#'   (Sunday); `integer()` for none.
#' @param file A path or a connection to read the dates from.
#' @param format A format string for the dates, or NULL to detect it.
#' @return `adjust_bizday()` and `read_holidays()`: kalo dates.
#'   `bizdays_count()`: an integer vector.
#' @seealso [is_bizday()], [add_bizdays()], [bizdays_between()].
#' @examples
#' hol <- kalo(c("2024-12-25", "2024-12-26"))
#' d <- kalo(c("2024-08-31", "2024-11-30", "2024-12-25", "2024-12-27"))
#' adjust_bizday(d, "following", holidays = hol)
#' adjust_bizday(d, "modified_following", holidays = hol)
#' adjust_bizday(d, "preceding", holidays = hol)
#' from <- kalo("2024-12-20")
#' to <- kalo(c("2024-12-27", "2024-12-28"))
#' bizdays_count(from, to, "both", holidays = hol)
#' bizdays_count(from, to, "financial", holidays = hol)
#' bizdays_between(from, to, holidays = hol)
#' f <- tempfile()
#' writeLines(c("# holidays", "2024-12-25", "2024-12-26", "", "2025-01-01"), f)
#' read_holidays(f)
#' @name bizconv
NULL

#' @rdname bizconv
#' @export
adjust_bizday <- function(x, rule = "following", holidays = NULL, weekend = c(6, 7)) {
  call <- sys.call()
  x <- need_date(x, "x", call)
  if (!is.character(rule) || length(rule) != 1L || is.na(rule) || !rule %in% names(.bizday_rules)) {
    kalo_stop(sprintf("`rule` must be one of %s, not %s.", paste_or(dQuote(names(.bizday_rules), FALSE)),
                      if (is.character(rule) && length(rule) == 1L) dQuote(rule, FALSE) else describe(rule)), call)
  }
  cal <- bizday_cal(holidays, weekend, call)
  as_index(.Call(C_bizday_adjust, raw_of(x), .bizday_rules[[rule]], cal$weekend, cal$holidays), "date")
}

.bizday_ends <- c(both = 1L, financial = 2L, left = 0L)

#' @rdname bizconv
#' @export
bizdays_count <- function(from, to, ends = c("both", "financial", "left"), holidays = NULL, weekend = c(6, 7)) {
  call <- sys.call()
  ends <- match_choice(ends, call)
  from <- need_date(from, "from", call)
  to <- need_date(to, "to", call)
  check_lengths(list(from = from, to = to), call)
  cal <- bizday_cal(holidays, weekend, call)
  if (ends == "left") return(.Call(C_bizday_diff, raw_of(from), raw_of(to), cal$weekend, cal$holidays))
  .Call(C_bizday_count, raw_of(from), raw_of(to), .bizday_ends[[ends]], cal$weekend, cal$holidays)
}

#' @rdname bizconv
#' @export
read_holidays <- function(file, format = NULL) {
  call <- sys.call()
  if (!(is_one_string(file) || inherits(file, "connection"))) {
    kalo_stop(sprintf("`file` must be a path or a connection, not %s.", describe(file)), call)
  }
  if (is.character(file) && !file.exists(file)) {
    kalo_stop(sprintf("`file` \"%s\" does not exist.", file), call)
  }
  lines <- trimws(sub("^\ufeff", "", readLines(file, warn = FALSE, encoding = "UTF-8")))
  keep <- which(nzchar(lines) & !startsWith(lines, "#"))
  d <- withCallingHandlers(
    tryCatch(kalo(lines[keep], "date", format = format), error = function(e) kalo_stop(conditionMessage(e), call)),
    warning = function(w) invokeRestart("muffleWarning"))
  bad <- which(is.na(d))
  if (length(bad)) {
    kalo_stop(sprintf("Line %d of `file` (\"%s\") is not a date%s.", keep[bad[1L]], lines[keep[bad[1L]]],
                      if (is.null(format)) "; give its `format`" else sprintf(" in the format \"%s\"", format)), call)
  }
  names(d) <- NULL
  ord_unique(sort(d))
}
