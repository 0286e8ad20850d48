# Plots: tick marks at the calendar boundaries of each kind, for the axes of
# base graphics and for ggplot2 scales (registered only when ggplot2 is
# installed).

# ---- ticks ------------------------------------------------------------------

# The candidate steps between ticks, finest first: the unit letter and the
# block size, as floor_to() rounds to them (each unit's `tick_steps` in the
# unit table). Each kind takes the units it rounds to and that read well on
# an axis (its `tick_units`).
.tick_ladder <- local({
  l <- rev(names(.unit_facts$tick_steps))
  data.frame(l = rep(l, lengths(.unit_facts$tick_steps[l])), n = unlist(.unit_facts$tick_steps[l], use.names = FALSE),
             stringsAsFactors = FALSE)
})
# Every other day is the odd days of the month (1, 3, ..., 29), which read
# better on an axis than blocks of two days (Monday, Wednesday, Friday).
.tick_ladder$odd_days <- .tick_ladder$l == "d" & .tick_ladder$n == 2

# The length in seconds of one raw step of a kind (only used to size steps).
kind_step_secs <- function(kind) .unit_facts$secs[[.kind_facts$unit[[kind]]]]

# The steps of a kind, with their length in raw units of the kind.
tick_steps <- function(kind) {
  s <- .tick_ladder[.tick_ladder$l %in% .kind_facts$tick_units[[kind]], , drop = FALSE]
  s$len <- s$n * .unit_facts$secs[s$l] / kind_step_secs(kind)
  s
}

# The boundaries of blocks of n units of letter l over the raw range
# [lo, hi] of a kind: a sequence at a third of the block length (so no block
# is missed where blocks are shorter, as months or days around
# daylight-saving changes), rounded down to the blocks by floor_to().
tick_bounds <- function(kind, tz, lo, hi, l, n, len, odd_days = FALSE, call = sys.call(sys.parent())) {
  g <- seq(lo - len, hi + len, by = len / 3)
  # Whole microseconds, the resolution of date-times and times of day.
  g <- if (.kind_facts$double[[kind]]) round(g * 1e6) / 1e6 else unique(floor(g))
  lim <- raw_of(kalo_limits(kind))
  g <- g[g >= lim[1L] & g <= lim[2L]]
  if (!length(g)) return(g)
  x <- as_index(if (.kind_facts$double[[kind]]) as.double(g) else as.integer(g), kind, tz)
  if (isTRUE(odd_days)) {
    b <- round_by(x, "day", call = call)
    day <- day_of(b)
    return(unique(raw_of(b)[!is.na(day) & day %% 2L == 1L & day <= 29L]))
  }
  b <- raw_of(round_by(x, as_tdiff(if (l == "t") as.double(n) else as.integer(n), l), call = call))
  b <- b[!is.na(b)]
  if (l != "t") return(unique(b))
  # Blocks of seconds: whole microseconds, and one tick per block where
  # rounding left two values a hair apart.
  b <- round(b * 1e6) / 1e6
  b[c(TRUE, diff(b) > len / 10)]
}

# Reads a step given as a unit text or tdiff for a kind; NULL when not given.
tick_unit <- function(unit, kind, arg, call) {
  if (is.null(unit)) return(NULL)
  unit_step(read_unit(unit, arg, call), kind, call)
}

# A unit read by read_unit() as a step of ticks on a kind.
unit_step <- function(u, kind, call) {
  ok <- .kind_facts$round_units[[kind]]
  if (!u$letter %in% ok) {
    kalo_stop(sprintf("A kalo %s axis can't have ticks in steps of %s; use steps of %s.", kind,
                      .unit_facts$step_name[[u$letter]], paste_or(.unit_facts$step_name[ok])), call)
  }
  list(l = u$letter, n = u$n, len = u$n * .unit_facts$secs[[u$letter]] / kind_step_secs(kind))
}

# A step given by the user must leave a drawable number of ticks or bins.
check_step_count <- function(lo, hi, step, call) {
  k <- (hi - lo) / step$len
  if (k > 1e4) {
    kalo_stop(sprintf("A step of %s %s is too fine for this range: it gives about %.0f ticks; use a longer one.",
                      format(step$n), .unit_facts$name[[step$l]], k), call)
  }
}

