# The converter: texts, calendar numbers, base R date classes and other kalo
# kinds to a time index.

#' kalo: time indices, and the converter to them
#'
#' `kalo()` turns texts, calendar numbers, `Date`, `POSIXct` and `POSIXlt`
#' values and other kalo vectors into a time index of one kind: year,
#' quarter, month, ISO week, date, date-time or time of day. This page is
#' also the map of the package; [kalo_guide] walks through the first hour.
#'
#' @section The package at a glance:
#' \itemize{
#' \item Converting: `kalo()`; [new_kalo()] from raw index values.
#' \item Building from components: [from_ymd()], [from_yq()], [from_ym()],
#'   [from_yw()], [from_yj()], [from_hms()], [from_local()].
#' \item Fields: [year_of()], [quarter_of()], [month_of()], [week_of()],
#'   [isoyear_of()], [day_of()], [weekday_of()], [yday_of()], [hour_of()],
#'   [minute_of()], [second_of()], [date_of()], [time_of()], [weekyear_of()], [quarter_label()].
#' \item Text: [format()][format.kalo], [kalo_locale()].
#' \item Zones: [zone_of()], [in_zone()], [rezone()].
#' \item Differences and arithmetic: [tdiff()], `x + n`, `x + tdiff(1, "month")`,
#'   `x - y`, [diff()], [seq()][seq.kalo].
#' \item Rounding: [floor_to()], [ceiling_to()].
#' \item Calendar rules: [easter_of()], [nth_weekday_in()], [last_weekday_in()],
#'   [weekday_after()], [weekday_before()], [month_days()], [quarter_days()],
#'   [year_weeks()], [is_leap()].
#' \item Analysis: [resolution()], [step_of()], [is_regular()], [kalo_limits()],
#'   `range()`, `min()`, `max()`.
#' \item Sorted alignment: [ord_union()], [ord_intersect()], [ord_setdiff()],
#'   [ord_unique()], [ord_match()], [ord_merge()].
#' \item Series: as-of joins ([ord_match()] and [ord_merge()] with `roll`),
#'   [ord_gaps()], [ord_complete()], [ord_periods()], [ord_aggregate()];
#'   business days: [is_bizday()], [add_bizdays()], [bizdays_between()],
#'   [nth_bizday_in()].
#' \item Intervals: [tinterval()], [tint_start()], [tint_end()], [tint_match()],
#'   [`%in_tint%`], [tint_intersect()].
#' \item Vectors: `[`, `c()`, `sort()`, `unique()`, comparisons, `summary()`,
#'   data-frame and tibble columns, [as.Date()], [as.POSIXct()].
#' \item Plots: `plot()`, `lines()`, `points()` and [hist()][hist.kalo] with
#'   calendar axes ([axis_kalo()]); ggplot2 scales [scale_x_kalo()], [scale_y_kalo()].
#' \item Arrow columns and series larger than memory (with nanoarrow):
#'   [kalo_arrow], [batch_aggregate()].
#' \item Native routines: the raw value of an index (`as.integer(x)`,
#'   `as.numeric(x)`) is the storage of the compiled routines, callable
#'   through `.Call` and documented in
#'   `system.file("ROUTINES.md", package = "kalo")`.
#' }
#'
#' @section Texts:
#' With neither `format` nor `orders`, the kind and the form are detected:
#' first the default form of each kind ("2024", "2024Q3", "2024-07",
#' "2024-W29", "2024-07-15", "2024-07-15 13:05:09.25+0200", "13:05:09.25"),
#' then common forms: "2024-Q3", "2024W29", "2024/07", "07/2024", then by
#' field orders year-month-day ("2024/7/15", "20240715"), month-day-year
#' ("7/15/2024", "July 15, 2024"), day-month-year ("15.07.2024",
#' "15 Jul 2024"), month names with years ("Jul 2024"), date-times in those
#' orders ("7/15/2024 1:05 PM") and 12-hour times ("1:05 PM"). When one
#' form reads every non-missing element, it is the form. Otherwise the
#' column is read element by element: the kind is that of the first
#' readable text, and each text is read by the first form of that kind that
#' reads it, so a column of mixed forms ("2024-07-15", "15.07.2024",
#' "July 15, 2024") reads whole.
#'
#' Numeric dates that could be month first or day first ("01/02/2024") are
#' decided once for the whole vector: month first, unless some text has a
#' first field over 12 and a second of at most 12 ("13/02/2024"), which
#' makes every numeric date of the vector day first (and a text such as
#' "12/25/2024" in it NA with the warning). Give `orders = "dmy"` to read
#' day-first data whatever the values.
#'
#' A factor reads exactly as its texts.
#'
#' `format` gives format strings (tried in turn for each element) with the
#' directives `%Y %y %G %g %q %m %b %B %d %e %j %V %u %a %A %H %I %p %M %S
#' %OS %z %Z %%`; `orders` gives field orders such as "ymd", "dmy HMS",
#' "Ymd", "ymd_hms" or "mdy", each naming the fields in the order they stand
#' in the text, whatever separates them.
#'
#' Month, weekday and AM/PM names are read in any case ("july 15, 2024") by
#' default, in the script of the locale's names ("15 März 2024" with
#' German names). Blank and "NA" texts are NA without a warning; every other
#' text that becomes NA (it cannot be read, its value lies beyond the kind's
#' limits, or its local time is NA by `ambiguous` or `nonexistent`) is
#' counted in one warning that gives their number and the first of them.
#'
#' Date-times without an offset in the text are wall-clock times in `tz`
#' (see [rezone()] for the rule at daylight-saving changes); "+0200", "Z",
#' "UTC" or "GMT" in the text give the instant directly. Offsets may carry
#' seconds ("+054116", "+05:41:16"), as the default text writes local mean
#' time. A sign after a time's hours or minutes always starts an offset:
#' "05:33+10" is 05:33 at +10:00, never 05:33:10.
#'
#' @section Numbers:
#' Calendar numbers as written in data files: 2024 (year), 20243 (quarter),
#' 202407 (month), 20240715 (date), and with `kind = "week"` 202429 (ISO
#' year and week). Without `kind` the kind is detected when every element is
#' one such number with its year in 1800 to 2199. With `kind = "datetime"`
#' numbers are seconds since 1970-01-01 UTC, with `kind = "time"` seconds
#' since midnight.
#'
#' @section Other kinds:
#' A kalo vector converts to another kind: a date to its month, quarter,
#' year or ISO week; a month, quarter, year or week to its first date; a
#' date-time to its local date (or any coarser kind) or time of day; a date
#' to a date-time at its local midnight in `tz`.
#'
#' @param x The values to convert.
#' @param kind The kind wanted: "year", "quarter", "month", "week", "date",
#'   "datetime" or "time" (or a letter y q m w d t h). NULL to detect it or
#'   keep it.
#' @param ... Passed on to the methods.
#' @param format Format strings for texts, tried in turn.
#' @param orders Field orders for texts, tried in turn.
#' @param tz The time zone of date-times ("" is the session's zone).
#' @param locale Month, weekday and AM/PM names, from [kalo_locale()].
#' @param cutoff Two-digit years below it are 20xx, others 19xx.
#' @param ignore_case Read names regardless of case.
#' @param ambiguous,nonexistent The rule for local times that exist twice or
#'   not at all in `tz`; see [rezone()].
#' @return A kalo vector, with the names of `x`.
#' @examples
#' kalo("2024-07-15")
#' kalo(c("2024Q3", "2025Q1"))
#' kalo("2024-W05")
#' kalo(c("July 15, 2024", "march 1, 2025"))
#' kalo("15/07/2024 13:05", orders = "dmy HM", tz = "Europe/Berlin")
#' kalo(c(202407, 202501))               # months
#' kalo(Sys.Date(), "month")
#' kalo(kalo("2024-07-15"), "quarter")
#' @export
kalo <- function(x, kind = NULL, ...) {
  UseMethod("kalo")
}

