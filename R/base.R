# Base R habits on time indices: trunc(), round(), weekdays(), months(),
# quarters(), julian(), cut() and summary() mean what they mean for Date and
# POSIXt (those of time differences are in tdiff.R); the Math group is a
# clear error; base Date, POSIXct and difftime values meet kalo operators as
# kalo values. Their help is the section "Base R generics" of ?kalo, written
# with the rest of that page in kalo.R.

# ---- base classes in operators -------------------------------------------------

# A Date, POSIXct or POSIXlt in `+`/`-` as a kalo vector, a difftime as a
# time difference; other values as they are. (Comparisons read Date and
# POSIXt values in the other operand's kind and zone through cast_to().)
from_base <- function(x, op, call) {
  if (inherits(x, "difftime")) return(tdiff_from_difftime(x, call))
  if (op %in% c("+", "-") && inherits(x, c("Date", "POSIXt")) && !is_kalo(x)) return(kalo(x))
  x
}

# On R 4.3 and later, R asks this method which operator method to use when
# the operands' classes have different ones; kalo's handles base dates,
# date-times and differences on either side. Registered only where base R
# has the generic (it arrived in R 4.3).
#' @rawNamespace if (getRversion() >= "4.3.0") {
#'   S3method(chooseOpsMethod, kalo, chooseOpsMethod_kalo)
#'   S3method(chooseOpsMethod, kalo_tdiff, chooseOpsMethod_kalo)
#'   S3method(chooseOpsMethod, kalo_tinterval, chooseOpsMethod_kalo)
#' }
chooseOpsMethod_kalo <- function(x, y, mx, my, cl, reverse) {
  inherits(y, c("Date", "POSIXt", "difftime"))
}

# ---- not numbers ---------------------------------------------------------------

# Time indices and intervals are no plain numbers either, as base R says of
# Date and POSIXt.
#' @export
is.numeric.kalo <- function(x) FALSE

#' @export
is.numeric.kalo_tinterval <- function(x) FALSE

# ---- rounding as base R does ------------------------------------------------------

# Base R's unit names; other texts go to floor_to() as they are.
.base_round_units <- c(secs = "sec", mins = "min", hours = "hour", days = "day", months = "month",
                       years = "year")

# The unit text for floor_to(), or NULL where the unit is finer than x's own
# (a Date truncated to hours is itself).
round_unit <- function(x, units, call) {
  if (is.character(units) && length(units) == 1L && !is.na(units)) {
    m <- pmatch(units, names(.base_round_units))
    if (!is.na(m)) units <- .base_round_units[[m]]
  }
  u <- read_unit(units, "units", call)
  letters <- names(.unit_facts$name)
  kind <- kind_of(x)
  # Weeks do not nest in months: a month truncated to weeks stays an error.
  finer <- match(u$letter, letters) > match(.kind_facts$unit[[kind]], letters) &&
    !(u$letter == "w" && kind %in% c("year", "quarter", "month"))
  if (finer) return(NULL)
  units
}

# floor_to() or ceiling_to() for the functions that round on the user's
# behalf (trunc(), round(), cut(), hist(), the series verbs): the further
# arguments are floor_to()'s own, and errors name the user's call.
round_by <- function(x, unit, n = 1, up = FALSE, dots = list(), call = sys.call(sys.parent())) {
  nm <- names(dots)
  if (is.null(nm)) nm <- rep("", length(dots))
  bad <- which(!nm %in% c("n", "week_start", "fiscal_start"))
  if (length(bad)) {
    kalo_stop(sprintf("The further arguments are those of `floor_to()`, `n`, `week_start` and `fiscal_start`; got %s.",
                      if (nzchar(nm[bad[1L]])) sprintf("`%s`", nm[bad[1L]]) else "an unnamed one"), call)
  }
  if (!is.null(dots$n)) n <- dots$n
  round_to(x, unit, n, up, call, if (is.null(dots$week_start)) 1L else dots$week_start,
           if (is.null(dots$fiscal_start)) 1L else dots$fiscal_start)
}