# The ticks of a kind over the raw range [lo, hi]: the step is the finest
# candidate that gives at most `most` ticks (unless given), the positions
# are that step's block boundaries inside the range. Gives the raw positions,
# their labels and the step.
kalo_ticks <- function(kind, tz, lo, hi, step = NULL, format = NULL, locale = NULL, most = 8,
                       call = NULL) {
  if (!is.null(step)) {
    check_step_count(lo, hi, step, call)
  } else {
    s <- tick_steps(kind)
    i <- which(s$len * most >= hi - lo)[1L]
    if (is.na(i)) i <- nrow(s)
    step <- s[i, ]
  }
  at <- tick_bounds(kind, tz, lo, hi, step$l, step$n, step$len, step$odd_days, call)
  at <- as.double(at[at >= lo & at <= hi])
  list(at = at, labels = tick_labels(at, kind, tz, step, format, locale), step = step)
}

# The step a set of ticks was drawn at: the candidate nearest to their
# spacing; NULL for fewer than two ticks.
tick_step_of <- function(at, kind) {
  d <- diff(sort(unique(at[is.finite(at)])))
  if (!length(d)) return(NULL)
  s <- tick_steps(kind)
  s[which.min(abs(log(s$len / stats::median(d)))), ]
}

# Labels of ticks at raw positions: a format suited to the step, so years
# read "2024", quarters "2024Q3", months "Jul 2024", ISO weeks "2024-W29",
# days "Jul 15" (with the year when the ticks span several), clock times
# "13:05"; on date-times that span several days, the ticks at midnight show
# the day instead of "00:00".
tick_labels <- function(at, kind, tz, step = NULL, format = NULL, locale = NULL) {
  x <- as_index(if (.kind_facts$double[[kind]]) as.double(at) else as.integer(at), kind, tz)
  if (!is.null(format)) return(format.kalo(x, format, locale = locale))
  if (is.null(step)) step <- tick_step_of(at, kind)
  if (is.null(step)) return(format.kalo(x))
  l <- step$l
  n <- step$n
  if (l %in% c("q", "w") && kind %in% c("quarter", "week")) return(format.kalo(x))
  fmt <- switch(l,
    y = if (kind == "week") "%G" else "%Y",
    q = , m = "%b %Y",
    w = , d = if (n_distinct(year_of(x)) > 1L) "%Y-%m-%d" else "%b %d",
    t = if (n < 1) paste0("%H:%M:%OS", min(6L, ceiling(-log10(n) - 1e-9))) else
      if (n < 60) "%H:%M:%S" else "%H:%M")
  out <- format.kalo(x, fmt, locale = locale)
  if (l == "t" && kind == "datetime" && n_distinct(raw_of(date_of(x))) > 1L) {
    midnight <- which(raw_of(time_of(x)) == 0)
    out[midnight] <- format.kalo(x[midnight], "%b %d", locale = locale)
  }
  out
}

n_distinct <- function(v) length(unique(v[!is.na(v)]))

# Raw positions from `at` given as a kalo vector of the axis's kind or as
# numbers.
tick_positions <- function(at, kind, call) {
  if (is_kalo(at)) {
    if (kind_of(at) != kind) {
      kalo_stop(sprintf("`at` must be a kalo %s vector like the axis, not %s.", kind, describe(at)), call)
    }
    return(as.double(raw_of(at)))
  }
  if (!is.numeric(at)) {
    kalo_stop(sprintf("`at` must be a kalo %s vector or raw positions, not %s.", kind, describe(at)), call)
  }
  as.double(at)
}

# ---- base graphics ------------------------------------------------------------