#' @rdname kalo
#' @export
kalo.default <- function(x, kind = NULL, ...) {
  kalo_stop(sprintf(paste0("`x` must be texts, calendar numbers, a Date, POSIXct, POSIXlt or kalo vector; ",
                           "got %s."), describe(x)))
}

#' @rdname kalo
#' @export
kalo.kalo <- function(x, kind = NULL, ..., tz = NULL, ambiguous = c("earliest", "latest", "NA"),
                      nonexistent = c("shift", "NA")) {
  to <- match_kind(kind)
  from <- kind_of(x)
  if (is.null(to)) to <- from
  if (!is.null(tz)) tz <- check_tz(tz)
  ambiguous <- match_choice(ambiguous)
  nonexistent <- match_choice(nonexistent)
  convert_kind(x, from, to, tz, ambiguous, nonexistent)
}

# Direct routines between calendar kinds; other pairs go through the first
# date.
.convert <- list(
  year = c(quarter = "y2q", month = "y2m", week = "y2w", date = "y2d"),
  quarter = c(year = "q2y", month = "q2m", date = "q2d"),
  month = c(year = "m2y", quarter = "m2q", date = "m2d"),
  week = c(year = "w2y", date = "w2d"),
  date = c(year = "d2y", quarter = "d2q", month = "d2m", week = "d2w")
)

