# Week and fiscal systems users group by: dates built from a year and a week
# number of the US or epidemiological system, week labels in any system,
# fiscal quarters as a grouping value with their labels, and rounding to
# the nearest block with the week start and fiscal start of floor_to().

# Dates of (year, week, weekday) in the weeks of `system` ("us" or "epi");
# weekday 1 (Monday) ... 7 (Sunday), NA for the week's first day. Weeks of
# both systems start on Sunday. NA where the week is not one of the year's
# (or, for US weeks, where the date falls outside the calendar year).
yw_dates <- function(y, w, wd, system) {
  n <- max(length(y), length(w), length(wd))
  if (!length(y) || !length(w) || !length(wd)) n <- 0L
  y <- rep_len(y, n)
  w <- rep_len(w, n)
  wd <- rep_len(wd, n)
  lim <- kind_limits("year")
  ok <- !is.na(y) & y >= lim[1L] & y <= lim[2L] & !is.na(w) & w >= 1L & w <= 54L & (is.na(wd) | (wd >= 1L & wd <= 7L))
  y[!ok] <- NA_integer_
  # Days from the week's Sunday: Sunday 0, Monday 1, ..., Saturday 6.
  off <- ifelse_na(wd %% 7L, 0L)
  if (system == "epi") {
    w1 <- week1_start(y, 7L)
    # Week 1 of the next year starts on the Sunday on or before its January
    # 4; for the year after 9999, past the valid dates, that Sunday is found
    # a week earlier, where weekdays are known, and moved on by a week.
    j4 <- .Call(C_y2d, y) + 368L + .Call(C_is_leap_year, y)
    nxt <- week_start_date(j4 - 7L, 7L) + 7L
    d <- w1 + 7L * (w - 1L) + off
    d[which(!(w1 + 7L * (w - 1L) < nxt))] <- NA_integer_
  } else {
    jan1 <- .Call(C_y2d, y)
    start <- week_start_date(jan1, 7L) + 7L * (w - 1L)
    d <- start + off
    # Without a weekday: the week's first day in the year.
    first <- is.na(wd)
    d[first] <- pmax(start[first], jan1[first])
    d[which(.Call(C_d2y, .Call(C_validate_d, as.integer(d))) != y)] <- NA_integer_
  }
  .Call(C_validate_d, as.integer(d))
}
ifelse_na <- function(v, value) {
  v[is.na(v)] <- value
  v
}

#' Week systems and fiscal quarters for grouping
#'
#' Weeks are numbered by three systems (see [week_of()]): ISO weeks (Monday
#' to Sunday, week 1 holds January 4), epidemiological weeks of the CDC
#' (`"epi"`: Sunday to Saturday, week 1 holds January 4, a week belongs to
#' the year of its Wednesday) and US weeks (`"us"`: Sunday to Saturday, week
#' 1 holds January 1, weeks 1 to 54 of the calendar year). To group dates by
#' epidemiological or US weeks, floor them to their Sunday with
#' `floor_to(x, "week", week_start = 7)` (one date per week, sortable, for
#' [ord_periods()], `split()` or `table()`), and label the groups with
#' `week_label()`. `from_yw(year, week, system = "epi")` builds the dates
#' back from a year and a week number.
#'
#' `week_label()` writes the week year and week number of each date as
#' "2025-W01" (the ISO form, used for every system; the year is the week
#' year of [weekyear_of()], the calendar year for US weeks).
#'
#' `fiscal_quarter()` gives the fiscal quarter of each month, date or
#' date-time as a factor with labels such as "FY2025Q1" (see
#' [quarter_label()]: a fiscal year is named by the calendar year it ends
#' in), its levels the quarters present, in time order, so that `table()`,
#' `split()` and grouping verbs list them chronologically. The start of each
#' fiscal quarter, a date, is `floor_to(x, "quarter", fiscal_start = 4)`.
#'
#' `nearest_to()` rounds to the nearest block start, the closer of
#' [floor_to()] and [ceiling_to()] (halves go up, as `round()` does), with
#' their `week_start` and `fiscal_start`; `round(x, "week")` is the same
#' with the default starts (base R's `round()` takes no arguments beyond the
#' unit, so the starts come through `nearest_to()`).
#'
#' @param x A kalo date or date-time vector (for `week_label()` also ISO
#'   weeks; for `fiscal_quarter()` also months; for `nearest_to()` any
#'   kind).
#' @param system The week system: "iso", "epi" or "us".
#' @param fiscal_start The month fiscal years start in, 1 to 12.
#' @param unit,n,week_start As in [floor_to()].
#' @return `week_label()`: a character vector. `fiscal_quarter()`: a factor.
#'   `nearest_to()`: a kalo vector of the kind of `x`. All with the names of
#'   `x`.
#' @examples
#' d <- kalo(c("2024-12-28", "2024-12-29", "2025-01-04", "2025-01-05"))
#' week_label(d, "epi")
#' week_label(d)
#' from_yw(2025, 1:2, system = "epi")
#' table(week_label(d, "epi"))
#' m <- kalo(c("2024-03", "2024-04", "2024-09", "2025-01"))
#' fiscal_quarter(m, fiscal_start = 4)
#' table(fiscal_quarter(m, fiscal_start = 4))
#' nearest_to(d, "week", week_start = 7)
#' nearest_to(kalo(c("2024-05-10", "2024-06-20")), "quarter", fiscal_start = 2)
#' @name week_systems
NULL

#' @rdname week_systems
#' @export
week_label <- function(x, system = c("iso", "us", "epi")) {
  call <- sys.call()
  system <- match_choice(system, call)
  if (system == "iso" || (is_kalo(x) && kind_of(x) == "week")) {
    x <- need_kind(x, if (system == "iso") c("week", "date", "datetime") else c("date", "datetime"), "x", call)
    y <- isoyear_of(x)
    w <- week_of(x)
  } else {
    x <- need_kind(x, c("date", "datetime"), "x", call)
    y <- weekyear_of(x, system)
    w <- week_of(x, system)
  }
  r <- sprintf("%04d-W%02d", y, w)
  r[is.na(y) | is.na(w)] <- NA_character_
  names(r) <- names(x)
  r
}

#' @rdname week_systems
#' @export
fiscal_quarter <- function(x, fiscal_start = 1) {
  call <- sys.call()
  fs <- check_fiscal_start(fiscal_start, call)
  m <- fiscal_months(x, fs, call = call) - fiscal_shift(fs)
  code <- m %/% 3L
  lev <- sort.int(unique(code[!is.na(code)]), method = "radix")
  f <- match(code, lev)
  labels <- paste0(if (fs == 1L) "" else "FY", lev %/% 4L, "Q", lev %% 4L + 1L)
  attr(f, "levels") <- labels
  class(f) <- "factor"
  names(f) <- names(x)
  f
}

#' @rdname week_systems
#' @export
nearest_to <- function(x, unit, n = 1, week_start = 1, fiscal_start = 1) {
  call <- sys.call()
  lo <- tryCatch(floor_to(x, unit, n, week_start, fiscal_start), error = function(e) kalo_stop(conditionMessage(e), call))
  hi <- ceiling_to(x, unit, n, week_start, fiscal_start)
  v <- as.double(raw_of(x))
  r <- raw_of(lo)
  up <- which((as.double(raw_of(hi)) - v) <= (v - as.double(raw_of(lo))))
  r[up] <- raw_of(hi)[up]
  like(r, x)
}