#' Calendar axes for kalo vectors in base graphics
#'
#' `plot()`, `lines()`, `points()` and `hist()` take kalo vectors as they
#' take numbers, and the axes of a kalo vector show calendar labels: R calls
#' the `Axis()` method, which calls `axis_kalo()`. Call `axis_kalo()`
#' yourself to choose the step or the format (after `plot(..., xaxt = "n")`).
#'
#' Ticks sit at the boundaries of the kind's own units: years, quarters,
#' months, ISO weeks, days, or blocks of seconds on the local clock of
#' date-times (blocks as [floor_to()] makes them). The step is the finest of
#' 1, 2, 5, 10, ... years; 1 or 2 quarters; 1, 2, 3 or 6 months; 1, 2, 4,
#' 13 or 26 ISO weeks; 1, 2 (the odd days of the month), 7 or 15 days; 1,
#' 2, 5, 10, 15 or 30 seconds or minutes; 1, 2, 3, 6 or 12 hours (and
#' fractions of a second) that gives at
#' most 8 ticks across the axis. The labels read "2024", "2024Q3",
#' "Jul 2024", "2024-W29", "Jul 15" (with the year when the ticks span
#' several), and clock times "13:05" in the zone of date-times; where
#' date-times span several days, the ticks at midnight show the day.
#'
#' @param side The side of the plot: 1 bottom, 2 left, 3 top, 4 right.
#' @param x The kalo vector plotted on that side; its kind and zone set the
#'   ticks.
#' @param at Where to put the ticks: NULL to choose them, a kalo vector of
#'   the kind of `x`, or raw positions.
#' @param step The step between ticks when chosen: a unit text such as
#'   "3 months", "2 weeks" or "6 hours", or a tdiff; NULL to choose it from
#'   the range.
#' @param format A format string for the labels (see [format.kalo()]); NULL
#'   for the form suited to the step.
#' @param labels TRUE for the labels above, FALSE for none, or texts.
#' @param locale Month and weekday names for the labels, from
#'   [kalo_locale()].
#' @param ... Passed to [graphics::axis()].
#' @return The tick positions (raw values of the kind), named by their
#'   labels, invisibly.
#' @seealso [scale_x_kalo()] for ggplot2.
#' @examples
#' m <- seq(kalo("2022-01"), by = 1, length.out = 30)
#' v <- cumsum(sin(seq_along(m) / 3)) + 10
#' f <- tempfile(fileext = ".png")
#' png(f)
#' plot(m, v, type = "l")
#' plot(m, v, type = "l", xaxt = "n")
#' ticks <- axis_kalo(1, m, step = "6 months", format = "%b %y")
#' ticks
#' hist(kalo("2024-01-01") + c(0, 3, 40, 41, 45, 80, 82, 85, 88))
#' dev.off()
#' unlink(f)
#' @export
axis_kalo <- function(side, x, at = NULL, step = NULL, format = NULL, labels = TRUE, locale = NULL, ...) {
  call <- sys.call()
  x <- need_kind(x, call = call)
  if (!(is.numeric(side) && length(side) == 1L && side %in% 1:4)) {
    kalo_stop(sprintf("`side` must be 1, 2, 3 or 4, not %s.",
                      if (is.numeric(side) && length(side) == 1L) format(side) else describe(side)), call)
  }
  format <- check_string(format, "format", call, null_ok = TRUE)
  kind <- kind_of(x)
  tz <- zone_attr(x)
  if (is.null(at)) {
    r <- graphics::par("usr")[if (side %% 2 == 1) 1:2 else 3:4]
    if (graphics::par(if (side %% 2 == 1) "xlog" else "ylog")) r <- 10^r
    tk <- kalo_ticks(kind, tz, min(r), max(r), tick_unit(step, kind, "step", call), format, locale,
                     call = call)
    at <- tk$at
    lab <- tk$labels
  } else {
    at <- tick_positions(at, kind, call)
    lab <- tick_labels(at, kind, tz, tick_unit(step, kind, "step", call), format, locale)
  }
  if (is.character(labels) || is.expression(labels)) {
    lab <- labels
  } else if (!isTRUE(labels)) {
    check_flag(labels, "labels", call)
    lab <- FALSE
  }
  graphics::axis(side, at = at, labels = lab, ...)
  invisible(stats::setNames(at, if (is.logical(lab)) NULL else as.character(lab)))
}

#' @rdname axis_kalo
#' @importFrom graphics Axis
#' @export
Axis.kalo <- function(x = NULL, at = NULL, ..., side, labels = TRUE) {
  axis_kalo(side, x, at = at, labels = labels, ...)
}