convert_kind <- function(x, from, to, tz = NULL, ambiguous = "earliest", nonexistent = "shift",
                         call = sys.call(sys.parent())) {
  if (from == to) {
    if (from == "datetime" && !is.null(tz)) attr(x, "tz") <- tz
    return(x)
  }
  if (from == "time" || (to == "time" && from != "datetime")) {
    kalo_stop(sprintf("A %s cannot become a %s: %s.", from, to,
                      if (from == "time") "a time of day has no date" else "it holds no time of day"), call)
  }
  v <- raw_of(x)
  if (from == "datetime") {
    p <- local_parts(v, attr(x, "tz", exact = TRUE))
    if (to == "time") return(as_index(`names<-`(p$time, names(x)), "time"))
    d <- `names<-`(p$date, names(x))
    return(convert_kind(as_index(d, "date"), "date", to, call = call))
  }
  if (to == "datetime") {
    d <- if (from == "date") v else kc(.convert[[from]][["date"]], v)
    tz <- if (is.null(tz)) "" else tz
    u <- local_to_utc(as.double(d) * 86400, tz, ambiguous, nonexistent)
    return(as_index(kc("validate_t", `names<-`(u, names(x))), "datetime", tz))
  }
  r <- .convert[[from]][to]
  if (is.na(r)) {
    v <- kc(.convert[[from]][["date"]], v)
    r <- .convert[["date"]][[to]]
  }
  as_index(kc(r, v), to)
}

#' @rdname kalo
#' @export
kalo.Date <- function(x, kind = NULL, ..., tz = NULL) {
  d <- unclass(x)
  attributes(d) <- NULL
  d <- floor(d)
  d[!(abs(d) <= 3e6)] <- NA
  d <- kc("validate_d", as.integer(d))
  names(d) <- names(x)
  kalo(as_index(d, "date"), if (is.null(kind)) "date" else kind, tz = tz)
}

#' @rdname kalo
#' @export
kalo.POSIXct <- function(x, kind = NULL, ..., tz = NULL) {
  z <- if (is.null(tz)) attr(x, "tzone", exact = TRUE)[1L] else tz
  if (is.null(z) || is.na(z)) z <- ""
  z <- check_tz(z)
  # Seconds may be stored as integers (valid R, e.g. .POSIXct(0L)).
  v <- as.double(unclass(x))
  names(v) <- names(x)
  res <- as_index(kc("validate_t", v), "datetime", z)
  if (is.null(kind)) res else kalo(res, kind)
}

#' @rdname kalo
#' @export
kalo.POSIXlt <- function(x, kind = NULL, ..., tz = NULL) {
  kalo(as.POSIXct(x), kind, tz = tz)
}

#' @rdname kalo
#' @export
kalo.logical <- function(x, kind = NULL, ..., tz = "") {
  if (!all(is.na(x))) {
    kalo_stop(sprintf("`x` must be texts, numbers or dates; a logical vector converts only when all NA, and this one has %d TRUE/FALSE values.",
                      sum(!is.na(x))))
  }
  kind <- match_kind(kind)
  if (is.null(kind)) kind <- "date"
  v <- if (.kind_double[[kind]]) rep(NA_real_, length(x)) else rep(NA_integer_, length(x))
  names(v) <- names(x)
  as_index(v, kind, if (kind == "datetime") check_tz(tz))
}

#' @rdname kalo
#' @export
kalo.numeric <- function(x, kind = NULL, ..., tz = "") {
  kind <- match_kind(kind)
  if (inherits(x, "difftime")) kalo_stop("`x` is a difftime; use `tdiff()` for time differences.")
  if (is.null(kind)) {
    r <- kc("autoparse_num", as_int(x, "x"))
    if (is.null(r)) {
      kalo_stop(paste0("Cannot tell the kind of these numbers: they are not all calendar numbers of one kind ",
                       "(2024, 20243, 202407, 20240715) with years 1800 to 2199.\n",
                       "Give `kind` (\"year\", \"quarter\", \"month\", \"week\", \"date\", \"datetime\" or \"time\")."))
    }
    k <- names(.kind_letter)[match(r[[2L]], .kind_letter)]
    return(as_index(`names<-`(r[[1L]], names(x)), k))
  }
  if (kind == "datetime") return(as_index(kc("validate_t", as_double(x)), "datetime", check_tz(tz)))
  if (kind == "time") return(as_index(kc("validate_h", as_double(x)), "time"))
  v <- as_int(x, "x")
  r <- switch(kind, year = "validate_y", quarter = "num2q", month = "num2m", week = "num2w", date = "num2d")
  out <- kc(r, v)
  names(out) <- names(x)
  as_index(out, kind)
}

