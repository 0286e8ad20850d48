# Rounding time indices down and up to blocks of n units.

# Rounds the raw values v of a calendar kind (or local dates of date-times)
# down or up to blocks of n units of letter l: the unit's index of each value
# (through the kind table of conversions), rounded by the unit's routine, and
# back to the first day of the block. Rounding up moves to the next unit
# first unless the value starts its unit; that unit may lie past the kind's
# limit, which makes the result NA.
round_calendar <- function(v, kind, l, n, up, week_start = 1L, fiscal_start = 1L) {
  if (fiscal_start != 1L && l %in% c("y", "q")) return(fiscal_round(v, kind, l, n, up, fiscal_start))
  if (l == "w" && week_start != 1L) return(if (up) ceiling_weeks(v, n, week_start) else floor_weeks(v, n, week_start))
  uk <- .unit_facts$index_kind[[l]]
  if (uk == kind) {
    if (!up) return(kc(.unit_facts$floor[[l]], v, n))
    return(kc(.unit_facts$ceiling[[l]], v, n))
  }
  u <- kc(.kind_facts$convert[[kind]][[uk]], v)
  back <- .kind_facts$convert[[uk]][[kind]]
  if (!up) return(kc(back, kc(.unit_facts$floor[[l]], u, n)))
  start <- kc(back, u) == v
  kc(back, kc(.unit_facts$ceiling[[l]], kc(.kind_facts$validator[[uk]], u + !start), n))
}

round_to <- function(x, unit, n, up, call, week_start = 1L, fiscal_start = 1L) {
  x <- need_kind(x, .kinds, call = call)
  u <- read_unit(unit, "unit", call, kind_of(x))
  week_start <- check_week_start(week_start, call)
  fiscal_start <- check_fiscal_start(fiscal_start, call)
  n <- as.double(check_count(n, "n", call)) * u$n
  # Blocks longer than a kind's whole range all start at its first value, so
  # counts are capped there rather than overflowing.
  if (u$letter != "t") n <- as.integer(min(n, 1e6))
  kind <- kind_of(x)
  l <- u$letter
  if (!l %in% .kind_facts$round_units[[kind]]) {
    kalo_stop(sprintf("A kalo %s can't be rounded to %ss; it rounds to %s.", kind, .unit_facts$name[[l]],
                      paste_or(paste0(.unit_facts$name[.kind_facts$round_units[[kind]]], "s"))), call)
  }
  if (l == "w" && week_start != 1L && kind == "week") {
    kalo_stop(paste0("A kalo week is an ISO week, which starts on Monday; `week_start` can't move it.\n",
                     "Round its dates instead, e.g. `floor_to(kalo(x, \"date\"), \"week\", week_start = 7)`."), call)
  }
  if (fiscal_start != 1L && l %in% c("y", "q")) {
    if (kind %in% c("year", "week")) {
      kalo_stop(sprintf("A kalo %s can't be rounded to fiscal years; round its months or dates instead.", kind), call)
    }
    if (kind == "quarter" && fiscal_start %% 3L != 1L) {
      kalo_stop(sprintf(paste0("A kalo quarter holds calendar quarters, so its fiscal years must start in January, ",
                               "April, July or October, not in month %d."), fiscal_start), call)
    }
  }
  if (l == "d" && !n %in% engine_fact("day_blocks")) {
    kalo_stop(sprintf("Blocks of days must be %s days, not %d; use weeks or months for longer blocks.",
                      paste_or(engine_fact("day_blocks")), n), call)
  }
  if (l == "t" && !(n <= 86400)) {
    kalo_stop(sprintf(paste0("Blocks of seconds restart at every midnight, so they can be at most a day (86400 s), ",
                             "not %s s; use days, weeks or months for longer blocks."), format(n)), call)
  }
  # The zone routines read x's storage as it is (they ignore the class).
  if (kind == "datetime") {
    r <- round_datetime(x, zone_attr(x), l, n, up, week_start, fiscal_start)
    names(r) <- names(x)
    return(like(r, x))
  }
  # Rounding down reads x in the routines as it is (they ignore the class);
  # rounding up compares values, so it takes the raw ones.
  v <- if (up || week_start != 1L || fiscal_start != 1L) raw_of(x) else x
  if (kind == "time") {
    r <- kc(if (up) .unit_facts$ceiling[["t"]] else .unit_facts$floor[["t"]], v, as.double(n))
    # The block after the day's last one starts at the next midnight, 24:00.
    if (up) r[r > 86400] <- 86400
    return(like(r, x))
  }
  # The routines keep the names; setting the class here, on the fresh
  # result, avoids a copy.
  r <- round_calendar(v, kind, l, n, up, week_start, fiscal_start)
  class(r) <- oldClass(x)
  r
}