#' Histograms of kalo vectors
#'
#' Counts a kalo vector in bins of calendar units and draws them with a
#' calendar axis. Without `breaks`, the bins are whole units of the kind
#' (days, weeks, months, years, blocks of hours, ...), about as many as
#' Sturges' rule asks for. Each element counts in the bin that holds it:
#' bins hold their start and not their end.
#'
#' @param x A kalo vector.
#' @param breaks NULL for calendar bins chosen from the range; a unit text
#'   such as "month", "2 weeks" or "6 hours" (or a tdiff) for bins of that
#'   step; a kalo vector of bin boundaries of the kind of `x`; or what
#'   [graphics::hist()] takes (a number of bins or a rule's name) for bins on
#'   the raw values.
#' @param ... Passed to [graphics::plot.histogram()] (`col`, `main`, ...).
#' @param plot FALSE to only count.
#' @param freq TRUE for counts, FALSE for densities (per raw unit of the
#'   kind).
#' @param format A format string for the axis labels.
#' @param xlab The axis title.
#' @return An object of class "histogram" (see [graphics::hist()]) whose
#'   `breaks` and `mids` are raw values of the kind, invisibly when drawn.
#' @importFrom graphics hist
#' @export
#' @examples
#' d <- kalo("2024-01-01") + c(0, 3, 40, 41, 45, 80, 82, 85, 88)
#' h <- hist(d, "month", plot = FALSE)
#' h$counts
#' kalo(new_kalo(h$breaks, "date"), "month")
hist.kalo <- function(x, breaks = NULL, ..., plot = TRUE, freq = TRUE, format = NULL,
                      xlab = deparse1(substitute(x))) {
  call <- sys.call()
  kind <- kind_of(need_kind(x, call = call))
  tz <- zone_attr(x)
  v <- as.double(raw_of(x))
  v <- v[!is.na(v)]
  if (!length(v)) kalo_stop("`x` must hold at least one value that is not NA.", call)
  rules <- c("sturges", "scott", "fd", "freedman-diaconis")
  calendar <- is.null(breaks) || inherits(breaks, "kalo_tdiff") ||
    (is.character(breaks) && length(breaks) == 1L && !tolower(breaks) %in% rules)
  if (calendar) {
    lo <- min(v)
    hi <- max(v)
    step <- tick_unit(breaks, kind, "breaks", call)
    if (!is.null(step)) check_step_count(lo, hi, step, call)
    if (is.null(step)) {
      s <- tick_steps(kind)
      s <- s[!s$odd_days, ]
      i <- which(s$len * ceiling(log2(length(v)) + 1) >= hi - lo)[1L]
      step <- s[if (is.na(i)) nrow(s) else i, ]
    }
    b <- hist_bounds(kind, tz, lo, hi, step, call)
    # Counted exactly: hist() moves its breaks by a fuzz of a ten-millionth of
    # a bin, hours for bins of centuries, which would count a value in the
    # bin next to its own.
    counts <- tabulate(findInterval(v, b), length(b) - 1L)
    h <- structure(list(breaks = b, counts = counts, density = counts / (length(v) * diff(b)),
                        mids = (b[-1L] + b[-length(b)]) / 2, xname = xlab, equidist = TRUE),
                   class = "histogram")
  } else {
    if (is_kalo(breaks)) breaks <- tick_positions(breaks, kind, call)
    h <- graphics::hist(v, breaks = breaks, right = FALSE, plot = FALSE)
  }
  h$xname <- xlab
  if (!isTRUE(plot)) return(h)
  graphics::plot(h, freq = freq, axes = FALSE, xlab = xlab, ...)
  graphics::axis(2)
  axis_kalo(1, x, format = format)
  invisible(h)
}

# The bin boundaries of a histogram of values in [lo, hi]: the block starts
# from the last at or before lo to the first after hi. A block that starts
# before the kind's first value (the year of the first date-time) starts its
# bin at that value; a block after the last one lies past the kind's last
# value, so the last bin ends one raw unit (a second for date-times) after
# it; a time of day's last block ends at 24:00.
hist_bounds <- function(kind, tz, lo, hi, step, call) {
  b <- sort(unique(tick_bounds(kind, tz, lo, hi + step$len, step$l, step$n, step$len, call = call)))
  lim <- as.double(raw_of(kalo_limits(kind)))
  if (!length(b) || b[1L] > lo) b <- c(lim[1L], b)
  b <- b[max(1L, sum(b <= lo)):length(b)]
  inside <- sum(b <= hi)
  b <- b[seq_len(min(length(b), inside + 1L))]
  if (length(b) == inside) {
    b <- c(b, if (kind == "time" && hi < lim[2L]) lim[2L] else lim[2L] + 1)
  }
  as.double(b)
}

# ---- ggplot2 ------------------------------------------------------------------