#' @rdname kalo
#' @export
kalo.factor <- function(x, kind = NULL, ...) {
  # A factor reads exactly as its texts: detection looks at the elements in
  # their order, and messages give element positions, not level numbers.
  kalo(`names<-`(as.character(x), names(x)), kind, ...)
}

#' @rdname kalo
#' @export
kalo.character <- function(x, kind = NULL, ..., format = NULL, orders = NULL, tz = "", locale = NULL,
                           cutoff = 69L, ignore_case = TRUE, ambiguous = c("earliest", "latest", "NA"),
                           nonexistent = c("shift", "NA")) {
  kind <- match_kind(kind)
  if (!is.null(format) && !is.null(orders)) kalo_stop("Give `format` or `orders`, not both.")
  if (!is.null(format) && (!is.character(format) || !length(format) || anyNA(format)))
    kalo_stop(sprintf("`format` must be a character vector of format strings such as \"%%Y-%%m-%%d\", not %s.",
                      describe(format)))
  if (!is.null(orders) && (!is.character(orders) || !length(orders) || anyNA(orders)))
    kalo_stop(sprintf("`orders` must be a character vector of field orders such as \"ymd\", not %s.",
                      describe(orders)))
  check_utf8(format, "format")
  check_utf8(orders, "orders")
  tz <- check_tz(tz)
  cutoff <- check_count(cutoff, "cutoff", min = 0L)
  ignore_case <- check_flag(ignore_case, "ignore_case")
  rd <- list(loc = locale_names(locale), tz = tz, cutoff = cutoff, ignore_case = ignore_case,
             ambiguous = match_choice(ambiguous), nonexistent = match_choice(nonexistent))
  if (!is.null(format)) {
    check_directives(format)
    res <- read_texts(x, format, pattern_kind(format, FALSE), rd, orders = FALSE)
  } else if (!is.null(orders)) {
    ord <- normalize_orders(orders)
    res <- read_texts(x, ord, pattern_kind(ord, TRUE), rd, orders = TRUE)
  } else {
    res <- detect_texts(x, rd, if (is.null(kind)) "date" else kind)
  }
  if (is.null(kind)) res else convert_kind(res, kind_of(res), kind, if (kind == "datetime") tz,
                                           rd$ambiguous, rd$nonexistent)
}

# ---- reading texts -----------------------------------------------------------

# Zone names read by %Z and the order letter z, all UTC.
.utc_names <- c("UTC", "GMT")

# Orders as R users write them: separators dropped, "Y" for "y", "b"/"B" for
# month names, "a"/"A" for weekday names, "OS" for "S", "Z" for "z", and a
# time part in lower case ("ymd_hms").
normalize_orders <- function(orders, call = sys.call(sys.parent())) {
  # A lower-case "h" starts the time part, written in lower case elsewhere
  # ("ymd_hms", "dmy_hm"): its "m" is the minute.
  tp <- regexpr("h", orders, fixed = TRUE)
  lower <- tp > 0L
  orders[lower] <- paste0(substr(orders[lower], 1L, tp[lower] - 1L),
                          chartr("hms", "HMS", substring(orders[lower], tp[lower])))
  o <- gsub("[[:space:]_./:,-]", "", orders)
  o <- gsub("OS", "S", o, fixed = TRUE)
  o <- chartr("YbBaAZT", "ymmuuz ", o)
  o <- gsub(" ", "", o, fixed = TRUE)
  bad <- !nzchar(o) | grepl("[^yqmwdjuHIMSpz]", o)
  if (any(bad)) {
    kalo_stop(sprintf(paste0("`orders` must be field orders made of the letters y q m w d j u H I M S p z ",
                             "(also Y, b, B, a, A, OS, Z and separators); %s is not one."),
                      show_value(orders[which(bad)[1L]])), call)
  }
  o
}

