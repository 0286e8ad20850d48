# Fields of time indices. One table says, for each kind, the routines that
# give each field; a date-time gives the fields of its local date and time.

# The kinds that carry a field.
field_kinds <- function(field) names(.kind_facts$fields)[vapply(.kind_facts$fields, function(f) field %in% names(f), NA)]

# The field of x, through the routines of its kind.
field_of <- function(x, field, call = sys.call(sys.parent())) {
  x <- need_kind(x, field_kinds(field), call = call)
  kind <- kind_of(x)
  # The routines read the storage and copy only the names, so x itself is
  # passed: no copy without its class.
  v <- x
  if (kind == "datetime") {
    v <- local_part(x, zone_attr(x), if (field %in% names(.kind_facts$fields$time)) "h" else "d")
  }
  chain <- .kind_facts$fields[[kind]][[field]]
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
#' it belongs to (the year of the week's Thursday). `week_of(x, system =)`
#' also numbers US and epidemiological (CDC) weeks of dates and date-times,
#' and `weekyear_of()` gives the year each week number belongs to (an
#' epidemiological week, like an ISO week, belongs to the year of its
#' Wednesday, its middle day; a US week to the calendar year of the date). `weekday_of()` is 1 for
#' Monday to 7 for Sunday. `second_of()` is a double with the fraction.
#' `date_of()` and `time_of()` give the local date and time of day of a
#' date-time as kalo vectors.
#'
#' `year_of()` and `quarter_of()` also give fiscal years and quarters:
#' `fiscal_start` is the month the fiscal year starts in, and a fiscal year
#' is named by the calendar year it ends in (with `fiscal_start = 4`, April
#' 2024 to March 2025 is fiscal year 2025, and April 2024 is in its first
#' quarter). A fiscal year of quarters must start with a calendar quarter.
#' `quarter_label()` writes the year and quarter together: "2024Q3", or
#' "FY2025Q1" for fiscal quarters.
#'
#' @param x A kalo vector.
#' @param fiscal_start The month fiscal years start in, 1 (January: calendar
#'   years) to 12.
#' @return An integer vector (a double for `second_of()`, kalo vectors for
#'   `date_of()` and `time_of()`), with the names of `x`.
#' @examples
#' d <- kalo(c(a = "2024-07-15", b = "2021-01-01"))
#' year_of(d); quarter_of(d); month_of(d); day_of(d)
#' week_of(d); isoyear_of(d); weekday_of(d); yday_of(d)
#' week_of(d, "us"); week_of(d, "epi"); weekyear_of(d, "epi")
#' t <- kalo("2024-07-15 13:05:09.25+0200", tz = "Europe/Berlin")
#' hour_of(t); minute_of(t); second_of(t)
#' date_of(t); time_of(t)
#' quarter_of(kalo("2024-07"))
#' year_of(d, fiscal_start = 4); quarter_of(d, fiscal_start = 4)
#' quarter_label(d); quarter_label(d, fiscal_start = 4)
#' @name fields
NULL

#' @rdname fields
#' @export
year_of <- function(x, fiscal_start = 1) {
  fs <- check_fiscal_start(fiscal_start)
  if (fs == 1L) return(field_of(x, "year"))
  (fiscal_months(x, fs) - fiscal_shift(fs)) %/% 12L
}
#' @rdname fields
#' @export
quarter_of <- function(x, fiscal_start = 1) {
  fs <- check_fiscal_start(fiscal_start)
  if (fs == 1L) return(field_of(x, "quarter"))
  (fiscal_months(x, fs) - fiscal_shift(fs)) %% 12L %/% 3L + 1L
}
#' @rdname fields
#' @export
month_of <- function(x) field_of(x, "month")
#' @rdname fields
#' @param system The week numbering: "iso" (weeks start on Monday, week 1
#'   holds January 4), "us" (weeks start on Sunday, week 1 holds January 1,
#'   weeks 1 to 54 of the calendar year) or "epi" (epidemiological weeks of
#'   the CDC: weeks start on Sunday, week 1 holds January 4). Only "iso"
#'   applies to a kalo week, which is an ISO week.
#' @export
week_of <- function(x, system = c("iso", "us", "epi")) {
  system <- match_choice(system)
  if (system == "iso") return(field_of(x, "week"))
  d <- local_dates(x)
  if (system == "us") return(us_week(d))
  week_parts(d, 7L)$week
}
#' @rdname fields
#' @export
quarter_label <- function(x, fiscal_start = 1) {
  fs <- check_fiscal_start(fiscal_start)
  m <- fiscal_months(x, fs, call = sys.call()) - fiscal_shift(fs)
  r <- if (length(m)) paste0(if (fs == 1L) "" else "FY", m %/% 12L, "Q", m %% 12L %/% 3L + 1L) else character()
  r[is.na(m)] <- NA
  names(r) <- names(x)
  r
}
#' @rdname fields
#' @export
isoyear_of <- function(x) field_of(x, "isoyear")
#' @rdname fields
#' @export
weekyear_of <- function(x, system = c("iso", "us", "epi")) {
  system <- match_choice(system)
  if (system == "iso") return(field_of(x, "isoyear"))
  d <- local_dates(x)
  if (system == "us") return(.Call(C_d2y, d))
  week_parts(d, 7L)$year
}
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

# ---- weeks that start on other weekdays ------------------------------------------
# Weeks starting on weekday s (1 = Monday ... 7 = Sunday) are numbered as ISO
# weeks are: a week belongs to the year of its middle day (its start + 3), and
# week 1 is the week that holds January 4, the first with at least four days
# of its year. s = 1 gives the ISO weeks, s = 7 the epidemiological weeks of
# the CDC (MMWR weeks). Dates d are raw date indices.
week_start_date <- function(d, s) d - (.Call(C_day_of_week, d) - s) %% 7L
week1_start <- function(y, s) week_start_date(.Call(C_y2d, y) + 3L, s)

# Week year and number (1 ... 53) of dates d in weeks starting on weekday s.
week_parts <- function(d, s) list(year = .Call(C_date_weeks, d, s, "y"), week = .Call(C_date_weeks, d, s, "w"))

# US weeks start on Sunday, and week 1 holds January 1: weeks 1 ... 54 of the
# calendar year, the first and the last often short.
us_week <- function(d) .Call(C_date_weeks, d, 7L, "u")

# Floors and ceilings of dates d to blocks of n weeks starting on weekday s.
# As for ISO weeks, blocks restart at week 1 of every week year and week 53
# joins the block of week 52; results outside the date limits are NA.
floor_weeks <- function(d, n, s) .Call(C_round_dates, d, "w", as.integer(n), FALSE, as.integer(s), 1L)
ceiling_weeks <- function(d, n, s) .Call(C_round_dates, d, "w", as.integer(n), TRUE, as.integer(s), 1L)

# The local dates of dates and date-times, as raw date indices with names.
local_dates <- function(x, call = sys.call(sys.parent())) {
  x <- need_kind(x, c("date", "datetime"), call = call)
  if (kind_of(x) == "date") return(raw_of(x))
  d <- local_part(raw_of(x), zone_attr(x), "d")
  names(d) <- names(x)
  d
}

# ---- fiscal years -----------------------------------------------------------------
# A fiscal year starts in month fs (1 ... 12) and is named by the calendar
# year it ends in, so with fs = 4 the months 2024-04 ... 2025-03 are fiscal
# year 2025; its quarters are the three-month blocks from its first month.
# Months m (index 12 * year + month - 1) counted from the fiscal year's start,
# m - fiscal_shift(fs), give the fiscal year by %/% 12 and the fiscal quarter
# by the remainder.
fiscal_shift <- function(fs) if (fs == 1L) 0L else fs - 13L

# The local month indices of months, quarters, dates and date-times, for
# fiscal years starting in month fs (quarters only when their starts are
# fiscal quarter starts).
fiscal_months <- function(x, fs, call = sys.call(sys.parent())) {
  x <- need_kind(x, c("quarter", "month", "date", "datetime"), call = call)
  kind <- kind_of(x)
  if (kind == "quarter" && fs %% 3L != 1L) {
    kalo_stop(sprintf(paste0("A kalo quarter holds calendar quarters, so fiscal years of quarters must start ",
                             "in January, April, July or October, not in month %d.\nUse months or dates instead."),
                      fs), call)
  }
  switch(kind, quarter = 3L * raw_of(x), month = raw_of(x), date = .Call(C_d2m, raw_of(x)),
         datetime = .Call(C_d2m, local_dates(x)))
}

# Floors and ceilings of raw values v of a calendar kind to blocks of n
# fiscal years (l = "y") or quarters ("q") starting in month fs: blocks of
# months counted from the start of fiscal year 0.
fiscal_round <- function(v, kind, l, n, up, fs) {
  if (kind == "date") return(.Call(C_round_dates, v, l, as.integer(n), up, 1L, fs))
  h <- fiscal_shift(fs)
  k <- (if (l == "y") 12 else 3) * as.double(n)
  m <- if (kind == "quarter") 3L * v else v
  w <- as.double(m) - h
  r <- (if (up) -((-w) %/% k) else w %/% k) * k + h
  lim <- kind_limits("month")
  r[!(r >= lim[1L] & r <= lim[2L])] <- NA
  r <- as.integer(r)
  if (kind == "quarter") r %/% 3L else r
}