# Date-times round by one rule (the help page of floor_to() states it):
# block boundaries are local wall-clock times on the block grid, that is
# multiples of a block of seconds counted from each local midnight, or the
# first instant of each block's first local date for days and longer units.
# A boundary is every instant whose local time is on the grid (both instants
# of a time shown twice), and the first instant after a gap (where the clocks
# were set forward) that skipped a grid time. A day's first instant is the
# first from which the local date stays on that day or later.
# The floor is the latest boundary at or before x, the ceiling the earliest at
# or after it. One routine applies the rule on the zone's table of
# transitions.
round_datetime <- function(v, tz, l, n, up, week_start = 1L, fiscal_start = 1L) {
  tz <- resolve_tz(tz)
  # In UTC the grid of blocks that divide a day is the grid of the raw
  # seconds, since 1970 starts at a midnight: the routines round them at once.
  # So is the grid of single days.
  if (is_utc_name(tz) && ((l == "t" && 86400 %% n == 0) || (l == "d" && n == 1L))) {
    return(.Call(C_utc_blocks, v, if (l == "d") 86400 else n, up))
  }
  n <- if (l == "t") as.double(n) else as.integer(n)
  z <- zone_for(v, tz)
  if (l != "t" && !is_utc_name(tz)) {
    # Blocks of days and longer start up to a block before the data (or after
    # it): the table must reach the block starts of the extremes too.
    r <- .Call(C_range, v, TRUE)
    if (!anyNA(r)) {
      e <- .Call(C_zone_round, r, z$at, z$off, l, n, up, week_start, fiscal_start)
      if (!anyNA(e)) z <- zone_for(c(e, r), tz)
    }
  }
  .Call(C_zone_round, v, z$at, z$off, l, n, up, week_start, fiscal_start)
}