#' @export
trunc.kalo <- function(x, units = NULL, ...) {
  call <- sys.call()
  kind <- kind_of(x)
  if (is.null(units)) units <- "sec"
  if (is.null(u <- round_unit(x, units, call))) return(x)
  round_by(x, u, dots = list(...), call = call)
}

#' @export
round.kalo <- function(x, digits = NULL, ...) {
  # round() dispatches internally, so its call holds the values: errors show
  # the user's call with `x` in place of the whole vector.
  call <- sys.call()
  call[[1L]] <- quote(round)
  if (length(call) >= 2L && !is.name(call[[2L]]) && !is.call(call[[2L]])) call[[2L]] <- quote(x)
  kind <- kind_of(x)
  # round(x, "hours") as for POSIXt, or round(x, units = "hours").
  dots <- list(...)
  units <- dots$units
  dots$units <- NULL
  if (is.null(units)) {
    if (is.numeric(digits) && !identical(as.numeric(digits), 0)) {
      kalo_stop(sprintf("`round()` of a kalo %s takes a unit such as \"hours\" or \"month\", not %s digits; round the raw values with `round(as.numeric(x), digits)`.",
                        kind, format(digits)), call)
    }
    units <- if (is.character(digits)) digits else "sec"
  }
  if (is.null(u <- round_unit(x, units, call))) return(x)
  lo <- round_by(x, u, dots = dots, call = call)
  hi <- round_by(x, u, up = TRUE, dots = dots, call = call)
  v <- raw_of(x)
  # Halves go up, as base R rounds dates and date-times.
  up <- which((raw_of(hi) - v) <= (v - raw_of(lo)))
  r <- raw_of(lo)
  r[up] <- raw_of(hi)[up]
  like(r, x)
}

# ---- names of fields ------------------------------------------------------------------

#' @export
weekdays.kalo <- function(x, abbreviate = FALSE) {
  x <- need_kind(x, c("date", "datetime"))
  format(x, if (check_flag(abbreviate, "abbreviate")) "%a" else "%A")
}

#' @export
months.kalo <- function(x, abbreviate = FALSE) {
  x <- need_kind(x, c("month", "date", "datetime"))
  format(x, if (check_flag(abbreviate, "abbreviate")) "%b" else "%B")
}

#' @export
quarters.kalo <- function(x, ...) {
  x <- need_kind(x, c("quarter", "month", "date", "datetime"))
  q <- quarter_of(x)
  out <- sprintf("Q%d", q)
  out[is.na(q)] <- NA_character_
  names(out) <- names(x)
  out
}

#' @export
julian.kalo <- function(x, origin = NULL, ...) {
  x <- need_kind(x, c("date", "datetime"))
  if (kind_of(x) == "date") {
    d <- as.Date(x)
    if (is.null(origin)) julian(d, ...) else julian(d, origin = as.Date(origin), ...)
  } else {
    t <- as.POSIXct(x)
    if (is.null(origin)) julian(t, ...) else julian(t, origin = as.POSIXct(origin), ...)
  }
}

# ---- cut -------------------------------------------------------------------------------------