# The kind a format string or an order gives: its date fields decide the
# index kind, its time fields make it a time of day or a date-time.
pattern_kind <- function(p, orders, call = sys.call(sys.parent())) {
  if (orders) {
    has <- function(set) grepl(sprintf("[%s]", set), p)
  } else {
    d <- gsub("%%", "", p, fixed = TRUE)
    d <- gsub("%O.", "%S", d)
    for (cd in names(.composite_directives)) d <- gsub(paste0("%", cd), .composite_directives[[cd]], d, fixed = TRUE)
    has <- function(set) grepl(sprintf("%%[%s]", set), d)
  }
  yearish <- if (orders) has("y") else has("YyGgC")
  month <- if (orders) has("m") else has("mbB")
  day <- if (orders) has("d") else has("de")
  yday <- has("j")
  week <- if (orders) has("w") else has("V")
  # Weeks of the year (%U, %W) make a date only with a weekday.
  weekuw <- if (orders) FALSE else has("UW")
  wday <- if (orders) has("u") else has("uaAw")
  quarter <- has("q")
  time <- if (orders) has("HIMS") else has("HIklMS")
  epoch <- if (orders) FALSE else has("s")
  k <- ifelse(month & day | yday | (week | weekuw) & wday, "date",
              ifelse(weekuw, NA, ifelse(week, "week", ifelse(month, "month", ifelse(quarter, "quarter",
                                                                  ifelse(yearish, "year", NA))))))
  k <- ifelse(time, ifelse(is.na(k), "time", ifelse(k == "date", "datetime", "bad")), k)
  k[epoch] <- "datetime"
  if (anyNA(k) || any(k == "bad") || length(unique(k)) > 1L) {
    what <- if (orders) "orders" else "format"
    if (anyNA(k) || any(k == "bad")) {
      kalo_stop(sprintf("`%s` %s reads no date or time that makes an index (a time needs a full date to make a date-time; a week of the year, %%U or %%W, needs a weekday).",
                        what, show_value(p[which(is.na(k) | k == "bad")[1L]])), call)
    }
    kalo_stop(sprintf("`%s` must all give one kind; %s gives a %s and %s a %s.", what, show_value(p[1L]), k[1L],
                      show_value(p[k != k[1L]][1L]), k[k != k[1L]][1L]), call)
  }
  k[1L]
}

type_letter <- function(kind) switch(kind, datetime = "t", time = "h", "d")

# One native call: strpkalo or parse, trial (tolerant 0) or conversion.
read_call <- function(x, pats, kind, rd, orders, trial) {
  kc(if (orders) "parse_ext" else "strpkalo_ext", x, pats, type_letter(kind), if (trial) 0L else 1L, rd$loc,
     .utc_names, rd$cutoff)
}

# Builds the index from a parser's result list; with `check`, the texts read,
# warns of the elements that became NA (checked on the bare vector, before
# the class makes is.na() a method call).
assemble <- function(r, kind, rd, nm, check = NULL) {
  out <- assemble_raw(r, kind, rd)
  if (!is.null(check)) warn_na(out, check)
  names(out) <- nm
  as_index(out, kind, if (kind == "datetime") rd$tz)
}

assemble_raw <- function(r, kind, rd) {
  switch(kind,
    time = r[[2L]],
    datetime = {
      l <- r[[1L]] * 86400 + r[[2L]]
      code <- r[[3L]]
      if (!anyNA(code)) {
        u <- l - code
        # Zone names (codes from 100000 on) are all UTC.
        named <- which(code >= 100000L)
        if (length(named)) u[named] <- l[named]
      } else if (is.na(kc("range", code, TRUE)[1L])) {
        # Every code NA (one pass, nothing allocated): all wall-clock times.
        u <- local_to_utc(l, rd$tz, rd$ambiguous, rd$nonexistent)
      } else {
        off <- code
        off[!is.na(code) & code >= 100000L] <- 0L
        u <- l - off
        local <- which(is.na(code) & !is.na(l))
        if (length(local)) u[local] <- local_to_utc(l[local], rd$tz, rd$ambiguous, rd$nonexistent)
      }
      kc("validate_t", u)
    },
    r[[1L]])
}

# Texts the parsers skip without failing: NA, empty, blank and "NA".
is_skipped <- function(x) is.na(x) | x == "NA" | grepl("^[[:space:]]*$", x)

# Conversion of texts by given format strings or orders, with a retry of the
# failures in canonical name case, and one warning for what stays unread.
read_texts <- function(x, pats, kind, rd, orders, shown = x) {
  nm <- names(x)
  r <- read_call(x, pats, kind, rd, orders, trial = FALSE)
  if (length(r) == 4L) {
    bad <- which(is.na(if (kind == "time") r[[2L]] else r[[1L]]) & !is_skipped(x))
    if (rd$ignore_case && length(bad)) {
      xb <- canonical_case(x[bad], rd$loc)
      r2 <- read_call(xb, pats, kind, rd, orders, trial = FALSE)
      for (j in 1:3) if (!is.null(r[[j]])) r[[j]][bad] <- r2[[j]]
    }
    r <- r[1:3]
  }
  assemble(r, kind, rd, nm, check = shown)
}

# The one warning of a conversion: every element that is NA though its text
# is not blank or NA, whether it could not be read or its value lies beyond
# the kind's limits (or, in a zone, was asked to be NA).
warn_na <- function(out, x) {
  if (!anyNA(out)) return(invisible())
  bad <- which(is.na(out))
  if (!length(bad)) return(invisible())
  bad <- bad[!is_skipped(x[bad])]
  if (length(bad)) warn_unread(x, bad[1L], length(bad))
}