#' Round time indices down or up to blocks of units
#'
#' `floor_to()` gives the start of the block of `n` units that holds each
#' element, `ceiling_to()` the element itself when it starts a block, else
#' the start of the next block. The result keeps the kind of `x`:
#' `floor_to(d, "quarter")` is the date of the quarter's first day. To change
#' the kind instead, use [kalo()] (`kalo(d, "quarter")`).
#'
#' A kind rounds to its own unit and to the coarser units it converts to:
#' years, quarters and months to years, quarters and months; ISO weeks to
#' weeks and ISO years; dates and date-times to years, quarters, months,
#' weeks and days; date-times and times of day also to blocks of seconds
#' ("15 min", "2 hours", "0.5 sec"). `unit` is a name or a text with a
#' count, which multiplies `n`.
#'
#' The blocks:
#' * years, quarters and months: counted from year 0, so blocks of 10 years
#'   start at 2020 and blocks of 2 months at January, March, ... . Months,
#'   dates and date-times (and quarters, for fiscal years starting with a
#'   calendar quarter) also round to fiscal years and quarters
#'   (`fiscal_start`, the month the fiscal year starts in): blocks of n
#'   fiscal years are counted from fiscal year 0, named by the calendar year
#'   it ends in as in [year_of()], so with `fiscal_start = 4` blocks of 10
#'   fiscal years start in April 2019, 2029, ... .
#' * weeks are ISO weeks starting on Monday. Blocks of n weeks are counted
#'   from week 1 of each ISO year, and week 53 joins the block of week 52
#'   (other packages count blocks of weeks from a fixed date). Dates and
#'   date-times also round to weeks starting on another weekday
#'   (`week_start`); their blocks are counted in the same way, from the
#'   week that holds January 4 (for `week_start = 7`, the epidemiological
#'   weeks of [week_of()]).
#' * days come in blocks of 1, 2, 3, 7, 15 or 30 only: 2 starts on Monday,
#'   Wednesday and Friday, 3 on Monday and Thursday, 7 on Mondays, 15 on the
#'   1st and 16th of months, 30 on the 1st (other packages start blocks of
#'   days at given days of the month).
#' * seconds: blocks of at most a day, counted from each midnight: "7 hours"
#'   starts blocks at 00:00, 07:00, 14:00 and 21:00, and the last block of a
#'   day ends at the next midnight (24:00 for times of day).
#'
#' Date-times round on their local calendar and clock, by one rule:
#' * The block boundaries are the local wall-clock times on the block grid:
#'   for blocks of seconds the multiples of the block from each local
#'   midnight; for days and longer units the first instant of each block's
#'   first local date.
#' * Each boundary that exists is an instant; a local time shown twice (the
#'   clocks were set back) gives both instants; one inside a gap (the clocks
#'   were set forward past it) gives the first instant after the gap.
#' * `floor_to(x)` is the latest boundary instant at or before `x`,
#'   `ceiling_to(x)` the earliest at or after `x`. So
#'   `floor_to(x) <= x <= ceiling_to(x)`, and both are `x` when `x` is a
#'   boundary.
#'
#' A day's first instant is its midnight. A day without a midnight starts at
#' the end of the gap (Santiago, 2024-09-08: at 01:00). Of a day with two
#' midnights, the day starts at the first instant from which the local date
#' stays on that day or later: the first midnight when the clocks go back
#' to midnight or a later time of the same day (Havana, 2023-11-05: at
#' 00:00-0400, not 00:00-0500), the second when they go back across
#' midnight into the day before (St. John's, 2009-11-01, where 00:01 became
#' 23:01 of October 31: at 00:00-0330). So `floor_to(x, "day")` never shows
#' a later date than `x`.
#'
#' @param x A kalo vector.
#' @param unit The unit: "year", "quarter", "month", "week", "day", "hour",
#'   "min", "sec", a text with a count such as "15 min" or "2 weeks", or a
#'   tdiff of length 1.
#' @param n The number of units in a block.
#' @param fiscal_start The month fiscal years start in, 1 (January:
#'   calendar years) to 12; used when rounding to years and quarters.
#' @param week_start The weekday weeks start on, 1 (Monday, as ISO weeks) to
#'   7 (Sunday); used when rounding dates and date-times to weeks.
#' @return A kalo vector of the kind (and zone) of `x`, with its names.
#' @examples
#' d <- kalo(c("2024-02-14", "2024-07-01", "2024-12-31"))
#' floor_to(d, "quarter")
#' ceiling_to(d, "month")
#' floor_to(d, "2 weeks")
#' floor_to(d, "week", week_start = 7)   # weeks starting on Sunday
#' floor_to(d, "year", fiscal_start = 4)  # fiscal years starting in April
#' floor_to(kalo("2024Q3"), "year", 10)
#' t <- kalo("2024-07-15 13:05:09", tz = "Europe/Berlin")
#' floor_to(t, "15 min")
#' ceiling_to(t, "day")
#' @export
floor_to <- function(x, unit, n = 1, week_start = 1, fiscal_start = 1) {
  round_to(x, unit, n, FALSE, sys.call(), week_start, fiscal_start)
}

#' @rdname floor_to
#' @export
ceiling_to <- function(x, unit, n = 1, week_start = 1, fiscal_start = 1) {
  round_to(x, unit, n, TRUE, sys.call(), week_start, fiscal_start)
}