# The raw positions of kalo values x on an axis of `kind`: x's own, or those
# of the coarser kind x converts to (a date's month on a month axis, a
# date-time's local date on a date axis). A finer kind has no one position on
# a coarser axis's scale the other way round (which day of a month?), and
# weeks and months do not nest: those are errors.
axis_raw <- function(x, kind, what, call) {
  k <- kind_of(x)
  if (k == kind) return(as.double(raw_of(x)))
  if (!k %in% .kind_facts$holds[[kind]]) {
    kalo_stop(sprintf(paste0("%s (kalo %s values) can't be drawn on a kalo %s axis: a %s is no single %s; ",
                             "the axis takes %ss and the finer kinds that fall in one.\n",
                             "Convert them first, e.g. `kalo(x, \"%s\")`, or plot them on a %s axis."),
                      what, k, kind, k, kind, kind, kind, k), call)
  }
  as.double(raw_of(convert_kind(x, k, kind, call = call)))
}

need_ggplot2 <- function(call) {
  if (!requireNamespace("ggplot2", quietly = TRUE)) {
    kalo_stop(paste0("The ggplot2 package is needed for kalo scales but is not installed.\n",
                     "Install it with `install.packages(\"ggplot2\")`."), call, "package")
  }
}

.x_aes <- c("x", "xmin", "xmax", "xend", "xintercept", "xmin_final", "xmax_final", "xlower", "xmiddle",
            "xupper", "x0")
.y_aes <- c("y", "ymin", "ymax", "yend", "yintercept", "ymin_final", "ymax_final", "lower", "middle",
            "upper", "y0")

# The scale class: a continuous position scale on the raw values that
# learns the kind and zone from the data it transforms, and gives ticks and
# labels as the base graphics axes do.
kalo_scale_proto <- function() {
  parent <- ggplot2::ScaleContinuousPosition
  ggplot2::ggproto("ScaleContinuousKalo", parent,
    kalo_kind = NULL,
    kalo_tz = NULL,
    kalo_limits = NULL,
    kalo_unit = NULL,
    kalo_format = NULL,
    kalo_locale = NULL,
    transform = function(self, x) {
      # Base dates and date-times are read as kalo values: a Date on a month
      # axis is drawn at its month, not at its count of days.
      if (!is_kalo(x) && inherits(x, c("Date", "POSIXt"))) x <- kalo(x)
      if (is_kalo(x)) {
        if (is.null(self$kalo_kind)) {
          self$kalo_kind <- kind_of(x)
          self$kalo_tz <- zone_attr(x)
          if (!is.null(self$kalo_limits)) {
            self$limits <- axis_raw(self$kalo_limits, self$kalo_kind, "`limits`", call("scale_kalo"))
          }
        }
        x <- axis_raw(x, self$kalo_kind, "A layer", call("scale_kalo"))
      }
      ggplot2::ggproto_parent(parent, self)$transform(x)
    },
    get_breaks = function(self, limits = self$get_limits()) {
      if (is.null(self$kalo_kind) || !inherits(self$breaks, "waiver") || any(!is.finite(limits))) {
        return(ggplot2::ggproto_parent(parent, self)$get_breaks(limits))
      }
      kalo_ticks(self$kalo_kind, self$kalo_tz, min(limits), max(limits), self$kalo_step(),
                 call = call("scale_kalo"))$at
    },
    get_labels = function(self, breaks = self$get_breaks()) {
      if (is.null(self$kalo_kind) || !inherits(self$labels, "waiver") || is.null(breaks)) {
        return(ggplot2::ggproto_parent(parent, self)$get_labels(breaks))
      }
      tick_labels(breaks, self$kalo_kind, self$kalo_tz, self$kalo_step(), self$kalo_format, self$kalo_locale)
    },
    kalo_step = function(self) {
      if (is.null(self$kalo_unit)) NULL else unit_step(self$kalo_unit, self$kalo_kind, call("scale_kalo"))
    }
  )
}