# `first` is the position of the first of the n texts.
warn_unread <- function(x, first, n) {
  warning(sprintf("%.0f %s could not be read and %s NA; the first is element %.0f: %s.",
                  n, if (n == 1) "text" else "texts", if (n == 1) "is" else "are", first,
                  show_value(as.character(x[first]))), call. = FALSE)
}

# Month, weekday and AM/PM names of the locale written as the locale writes
# them, wherever they stand in the texts in another case. A loop over the 40
# names, not over the texts; longer names first, so "June" is not read as
# "Jun" followed by "e".
canonical_case <- function(x, loc) {
  nms <- unique(loc[nzchar(loc)])
  nms <- nms[order(-nchar(nms))]
  for (n in nms) {
    x <- gsub(sprintf("(?<![[:alpha:]])\\Q%s\\E(?![[:alpha:]])", n), n, x, ignore.case = TRUE, perl = TRUE)
  }
  x
}

# Field orders skip whatever stands between the fields, letters included, so
# "mdy" alone would read "1 aug 2024" as 2024-01-20. Each order candidate of
# the detection therefore also needs every text to have its shape.
.shape <- local({
  num <- "\\d{1,2}[-/. ]\\d{1,2}[-/. ](?:\\d{4}|\\d{2})"
  # A name: letters of any script (bytes beyond ASCII count as letters).
  name <- "(?:[[:alpha:]]|[^\\x01-\\x7f])+"
  name_md <- paste0(name, "\\.?\\s*\\d{1,2}(?:st|nd|rd|th)?,?\\s*\\d{4}")
  name_dm <- paste0("\\d{1,2}(?:st|nd|rd|th)?\\.?[\\s-]*", name, "\\.?,?[\\s-]*(?:\\d{4}|\\d{2})")
  iso <- "\\d{4}(?:[-/. ]\\d{1,2}[-/. ]\\d{1,2}|\\d{4})"
  time <- "[T ]\\s*\\d{1,2}(?::?\\d{2}(?::?\\d{2}(?:\\.\\d*)?)?)?\\s*(?:[ap]\\.?m\\.?)?\\s*(?:Z|[-+]\\d{2}(?::?\\d{2}(?::?\\d{2})?)?|UTC|GMT)?"
  whole <- function(...) sprintf("(?i)^\\s*(?:%s)\\s*$", paste(c(...), collapse = "|"))
  list(
    month = whole(paste0(name, "\\.?[ ,-]*\\d{4}"), "\\d{4}[-/. ]\\d{1,2}", "\\d{1,2}[-/.]\\d{4}",
                  paste0("\\d{4}[-/. ]", name, "\\.?")),
    ymd = whole(iso),
    mdy = whole(num, name_md),
    dmy = whole(num, name_dm),
    ymd_t = whole(paste0(iso, time)),
    mdy_t = whole(paste0(c(num, name_md), time)),
    dmy_t = whole(paste0(c(num, name_dm), time)),
    # The same without the all-numeric form, for a vector whose numeric
    # dates are read the other way round.
    mdy_name = whole(name_md),
    dmy_name = whole(name_dm),
    mdy_t_name = whole(paste0(name_md, time)),
    dmy_t_name = whole(paste0(name_dm, time)),
    # A numeric date whose first field is over 12 and second is not: proof
    # that the numeric dates of the vector are day first.
    day_first = "^\\s*(?:1[3-9]|2\\d|3[01])[-/. ](?:0?[1-9]|1[0-2])[-/. ]\\d",
    time12 = whole("\\d{1,2}(?::\\d{2}(?::\\d{2}(?:\\.\\d*)?)?)?\\s*[ap]\\.?m\\.?")
  )
})