#' @export
cut.kalo <- function(x, breaks, labels = NULL, start.on.monday = TRUE, right = FALSE, ...) {
  call <- sys.call()
  kind <- kind_of(x)
  if (is_kalo(breaks) || (is.character(breaks) && length(breaks) > 1L)) {
    b <- sort(unique(cast_to(breaks, x, "breaks", call)))
    if (length(b) < 2L) kalo_stop("`breaks` must hold at least two distinct cut points.", call)
    code <- findInterval(raw_of(x), b, left.open = isTRUE(right))
    code[code == 0L | code == length(b)] <- NA_integer_
    if (isTRUE(right)) code[!is.na(code) & raw_of(x) == b[1L]] <- NA_integer_
    starts <- like(b[-length(b)], x)
  } else {
    if (!inherits(breaks, "kalo_tdiff") && (!is.character(breaks) || length(breaks) != 1L || is.na(breaks))) {
      kalo_stop(sprintf("`breaks` must be a unit text such as \"month\" or \"2 weeks\", a tdiff, or a kalo %s vector of cut points, not %s.",
                        kind, describe(breaks)), call)
    }
    read_unit(breaks, "breaks", call)
    dots <- list(...)
    if (!isTRUE(start.on.monday)) dots$week_start <- 7L
    fl <- function(v) round_by(v, breaks, dots = dots, call = call)
    f <- fl(x)
    fv <- raw_of(f)
    ok <- fv[!is.na(fv)]
    if (length(ok)) {
      # Every block start from the first to the last: the steps of one block
      # from the first, put back on the grid, with the blocks x holds.
      grid <- seq(like(min(ok), x), like(max(ok), x), by = breaks)
      s <- sort(unique(c(raw_of(fl(grid)), ok)))
    } else {
      s <- fv[0L]
    }
    code <- match(fv, s)
    starts <- like(s, x)
  }
  if (isFALSE(labels)) return(code)
  lev <- if (is.null(labels)) format(starts) else {
    if (length(labels) != length(starts)) {
      kalo_stop(sprintf("`labels` must have one label per block (%d), not %d.", length(starts), length(labels)), call)
    }
    as.character(labels)
  }
  names(lev) <- NULL
  structure(code, levels = lev, class = "factor")
}

# ---- summary and Math ------------------------------------------------------------------------

#' @export
summary.kalo <- function(object, ...) {
  kind <- kind_of(object)
  v <- unname(raw_of(object))
  nas <- sum(is.na(v))
  lab <- c("Min.", "1st Qu.", "Median", "3rd Qu.", "Max.")
  if (kind %in% c("date", "datetime", "time")) {
    # As base R summarises dates: quantiles of type 7 and the mean of the
    # stored values, shown in the kind (dates are the day they fall in).
    q <- if (length(v) > nas) c(stats::quantile(v, c(0, 0.25, 0.5), na.rm = TRUE, names = FALSE), mean(v, na.rm = TRUE),
                                stats::quantile(v, c(0.75, 1), na.rm = TRUE, names = FALSE)) else rep(NA_real_, 6L)
    if (kind == "date") q <- as.integer(floor(q))
    lab <- c(lab[1:3], "Mean", lab[4:5])
  } else {
    q <- if (length(v) > nas) stats::quantile(v, c(0, 0.25, 0.5, 0.75, 1), type = 1, na.rm = TRUE, names = FALSE) else
      rep(NA, 5L)
    storage.mode(q) <- storage.mode(v)
  }
  out <- format(like(q, object))
  names(out) <- lab
  if (nas) out <- c(out, "NA's" = as.character(nas))
  class(out) <- c("summaryDefault", "table")
  out
}

# What to use instead of each function of the Math group.
.math_instead <- c(floor = "`floor_to()`", ceiling = "`ceiling_to()`", trunc = "`trunc(x, units)` or `floor_to()`",
                   round = "`round(x, units)`", signif = "`round(x, units)`", cumsum = "`diff()` for steps",
                   cummax = "`ord_unique()` or `max()`", cummin = "`min()`", cumprod = "`diff()` for steps",
                   abs = "`diff()` and `abs(as.numeric(d))` for sizes of differences")

#' @export
Math.kalo <- function(x, ...) {
  kind <- kind_of(x)
  instead <- if (.Generic %in% names(.math_instead)) .math_instead[[.Generic]] else
    "`as.numeric(x)` for the raw values"
  kalo_stop(sprintf("`%s()` is not defined for a kalo %s: it is a time index, not a number.\nUse %s instead.",
                    .Generic, kind, instead), call = sys.call())
}