kalo_scale <- function(aesthetics, name, breaks, labels, format, locale, limits, expand,
                       position, call, ...) {
  step <- NULL
  format <- check_string(format, "format", call, null_ok = TRUE)
  if (is_kalo(breaks)) breaks <- as.double(raw_of(breaks))
  if (is.character(breaks) || inherits(breaks, "kalo_tdiff")) {
    step <- breaks
    breaks <- ggplot2::waiver()
  }
  if (!is.null(step)) step <- read_unit(step, "breaks", call)
  kalo_limits <- NULL
  if (is_kalo(limits) || inherits(limits, c("Date", "POSIXt"))) {
    if (length(limits) != 2L) {
      kalo_stop(sprintf("`limits` must be two values, not %d.", length(limits)), call)
    }
    # Read in the axis's kind once the data shows it.
    kalo_limits <- if (is_kalo(limits)) limits else kalo(limits)
    limits <- as.double(raw_of(kalo_limits))
  }
  args <- list(aesthetics = aesthetics, palette = identity, name = name, breaks = breaks,
               labels = labels, limits = limits, expand = expand, position = position,
               guide = ggplot2::waiver(), super = kalo_scale_proto(), ...)
  if ("scale_name" %in% names(formals(ggplot2::continuous_scale)) &&
      utils::packageVersion("ggplot2") < "3.5.0") args$scale_name <- "kalo"
  sc <- do.call(ggplot2::continuous_scale, args)
  # The step's length depends on the kind, which the scale learns from the
  # data: the unit is kept as read and sized when ticks are made.
  sc$kalo_unit <- step
  sc$kalo_limits <- kalo_limits
  sc$kalo_format <- format
  sc$kalo_locale <- locale
  sc
}

#' ggplot2 scales for kalo vectors
#'
#' A kalo column mapped to x or y gets these scales by itself (through
#' ggplot2's `scale_type()`, when kalo is attached): `ggplot(df, aes(month,
#' value)) + geom_line()` labels the axis with calendar texts. Add them
#' yourself to choose the step, the format or the limits. The ticks and
#' labels are those of [axis_kalo()].
#'
#' The axis has the kind of the first kalo values it meets. Values of a finer
#' kind are drawn at the value of the axis's kind that holds them, as
#' [kalo()] converts them: a date (a kalo date or a base Date) on a month
#' axis at its month, a date-time on a date axis at its local date. Values of
#' a coarser kind (a year on a month axis), or weeks with months or
#' quarters, have no one position there and are an error.
#'
#' @param name The axis title.
#' @param breaks The ticks: `waiver()` to choose them from the range, a unit
#'   text such as "3 months" or a tdiff for that step, a kalo vector, raw
#'   positions, a function of the limits or NULL for none.
#' @param labels `waiver()` for calendar labels, texts, a function of the
#'   breaks or NULL for none.
#' @param format A format string for the labels (see [format.kalo()]).
#' @param locale Month and weekday names for the labels, from
#'   [kalo_locale()].
#' @param limits NULL, or two values: a kalo vector, Date or POSIXct, read
#'   in the axis's kind as layers are.
#' @param expand Expansion of the range, as for ggplot2's continuous scales.
#' @param position Where the axis goes.
#' @param ... Passed to `ggplot2::continuous_scale()` (`minor_breaks`,
#'   `oob`, ...).
#' @return A ggplot2 scale.
#' @examples
#' if (requireNamespace("ggplot2", quietly = TRUE)) {
#'   df <- data.frame(month = seq(kalo("2022-01"), by = 1, length.out = 30),
#'                    value = cumsum(sin(1:30 / 3)))
#'   p <- ggplot2::ggplot(df, ggplot2::aes(month, value)) + ggplot2::geom_line()
#'   print(p)
#'   print(p + scale_x_kalo(breaks = "6 months", format = "%b %y"))
#' }
#' @export
scale_x_kalo <- function(name = ggplot2::waiver(), breaks = ggplot2::waiver(), labels = ggplot2::waiver(),
                         format = NULL, locale = NULL, limits = NULL, expand = ggplot2::waiver(),
                         position = "bottom", ...) {
  call <- sys.call()
  need_ggplot2(call)
  kalo_scale(.x_aes, name, breaks, labels, format, locale, limits, expand, position, call, ...)
}

#' @rdname scale_x_kalo
#' @export
scale_y_kalo <- function(name = ggplot2::waiver(), breaks = ggplot2::waiver(), labels = ggplot2::waiver(),
                         format = NULL, locale = NULL, limits = NULL, expand = ggplot2::waiver(),
                         position = "left", ...) {
  call <- sys.call()
  need_ggplot2(call)
  kalo_scale(.y_aes, name, breaks, labels, format, locale, limits, expand, position, call, ...)
}