# Candidate forms for detection, in the order tried: the default form of
# each kind, then common forms. Each is a kind, format strings (or field
# orders where `orders` is TRUE: they read one-digit days and any
# separators) and whether they are orders.
.detect_forms <- list(
  # No text matches a form both with and without "%z", so the order within
  # a pair only sets the cost: texts without an offset, the most common in
  # data files, match at the first attempt.
  list("datetime", c("%Y-%m-%d %H:%M:%OS", "%Y-%m-%d %H:%M:%OS%z", "%Y-%m-%d %H:%M", "%Y-%m-%d %H:%M%z",
                     "%Y-%m-%dT%H:%M:%OS", "%Y-%m-%dT%H:%M:%OS%z", "%Y-%m-%dT%H:%M", "%Y-%m-%dT%H:%M%z",
                     "%Y-%m-%d %H:%M:%OS %Z", "%Y-%m-%d %H:%M %Z", "%Y-%m-%d %H:%M:%OS %z"), FALSE),
  list("date", "%Y-%m-%d", FALSE),
  list("week", "%G-W%V", FALSE),
  list("quarter", "%YQ%q", FALSE),
  list("month", "%Y-%m", FALSE),
  list("year", "%Y", FALSE),
  list("time", c("%H:%M:%OS", "%H:%M"), FALSE),
  list("quarter", c("%Y-Q%q", "%Y Q%q", "%Y q%q", "%Yq%q", "Q%q %Y", "Q%q/%Y", "%Y/Q%q", "%Y-%q"), FALSE),
  list("week", c("%GW%V", "%G-w%V", "%G W%V"), FALSE),
  list("date", c("%G-W%V-%u", "%GW%V%u", "%Y-%j"), FALSE),
  list("month", c("%Y/%m", "%Y.%m", "%m/%Y", "%Y%m"), FALSE),
  list("month", c("my", "ym"), TRUE, .shape$month),
  list("date", "ymd", TRUE, .shape$ymd),
  list("date", "mdy", TRUE, .shape$mdy, "mdy"),
  list("date", "dmy", TRUE, .shape$dmy, "dmy"),
  list("datetime", c("ymdHMSz", "ymdHMS", "ymdHMz", "ymdHM", "ymdIMSp", "ymdIMp"), TRUE, .shape$ymd_t),
  list("datetime", c("mdyHMS", "mdyHM", "mdyIMSp", "mdyIMp"), TRUE, .shape$mdy_t, "mdy"),
  list("datetime", c("dmyHMS", "dmyHM", "dmyIMSp", "dmyIMp"), TRUE, .shape$dmy_t, "dmy"),
  list("datetime", c("%a, %d %b %Y %H:%M:%OS %z", "%a, %d %b %Y %H:%M:%OS %Z", "%a %b %d %H:%M:%OS %Y"), FALSE),
  # "%B%e" reads a one-digit day after a space ("August 1"), "%B %d" two digits.
  list("date", c("%A, %B %d, %Y", "%A, %B%e, %Y", "%a, %b %d, %Y", "%a, %b%e, %Y", "%A, %d %B %Y", "%a, %d %b %Y",
                 "%a %b %d %Y", "%a %b%e %Y", "%A %d %B %Y"), FALSE),
  list("time", c("IMSp", "IMp", "Ip"), TRUE, .shape$time12)
)

# A letter of any script (bytes beyond ASCII count as letters).
.has_letter <- "[[:alpha:]]|[^\\x01-\\x7f]"

# Whether every text that is not blank or NA has a candidate's shape.
has_shape <- function(x, shape) {
  if (is.null(shape)) return(TRUE)
  off <- which(!grepl(shape, x, perl = TRUE))
  !length(off) || all(is_skipped(x[off]))
}

