# Rounding time indices down and up to blocks of n units.

# The routines that round each unit's own index to blocks of n units.
.round_routines <- list(y = c("floor_yqm", "ceiling_y"), q = c("floor_yqm", "ceiling_q"),
                        m = c("floor_yqm", "ceiling_m"), w = c("floor_w", "ceiling_w"),
                        d = c("floor_d", "ceiling_d"), t = c("floor_h", "ceiling_h"))
.round_kind <- c(y = "year", q = "quarter", m = "month", w = "week", d = "date", t = "time")
# The units each kind rounds to: its own and the coarser ones it converts to.
.round_allowed <- list(year = "y", quarter = c("y", "q"), month = c("y", "q", "m"), week = c("y", "w"),
                       date = c("y", "q", "m", "w", "d"), datetime = c("y", "q", "m", "w", "d", "t"),
                       time = "t")
.day_blocks <- c(1L, 2L, 3L, 7L, 15L, 30L)

# Rounds the raw values v of a calendar kind (or local dates of date-times,
# with their times of day h) down or up to blocks of n units of letter l:
# the unit's index of each value (through the kind table of conversions),
# rounded by the unit's routine, and back to the first day of the block.
# Rounding up moves to the next unit first unless the value starts its unit.
round_calendar <- function(v, kind, l, n, up, h = NULL) {
  uk <- .round_kind[[l]]
  if (uk == kind) {
    if (!up) return(kc(.round_routines[[l]][1L], v, n))
    return(kc(.round_routines[[l]][2L], if (is.null(h)) v else v + (h != 0), n))
  }
  u <- kc(.convert[[kind]][[uk]], v)
  back <- .convert[[uk]][[kind]]
  if (!up) return(kc(back, kc(.round_routines[[l]][1L], u, n)))
  start <- kc(back, u) == v
  if (!is.null(h)) start <- start & h == 0
  kc(back, kc(.round_routines[[l]][2L], u + !start, n))
}

round_to <- function(x, unit, n, up, call) {
  x <- need_kind(x, .kinds, call = call)
  u <- read_unit(unit, "unit", call, kind_of(x))
  n <- check_count(n, "n", call) * u$n
  if (u$letter != "t") n <- as.integer(n)
  kind <- kind_of(x)
  l <- u$letter
  if (!l %in% .round_allowed[[kind]]) {
    kalo_stop(sprintf("A kalo %s can't be rounded to %ss; it rounds to %s.", kind, .tdiff_units[[l]],
                      paste_or(paste0(.tdiff_units[.round_allowed[[kind]]], "s"))), call)
  }
  if (l == "d" && !n %in% .day_blocks) {
    kalo_stop(sprintf("Blocks of days must be 1, 2, 3, 7, 15 or 30 days, not %d; use weeks or months for longer blocks.",
                      n), call)
  }
  # Rounding down reads x in the routines as it is (they ignore the class);
  # rounding up compares values, so it takes the raw ones.
  v <- if (up || kind == "datetime") raw_of(x) else x
  if (kind == "time") return(like(kc(.round_routines$t[as.integer(up) + 1L], v, as.double(n)), x))
  if (kind != "datetime") {
    # The routines keep the names; setting the class here, on the fresh
    # result, avoids a copy.
    r <- round_calendar(v, kind, l, n, up)
    class(r) <- oldClass(x)
    return(r)
  }
  tz <- attr(x, "tz", exact = TRUE)
  if (l == "t" && is_utc_name(resolve_tz(tz))) return(like(kc(.round_routines$t[as.integer(up) + 1L], v, as.double(n)), x))
  p <- local_parts(v, tz)
  if (l != "t") {
    d <- round_calendar(p$date, "date", l, n, up, p$time)
    r <- local_to_utc(as.double(d) * 86400, tz)
  } else {
    # Blocks of seconds on the local time. The block start (or end) is first
    # taken at the offset of x itself, which keeps the right instant inside a
    # repeated hour; it is that instant when the offset holds from it to x
    # (up to just before it when rounding up). Else it is read as a local
    # time by the rule of rezone().
    lt <- p$date * 86400 + p$time
    b <- kc(.round_routines$t[as.integer(up) + 1L], lt, as.double(n))
    r <- v + (b - lt)
    moved <- which(tz_offsets(if (up) pmax(r - 1e-6, v) else r, tz) != p$offset)
    if (length(moved)) r[moved] <- local_to_utc(b[moved], tz)
  }
  names(r) <- names(x)
  like(kc("validate_t", r), x)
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
#'   start at 2020 and blocks of 2 months at January, March, ... .
#' * weeks are ISO weeks starting on Monday. Blocks of n weeks are counted
#'   from week 1 of each ISO year, and week 53 joins the block of week 52
#'   (other packages count blocks of weeks from a fixed date).
#' * days come in blocks of 1, 2, 3, 7, 15 or 30 only: 2 starts on Monday,
#'   Wednesday and Friday, 3 on Monday and Thursday, 7 on Mondays, 15 on the
#'   1st and 16th of months, 30 on the 1st (other packages start blocks of
#'   days at given days of the month).
#' * seconds: blocks counted from midnight, on the local time of date-times.
#'
#' Date-times round on their local calendar and clock. A block start that
#' is a local time that does not exist (in a daylight-saving gap) or exists
#' twice is read as [rezone()] reads it: moved forward by the gap, or the
#' instant with the element's own offset (else the earlier one). On a
#' block boundary `ceiling_to()` keeps the element, for dates too.
#'
#' @param x A kalo vector.
#' @param unit The unit: "year", "quarter", "month", "week", "day", "hour",
#'   "min", "sec", a text with a count such as "15 min" or "2 weeks", or a
#'   tdiff of length 1.
#' @param n The number of units in a block.
#' @return A kalo vector of the kind (and zone) of `x`, with its names.
#' @examples
#' d <- kalo(c("2024-02-14", "2024-07-01", "2024-12-31"))
#' floor_to(d, "quarter")
#' ceiling_to(d, "month")
#' floor_to(d, "2 weeks")
#' floor_to(kalo("2024Q3"), "year", 10)
#' t <- kalo("2024-07-15 13:05:09", tz = "Europe/Berlin")
#' floor_to(t, "15 min")
#' ceiling_to(t, "day")
#' @export
floor_to <- function(x, unit, n = 1) round_to(x, unit, n, FALSE, sys.call())

#' @rdname floor_to
#' @export
ceiling_to <- function(x, unit, n = 1) round_to(x, unit, n, TRUE, sys.call())