# Detection. First the whole vector: the first candidate form that reads
# every element decides (a trial call stops at the first element it cannot
# read, so a form that does not fit costs little). Failing that, element by
# element: the kind is that of the first readable text, and each text is
# read by the first candidate form of that kind that reads it.
detect_texts <- function(x, rd, empty_kind = "date") {
  for (cand in .detect_forms) {
    r <- read_call(x, cand[[2L]], cand[[1L]], rd, cand[[3L]], trial = TRUE)
    # Loose field orders also need every text to have the candidate's shape.
    if (!is.null(r) && has_shape(x, cand[4L][[1L]])) return(assemble(r, cand[[1L]], rd, names(x), check = x))
  }
  kind <- first_kind(x, rd)
  if (!is.character(kind)) {
    # Nothing readable (kind FALSE: nothing but blanks and NA).
    k <- if (isFALSE(kind)) empty_kind else "date"
    v <- rep(if (.kind_double[[k]]) NA_real_ else NA_integer_, length(x))
    names(v) <- names(x)
    out <- as_index(v, k, if (k == "datetime") rd$tz)
    if (is.null(kind)) warn_na(out, x)
    return(out)
  }
  forms <- Filter(function(cand) cand[[1L]] == kind, .detect_forms)
  key <- if (kind == "time") 2L else 1L
  # The kind's own form (never a shaped one) reads the bulk; the texts it
  # leaves are read once per distinct text, in the order they first appear,
  # by the other forms.
  parts <- read_call(x, forms[[1L]][[2L]], kind, rd, forms[[1L]][[3L]], trial = FALSE)[1:3]
  todo <- which(is.na(parts[[key]]))
  if (length(todo)) {
    xt <- x[todo]
    u <- unique(xt)
    # Element k of xt is the text u[m[k]], found only where needed.
    m <- NULL
    up <- lapply(parts, function(p) if (!is.null(p)) p[rep(NA_integer_, length(u))])
    got <- read_each(u, seq_along(u), kind_forms(forms[-1L], kind, u), kind, rd, up)
    if (rd$ignore_case && length(got$todo)) {
      # Names in another case than the locale writes them, where any are left.
      left <- got$todo[grepl(.has_letter, u[got$todo], perl = TRUE)]
      if (length(left)) {
        uc <- u
        uc[left] <- canonical_case(u[left], rd$loc)
        got <- read_each(uc, left, kind_forms(forms[-1L], kind, u), kind, rd, got$parts)
      }
    }
    if (length(got$todo) < length(u)) {
      m <- match(xt, u)
      for (j in 1:3) if (!is.null(parts[[j]])) parts[[j]][todo] <- got$parts[[j]][m]
    }
  }
  out <- assemble_raw(parts, kind, rd)
  # The warning counts, per distinct text left unread, its elements; then
  # the date-times that were read but are NA all the same (beyond the limits,
  # or not in the zone where NA was asked for).
  n_bad <- 0
  first_bad <- Inf
  if (length(todo)) {
    bad_u <- which(is.na(got$parts[[key]]) & !is_skipped(u))
    if (length(bad_u)) {
      # Commonly every distinct text left is unread: then every element is.
      if (length(bad_u) == length(u)) {
        n_bad <- length(todo)
      } else {
        if (is.null(m)) m <- match(xt, u)
        n_bad <- sum(tabulate(m, length(u))[bad_u])
      }
      first_bad <- todo[if (bad_u[1L] == 1L) 1L else match(u[bad_u[1L]], xt)]
    }
  }
  if (kind == "datetime" && anyNA(out)) {
    more <- which(is.na(out) & !is.na(parts[[1L]]))
    if (length(more)) {
      n_bad <- n_bad + length(more)
      first_bad <- min(first_bad, more[1L])
    }
  }
  if (n_bad > 0) warn_unread(x, first_bad, n_bad)
  names(out) <- names(x)
  as_index(out, kind, if (kind == "datetime") rd$tz)
}

# The kind of the first text that a candidate form reads (in its own case or
# in the locale's), looking at the first hundred texts that are not blank or
# NA; NULL when none of them is read, FALSE when every text is blank or NA.
first_kind <- function(x, rd) {
  head_x <- x[seq_len(min(length(x), 1000L))]
  keep <- head_x[!is_skipped(head_x)]
  if (!length(keep)) {
    keep <- x[!is_skipped(x)]
    if (!length(keep)) return(FALSE)
  }
  for (t in unique(keep)[seq_len(min(length(unique(keep)), 100L))]) {
    ts <- t
    if (rd$ignore_case && grepl(.has_letter, t, perl = TRUE)) ts <- unique(c(t, canonical_case(t, rd$loc)))
    for (cand in .detect_forms) for (tt in ts) {
      if (has_shape(tt, cand[4L][[1L]]) &&
          !is.null(read_call(tt, cand[[2L]], cand[[1L]], rd, cand[[3L]], trial = TRUE))) return(cand[[1L]])
    }
  }
  NULL
}

# The candidate forms, with one decision for the whole vector where numeric
# dates could be read month first or day first ("01/02/2024"): month first,
# unless a text whose first field is over 12 proves day first. (The texts the
# kind's own form reads never have a numeric day or month first.)
kind_forms <- function(forms, kind, u) {
  day_first <- any(grepl(.shape$day_first, u, perl = TRUE))
  drop <- if (day_first) "mdy" else "dmy"
  lapply(forms, function(cand) {
    if (identical(cand[5L][[1L]], drop)) {
      # The numeric form is read the other way: only the forms with names stay.
      cand[[4L]] <- .shape[[paste0(drop, if (kind == "datetime") "_t", "_name")]]
    }
    cand
  })
}

# Reads the texts u[todo] by the forms in turn, each form taking the texts
# that no earlier form read, into the parser result list `parts`.
read_each <- function(u, todo, forms, kind, rd, parts) {
  key <- if (kind == "time") 2L else 1L
  for (cand in forms) {
    if (!length(todo)) break
    shape <- cand[4L][[1L]]
    sel <- if (is.null(shape)) todo else todo[grepl(shape, u[todo], perl = TRUE)]
    if (!length(sel)) next
    r <- read_call(if (length(sel) == length(u)) u else u[sel], cand[[2L]], kind, rd, cand[[3L]], trial = FALSE)
    ok <- !is.na(r[[key]])
    if (!any(ok)) next
    s <- sel[ok]
    for (j in 1:3) if (!is.null(parts[[j]])) parts[[j]][s] <- r[[j]][ok]
    todo <- todo[is.na(parts[[key]][todo])]
  }
  list(parts = parts, todo = todo)
}
