# The converter: texts, calendar numbers, base R date classes and other kalo
# kinds to a time index.

#' kalo: time indices, and the converter to them
#'
#' `kalo()` turns texts, calendar numbers, `Date`, `POSIXct` and `POSIXlt`
#' values and other kalo vectors into a time index of one kind: year,
#' quarter, month, ISO week, date, date-time or time of day. This page is
#' also the map of the package; [kalo_guide] walks through the first hour.
#'
#' @section Base R generics:
#' These base generics work on kalo vectors with the meaning base R gives
#' them for `Date` and `POSIXt`:
#' \itemize{
#' \item `trunc(x, units)`: the start of the unit holding x ([floor_to()]);
#'   `round(x, units)` (or `round(x, units = )`): the nearer of
#'   [floor_to()] and [ceiling_to()], halves rounded up. `units` is "secs",
#'   "mins", "hours", "days", "months", "years" or any unit of
#'   [floor_to()] ("quarter", "2 weeks"); a unit finer than x's kind (hours
#'   of a date) leaves x as it is, as for a `Date`. Without `units`,
#'   date-times and times of day go to whole seconds.
#' \item `weekdays(x, abbreviate = FALSE)`, `months(x, abbreviate = FALSE)`,
#'   `quarters(x)`: names in the session's language (its `LC_TIME`) and
#'   "Q1" to "Q4", for the kinds that carry the field.
#' \item `julian(x, origin)` of dates and date-times: the days (or `units`)
#'   since `origin`, as base R's difftime with attribute `origin`.
#' \item `cut(x, breaks)`: a factor of the blocks holding x. `breaks` is a
#'   unit text ("month", "2 weeks", "quarter") or a tdiff, with levels the block starts
#'   from the first to the last block holding x, empty blocks kept (blocks
#'   of several units follow the grid of [floor_to()], so "2 weeks" counts
#'   from ISO week 1 where `cut.Date` counts from the first date); or a
#'   kalo vector of cut points of x's kind, each interval holding its start
#'   and not its end, values outside NA. Further arguments go to
#'   [floor_to()]; `start.on.monday = FALSE` starts weeks on Sunday.
#' \item `summary(x)`: minimum, quartiles, median, mean and maximum as base R
#'   computes them for dates, date-times and times of day (quantiles of
#'   type 7 shown in the kind, so dates are the day a quartile falls in);
#'   for years, quarters, months and weeks the quartiles are values of x and
#'   there is no mean.
#' \item `mean()`, `median()`, `range()`, `min()`, `max()`, `diff()`,
#'   `rev()`, `sort()`, `order()`, `unique()`, `rep()`, `c()`, `seq()`,
#'   `cut()`, `split()`, `head()`, `tail()`, `as.Date()`, `as.POSIXct()`,
#'   `as.POSIXlt()`, `as.character()`, `format()`, `as.data.frame()`, `str()`.
#' \item Time differences: `as.numeric(x, units = "hours")` gives the
#'   count in "secs", "mins", "hours", "days", "weeks" (for differences in
#'   seconds, days or weeks) or "months", "quarters", "years" (for months,
#'   quarters and years); `units(x)` gives the unit. `tdiff(<difftime>)`
#'   converts a base difftime; `as.difftime(as.numeric(x, units = "hours"),
#'   units = "hours")` converts back (`as.difftime(x)` itself refuses a
#'   time difference, which `is.numeric()` calls no plain number, as it
#'   does a difftime). `is.numeric()` is `FALSE` for every kind and for
#'   intervals too, as for `Date` and `POSIXct`; `as.numeric()` gives the
#'   raw values.
#' \item The `Math` group (`abs()`, `sqrt()`, `floor()`, `cumsum()`, ...) is
#'   an error that says what to use instead.
#' }
#'
#' @section Base Date, POSIXct and difftime in operators:
#' In `x - d`, `x + dt` and comparisons, a `Date` is read as a kalo date, a
#' `POSIXct` as a kalo date-time and a `difftime` as a time difference
#' (whole days and weeks as such, other units as seconds); kinds that do
#' not fit are an error. This holds with the kalo value on either side on R
#' 4.3 and later. Before R 4.3, R itself does the arithmetic of a kalo and
#' a Date, POSIXct or difftime (with the warning "Incompatible methods"),
#' before kalo is asked: convert the other side first, `x - kalo(d)`,
#' `x + tdiff(dt)`, `x < kalo(d)`. The malformed objects R builds there are
#' refused by every kalo function with a message that says so, but for one:
#' R's difference of a kalo date-time and a `POSIXct` or `Date` keeps the
#' date-time's class and zone and looks like a date-time (of the difference
#' in seconds since 1970); only R's warning shows it.
#'
#' @section Classes:
#' A kalo vector has class `c("kalo_<kind>", "kalo")`, and dates and
#' date-times also carry the base class of what they are: a date is
#' `c("kalo_date", "kalo", "Date")` on integer days since 1970-01-01, a
#' date-time `c("kalo_datetime", "kalo", "POSIXct", "POSIXt")` on double UTC
#' seconds with its zone in attribute `tzone`, as a `POSIXct` has it. So
#' code that knows `Date` and `POSIXct` (databases through DBI, file writers
#' such as `data.table::fwrite()`, lubridate and clock, Arrow converters)
#' treats them as dates and date-times, `inherits(x, "Date")` is TRUE and
#' `is.numeric(x)` FALSE. kalo's own methods come first in dispatch; of the
#' methods base R has for `Date`, `POSIXct` and `POSIXt`, those kalo does
#' not define (`is.numeric()`, `weighted.mean()`, `quantile()`,
#' `all.equal()`, `pretty()`) give base R's answer, a plain `Date` or
#' `POSIXct` where they return a date. Every function that takes a kalo
#' date or date-time also takes a base `Date`, `POSIXct` or `POSIXlt`,
#' converted once as `kalo()` does.
#'
#' @section Writing files:
#' `write.csv()` writes the texts of kalo columns. `data.table::fwrite()`
#' writes dates and date-times as ISO 8601 texts (date-times in UTC, as it
#' writes any POSIXct) and the other kinds as their stored numbers: format
#' those first, e.g.
#' `df[] <- lapply(df, function(v) if (inherits(v, "kalo")) format(v) else v)`,
#' and read them back with `kalo()`.
#'
#' @section Errors:
#' kalo's errors are conditions of class `kalo_error` (and `simpleError`),
#' with a class for their family: `kalo_error_argument` (a wrong argument),
#' `kalo_error_kind` (a kalo vector of a kind the function does not take),
#' `kalo_error_invalid` (a malformed kalo object), `kalo_error_length`
#' (lengths that do not recycle: arguments have length 1 or one common
#' length), `kalo_error_unit` (a unit or step that cannot be read or has the
#' wrong sign), `kalo_error_unsorted`, `kalo_error_operator`,
#' `kalo_error_arrow` and `kalo_error_package` (a suggested package not
#' installed). Each names the call of the function you called, e.g.
#' `tryCatch(floor_to(d, "fortnight"), kalo_error_unit = function(e) ...)`.
#'
#' @section Columns of tibbles:
#' With vctrs and pillar installed, tibble columns show each kind's own
#' type: `<kyear>`, `<qtr>`, `<mth>`, `<isowk>`, `<kdate>`, `<kdttm>`,
#' `<ktime>`, `<tdiff>` and `<tint>`. Their values are shown whole, as
#' pillar shows Date and POSIXct columns: on a narrow screen a column moves
#' below the table rather than being cut.
#'
#' @section The package at a glance:
#' \itemize{
#' \item Converting: `kalo()`; [new_kalo()] from raw index values.
#' \item Building from components: [from_ymd()], [from_yq()], [from_ym()],
#'   [from_yw()], [from_yj()], [from_hms()], [from_local()].
#' \item Fields: [year_of()], [quarter_of()], [month_of()], [week_of()],
#'   [isoyear_of()], [day_of()], [weekday_of()], [yday_of()], [hour_of()],
#'   [minute_of()], [second_of()], [date_of()], [time_of()], [weekyear_of()], [quarter_label()].
#' \item Week systems and fiscal quarters for grouping: [week_label()],
#'   `from_yw(system = "epi")`, [fiscal_quarter()]; rounding to the nearest
#'   block with week and fiscal starts: [nearest_to()].
#' \item Text: [format()][format.kalo], [kalo_locale()].
#' \item Zones: [zone_of()], [in_zone()], [rezone()].
#' \item Differences and arithmetic: [tdiff()], `x + n`, `x + tdiff(1, "month")`,
#'   `x - y`, [diff()], [seq()][seq.kalo].
#' \item Rounding: [floor_to()], [ceiling_to()].
#' \item Whole units between dates: [count_between()]; decimal years:
#'   [decimal_year()], [from_decimal()].
#' \item Calendar rules: [easter_of()], [nth_weekday_in()], [last_weekday_in()],
#'   [weekday_after()], [weekday_before()], [month_days()], [quarter_days()],
#'   [year_weeks()], [is_leap()].
#' \item Analysis: [resolution()], [step_of()], [is_regular()], [kalo_limits()],
#'   `range()`, `min()`, `max()`.
#' \item Sorted alignment: [ord_union()], [ord_intersect()], [ord_setdiff()],
#'   [ord_unique()], [ord_match()], [ord_merge()].
#' \item Series: as-of joins ([ord_match()] and [ord_merge()] with `roll`),
#'   [ord_gaps()], [ord_complete()], [ord_periods()], [ord_aggregate()],
#'   each also by key (`by =`) for many series in one vector;
#'   business days: [is_bizday()], [add_bizdays()], [bizdays_between()],
#'   [nth_bizday_in()].
#' \item Period summaries: [ord_summary()] (open, high, low, close and count
#'   in one pass), [ord_summary_at()] (periods ending at given times),
#'   [ord_first()], [ord_last()]; business-day conventions:
#'   [adjust_bizday()], [bizdays_count()], [read_holidays()].
#' \item Intervals: [tinterval()], [tint_start()], [tint_end()], [tint_match()],
#'   [`%in_tint%`], [tint_intersect()]; joins and algebra: [tint_join()],
#'   [tint_union()], [tint_setdiff()], [tint_pintersect()], [tint_overlaps()],
#'   [tint_shift()].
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
#' orders ("7/15/2024 1:05 PM"), 12-hour times ("1:05 PM"), and quarter,
#' month and week labels as other tools write them ("2013 Qtr 3",
#' "Quarter 3 2013", "2019 M01", "2013 W3", "Week 3 2013"). When one
#' form reads every non-missing element, it is the form. Otherwise the
#' column is read element by element: the kind is that of the first
#' readable text (however many unreadable texts come before it), and each
#' text is read by the first form of that kind that reads it, so a column of
#' mixed forms ("2024-07-15", "15.07.2024", "July 15, 2024") reads whole. A
#' column of dates and date-times is read as date-times, each date at its
#' midnight in `tz`, whichever comes first.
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
#' %OS %z %Z %%` and R's `%C %U %W %w %k %l %s %F %T %D %R %h %c %x %X %r`,
#' read by the input rules of R's [strptime()]: `%m %d %e %H %k %M %S %I %l`
#' take one or two digits ("8/1/2012" by "%m/%d/%Y"), `%j` one to three,
#' `%Y` one to four and `%y` one or two (below `cutoff` 20xx, else 19xx),
#' each after any spaces; a blank in the format matches any run of blanks,
#' none included; `%b`, `%B` and `%h` each take the short and the full month
#' name, `%a` and `%A` the short and the full weekday name; `%OS` reads
#' seconds with a fraction after "." or ",". Where kalo differs from
#' `strptime()`: text left after the format makes the element NA (strptime
#' ignores it); `%Z` reads zone abbreviations (below; strptime reads none);
#' `%z` also reads "+hh", "+hh:mm" and offsets with seconds; `%V` and `%G`
#' are read (strptime ignores `%V` on input); a field set that leaves the
#' value open is an error, where strptime takes the current year.
#'
#' `orders` gives field orders such as "ymd", "dmy HMS", "Ymd", "ymd_hms"
#' or "mdy", each naming the fields in the order they stand in the text:
#' `y` a year of four or two digits (a compact "100102" by "ymd" is
#' 2010-01-02), `Y` one of exactly four, `m` a month number or name (`b`,
#' `B`), `d` a day, `j` a day of the year, `q` a quarter, `w` an ISO week,
#' `u` a weekday number or name (`a`, `A`), `H` `I` `M` `S` hours, 12-hour
#' hours, minutes and seconds of one or two digits (seconds with a fraction
#' after "." or ","), `p` AM/PM, `z` an offset or zone abbreviation. Between
#' the fields any separators may stand, but no other words: "1 aug 2024" is
#' no "mdy" date and "02-Sep-2017" no "mdY" one, so `orders = c("mdY",
#' "dbY")` reads it by the second. The words that may stand before a field
#' are "T" before an hour, "Q", "Qtr" or "Quarter" before a quarter and "W",
#' "Wk" or "Week" before a week; an ordinal suffix may follow a number
#' ("July 1st, 2024"), and a "." an abbreviated name ("Sep. 5, 2024").
#' Month names that begin with a digit, as Japanese and Korean ones do
#' ("3月"), are read as names by the locale that has them; the Chinese,
#' Japanese and Korean words for year, month, day, hour, minute and second
#' separate fields as "-" and ":" do ("2019年3月5日" by "ymd").
#'
#' A format or orders must say a whole value; what is missing is an error
#' that names it, never a default: a month, day, day of the year or quarter
#' needs a year ("%m-%d", "%j" and orders "md" are errors), an ISO week
#' (`%V`, `w`) needs its ISO year (`%G`; `%Y` is the calendar year, which
#' differs around New Year), and `%G` does not go with a month or day. Times
#' take what is written, as `strptime()` does: a 12-hour hour without AM/PM
#' is a morning hour (12 is 0), and minutes and seconds without an hour are
#' those of hour 0 ("03:03" by "MS" is 00:03:03).
#'
#' Month, weekday and AM/PM names are read in any case ("july 15, 2024") by
#' default, in the script of the locale's names ("15 März 2024" with
#' German names). Blank and "NA" texts are NA without a warning; every other
#' text that becomes NA (it cannot be read, its value lies beyond the kind's
#' limits, or its local time is NA by `ambiguous` or `nonexistent`) is
#' counted in one warning that gives their number and the first of them.
#'
#' Date-times without an offset in the text are wall-clock times in `tz`
#' (see [rezone()] for the rule at daylight-saving changes); "+0200", "Z"
#' or a zone abbreviation in the text give the instant directly. Offsets may
#' carry seconds ("+054116", "+05:41:16"), as the default text writes local
#' mean time. A sign after a time's hours or minutes always starts an offset:
#' "05:33+10" is 05:33 at +10:00, never 05:33:10. A zone in brackets after
#' an offset (`"2024-07-15T13:05:00+02:00[Europe/Berlin]"`, as RFC 9557
#' writes it) is set aside, the offset giving the instant; without an offset
#' before it the text is not read (it would be a wall-clock time in a zone
#' other than `tz`).
#'
#' Zone abbreviations read are those that name one offset wherever they are
#' used, in hours east of UTC: UTC, GMT, UT and WET 0; WEST, CET and MET +1;
#' CEST, MEST, EET and SAST +2; EEST and MSK +3; PKT +5; WIB +7; HKT, SGT
#' and AWST +8; JST and KST +9; ACST +9.5; AEST +10; ACDT +10.5; AEDT +11;
#' NZST +12; NZDT +13; NDT -2.5; NST -3.5; EDT -4; EST -5; MDT -6; MST -7;
#' PDT -7; PST -8; AKDT -8; AKST -9; HST -10. Abbreviations that several
#' zones share (CST, IST, BST, AST, ADT) are read only when given with
#' `zones`, such as `zones = c(CST = -6)`, which also overrides the table.
#'
#' @section Numbers:
#' Calendar numbers as written in data files: 2024 (year), 20243 (quarter),
#' 202407 (month), 20240715 (date), and with `kind = "week"` 202429 (ISO
#' year and week). Without `kind` the kind is detected when every element is
#' one such number with its year in 1800 to 2199 (else the error names the
#' first number that does not fit). With `kind = "datetime"` numbers are
#' seconds since 1970-01-01 UTC, with `kind = "time"` seconds since
#' midnight. Numbers that become NA are counted in one warning, as texts
#' are. With `format` or `orders`, whole numbers are read as the texts of
#' their digits: `kalo(20100201, orders = "ydm")` is 2010-01-02.
#'
#' @section Arguments:
#' An argument that the method for `x` does not take is an error naming the
#' nearest one it takes (`order =` for `orders =`, `timezone =` for `tz =`),
#' never silently ignored.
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
#' @param zones Zone abbreviations to read in texts, with their offsets in
#'   hours east of UTC, such as `c(CST = -6)`; they come before the table
#'   above.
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
  check_dots("a kalo vector", c("kind", "tz", "ambiguous", "nonexistent"), ...)
  to <- match_kind(kind)
  # A malformed x is an error of the generic's call, kalo(x, ...).
  from <- kind_of(x, sys.call(-1L))
  if (is.null(to)) to <- from
  if (!is.null(tz)) tz <- check_tz(tz)
  ambiguous <- match_choice(ambiguous)
  nonexistent <- match_choice(nonexistent)
  convert_kind(x, from, to, tz, ambiguous, nonexistent)
}

convert_kind <- function(x, from, to, tz = NULL, ambiguous = "earliest", nonexistent = "shift",
                         call = sys.call(sys.parent())) {
  if (from == to) {
    if (from == "datetime" && !is.null(tz)) zone_attr(x) <- tz
    return(x)
  }
  if (from == "time" || (to == "time" && from != "datetime")) {
    kalo_stop(sprintf("A %s cannot become a %s: %s.", from, to,
                      if (from == "time") "a time of day has no date" else "it holds no time of day"), call)
  }
  v <- raw_of(x)
  if (from == "datetime") {
    p <- local_parts(v, zone_attr(x))
    if (to == "time") return(as_index(`names<-`(p$time, names(x)), "time"))
    d <- `names<-`(p$date, names(x))
    return(convert_kind(as_index(d, "date"), "date", to, call = call))
  }
  if (to == "datetime") {
    d <- if (from == "date") v else kc(.kind_facts$convert[[from]][["date"]], v)
    tz <- if (is.null(tz)) "" else tz
    u <- local_to_utc(as.double(d) * 86400, tz, ambiguous, nonexistent)
    return(kc_index("datetime", "validate_t", `names<-`(u, names(x)), tz = tz))
  }
  r <- .kind_facts$convert[[from]][to]
  if (is.na(r)) {
    v <- kc(.kind_facts$convert[[from]][["date"]], v)
    r <- .kind_facts$convert[["date"]][[to]]
  }
  as_index(kc(r, v), to)
}

#' @rdname kalo
#' @export
kalo.Date <- function(x, kind = NULL, ..., tz = NULL) {
  check_dots("a Date", c("kind", "tz"), ...)
  d <- unclass(x)
  attributes(d) <- NULL
  d <- floor(d)
  d[!(abs(d) <= 3e6)] <- NA
  d <- .Call(C_validate_d, as.integer(d))
  names(d) <- names(x)
  kalo(as_index(d, "date"), if (is.null(kind)) "date" else kind, tz = tz)
}

#' @rdname kalo
#' @export
kalo.POSIXct <- function(x, kind = NULL, ..., tz = NULL) {
  check_dots("a date-time", c("kind", "tz"), ...)
  z <- if (is.null(tz)) attr(x, "tzone", exact = TRUE)[1L] else tz
  if (is.null(z) || is.na(z)) z <- ""
  z <- check_tz(z)
  # Seconds may be stored as integers (valid R, e.g. .POSIXct(0L)).
  v <- as.double(unclass(x))
  names(v) <- names(x)
  res <- kc_index("datetime", "validate_t", v, tz = z)
  if (is.null(kind)) res else kalo(res, kind)
}

#' @rdname kalo
#' @export
kalo.POSIXlt <- function(x, kind = NULL, ..., tz = NULL) {
  check_dots("a date-time", c("kind", "tz"), ...)
  kalo(as.POSIXct(x), kind, tz = tz)
}

#' @rdname kalo
#' @export
kalo.logical <- function(x, kind = NULL, ..., tz = "", format = NULL, orders = NULL) {
  if (!all(is.na(x))) {
    kalo_stop(sprintf("`x` must be texts, numbers or dates; a logical vector converts only when all NA, and this one has %d TRUE/FALSE values.",
                      sum(!is.na(x))))
  }
  # All-NA texts in disguise: a format or orders say the kind they would give.
  if (!is.null(format) || !is.null(orders)) {
    return(kalo.character(`names<-`(as.character(x), names(x)), kind, ..., format = format, orders = orders,
                          tz = tz))
  }
  check_dots("a logical vector", c("kind", "tz", "format", "orders"), ...)
  kind <- match_kind(kind)
  if (is.null(kind)) kind <- "date"
  v <- if (.kind_facts$double[[kind]]) rep(NA_real_, length(x)) else rep(NA_integer_, length(x))
  names(v) <- names(x)
  as_index(v, kind, if (kind == "datetime") check_tz(tz))
}

#' @rdname kalo
#' @export
kalo.numeric <- function(x, kind = NULL, ..., tz = "", format = NULL, orders = NULL) {
  if (inherits(x, "difftime")) kalo_stop("`x` is a difftime; use `tdiff()` for time differences.")
  if (!is.null(format) || !is.null(orders)) {
    # Numbers written as digits ("20100201" by "ydm"), read as those texts.
    v <- as.double(x)
    ok <- is.na(v) | (is.finite(v) & v == trunc(v) & abs(v) < 1e15)
    if (!all(ok)) {
      i <- which(!ok)[1L]
      kalo_stop(sprintf("`x` must be whole numbers to be read by `%s`; element %.0f is %s.",
                        if (is.null(format)) "orders" else "format", i, format(v[i], digits = 15L)))
    }
    txt <- sprintf("%.0f", v)
    txt[is.na(v)] <- NA_character_
    names(txt) <- names(x)
    return(kalo.character(txt, kind, ..., format = format, orders = orders, tz = tz))
  }
  check_dots("numbers", c("kind", "tz", "format", "orders"), ...)
  kind <- match_kind(kind)
  if (is.null(kind)) {
    r <- .Call(C_autoparse_num, as_int(x, "x"))
    if (is.null(r)) kalo_stop(numbers_kind_message(x))
    k <- names(.kind_facts$code)[match(r[[2L]], .kind_facts$code)]
    return(as_index(`names<-`(r[[1L]], names(x)), k))
  }
  if (kind == "datetime") {
    out <- .Call(C_validate_t, as_double(x))
  } else if (kind == "time") {
    out <- .Call(C_validate_h, as_double(x))
  } else {
    v <- as_int(x, "x")
    out <- kc(.kind_facts$number_reader[[kind]], v)
  }
  # Numbers that become NA are counted in one warning, as texts are.
  if (anyNA(out)) {
    bad <- which(is.na(out) & !is.na(x))
    if (length(bad)) warn_unread(x, bad[1L], length(bad), "number")
  }
  names(out) <- names(x)
  as_index(out, kind, if (kind == "datetime") check_tz(tz))
}

# Why numbers give no one kind, naming the first element that does not fit
# the kind of the first number (its count of digits says which it would be).
numbers_kind_message <- function(x) {
  v <- as.double(x)
  lead <- paste0("Cannot tell the kind of these numbers: they are not all calendar numbers of one kind ",
                 "(2024, 20243, 202407, 20240715) with years 1800 to 2199")
  fix <- paste0("Give `kind` (\"year\", \"quarter\", \"month\", \"week\", \"date\", \"datetime\" or \"time\"), ",
                "and numbers that are not of that kind become NA with a warning.")
  i1 <- which(!is.na(v))[1L]
  k <- if (is.na(i1)) NA_character_ else
    .kinds[match(nchar(sprintf("%.0f", abs(v[i1]))), .kind_facts$number_digits)]
  shown <- function(i) format(v[i], scientific = FALSE, digits = 15L)
  if (is.na(k)) {
    return(sprintf("%s; element %.0f (%s) is none.\n%s", lead, i1, shown(i1), fix))
  }
  # The year is the first four of the number's digits.
  yr <- v %/% 10^(.kind_facts$number_digits[[k]] - 4L)
  # as_int() has checked that they are whole numbers of 32 bits.
  fits <- !is.na(kc(.kind_facts$number_reader[[k]], as.integer(v))) & yr >= 1800 & yr <= 2199
  j <- which(!is.na(v) & !fits)[1L]
  if (is.na(j)) return(sprintf("%s.\n%s", lead, fix))
  sprintf("%s; element %.0f (%s) is not a %s like element %.0f (%s).\n%s", lead, j, shown(j),
          if (k == "date") "date" else paste(k, "number"), i1, shown(i1), fix)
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
                           nonexistent = c("shift", "NA"), zones = NULL) {
  check_dots("texts", c("kind", "format", "orders", "tz", "locale", "cutoff", "ignore_case", "ambiguous",
                        "nonexistent", "zones"), ...)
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
             ambiguous = match_choice(ambiguous), nonexistent = match_choice(nonexistent),
             zones = zone_table(zones))
  if (!is.null(format)) {
    check_directives(format)
    rd$user <- TRUE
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

# Zone abbreviations read by %Z and the order letter z, with their offsets
# in hours east of UTC: those that name one offset wherever they are written.
# Abbreviations that several zones use are not in it (CST: North America,
# China or Cuba; IST: India, Ireland or Israel; BST, AST, ADT); the caller
# gives them with `zones =`.
.zone_abbrevs <- c(UTC = 0, GMT = 0, UT = 0, WET = 0, WEST = 1, CET = 1, CEST = 2, MET = 1, MEST = 2,
                   EET = 2, EEST = 3, MSK = 3, EST = -5, EDT = -4, MST = -7, MDT = -6, PST = -8, PDT = -7,
                   AKST = -9, AKDT = -8, HST = -10, NST = -3.5, NDT = -2.5, SAST = 2, PKT = 5, WIB = 7,
                   HKT = 8, SGT = 8, AWST = 8, JST = 9, KST = 9, ACST = 9.5, ACDT = 10.5, AEST = 10,
                   AEDT = 11, NZST = 12, NZDT = 13)

# The zone table of a call: the caller's abbreviations first (they win over
# the built-in ones), as names and offsets in seconds.
zone_table <- function(zones, call = sys.call(sys.parent())) {
  if (is.null(zones)) return(list(names = names(.zone_abbrevs), off = as.integer(.zone_abbrevs * 3600)))
  nm <- names(zones)
  if (!is.numeric(zones) || is.null(nm) || anyNA(zones) || any(abs(zones) > 15) ||
      !all(grepl("^[A-Z][A-Za-z]*$", nm)) || anyDuplicated(nm) || any(round(zones * 3600) != zones * 3600)) {
    kalo_stop(sprintf(paste0("`zones` must be offsets in hours east of UTC named by their abbreviations ",
                             "(letters, the first a capital), such as `c(CST = -6, IST = 5.5)`; got %s."),
                      describe(zones)), call)
  }
  z <- c(zones, .zone_abbrevs[setdiff(names(.zone_abbrevs), nm)])
  list(names = names(z), off = as.integer(round(z * 3600)))
}

# Orders as R users write them: separators dropped, "b"/"B" for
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
  o <- chartr("bBaAZT", "mmuuz ", o)
  o <- gsub(" ", "", o, fixed = TRUE)
  bad <- !nzchar(o) | grepl("[^yYqmwdjuHIMSpz]", o)
  if (any(bad)) {
    kalo_stop(sprintf(paste0("`orders` must be field orders made of the letters y Y q m w d j u H I M S p z ",
                             "(also b, B, a, A, OS, Z and separators); %s is not one."),
                      show_value(orders[which(bad)[1L]])), call)
  }
  o
}

# The kind a format string or an order gives, as the engine combines its
# fields; a field set that cannot give one value for every text is an error
# naming what is missing, the same for formats and orders: no text is read by
# a default that the caller did not write (a year of 0, or of today).
pattern_kind <- function(p, orders, call = sys.call(sys.parent())) {
  info <- .Call(C_pattern_kind, p, if (orders) 1L else 0L)
  what <- if (orders) "orders" else "format"
  gap <- info[[2L]]
  if (any(gap != 0L)) {
    i <- which(gap != 0L)[1L]
    w <- function(fmt, ord) if (orders) ord else fmt
    missing_for <- c(b = "month and day", j = "day of the year", d = "day", m = "month", q = "quarter",
                     U = "week of the year")
    msg <- switch(gap[i],
      "reads no date or time that makes an index.",
      "reads the ISO week year (%G) with calendar fields (a month, day or day of the year); write %Y for the calendar year.",
      sprintf("reads an ISO week (%s) without its ISO year (%s); %s", w("%V", "w"), w("%G", "y"),
              if (orders) "add the year." else
                "%Y is the calendar year, which differs from the ISO year around New Year: write %G."),
      sprintf("reads a %s without a year; add %s (no year is assumed).", missing_for[[info[[3L]][i]]],
              w("%Y or %y", "y")),
      "reads no date: a week of the year, %U or %W, needs a weekday.",
      sprintf("reads a time with a %s but no full date; a time needs a full date to make a date-time.",
              .kind_facts$word[[names(.kind_facts$code)[match(info[[3L]][i], .kind_facts$code)]]]),
      "has a field that cannot be read.")
    kalo_stop(sprintf("`%s` %s %s", what, show_value(p[i]), msg), call)
  }
  k <- names(.kind_facts$code)[match(info[[1L]], .kind_facts$code)]
  if (length(unique(k)) > 1L) {
    kalo_stop(sprintf("`%s` must all give one kind; %s gives a %s and %s a %s.", what, show_value(p[1L]), k[1L],
                      show_value(p[k != k[1L]][1L]), k[k != k[1L]][1L]), call)
  }
  k[1L]
}

type_letter <- function(kind) switch(kind, datetime = "t", time = "h", "d")

# One native call: strpkalo or parse, trial (tolerant 0) or conversion.
# Formats the caller gave (rd$user) are read by R's strptime input rules;
# detection's own forms keep to their exact widths.
read_call <- function(x, pats, kind, rd, orders, trial) {
  kc(if (orders) "parse_ext" else if (isTRUE(rd$user)) "strpkalo_user" else "strpkalo_ext", x, pats,
     type_letter(kind), if (trial) 0L else 1L, rd$loc, rd$zones$names, rd$cutoff)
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
      code <- r[[3L]]
      # Every code NA (one pass, nothing allocated): all wall-clock times,
      # read and validated in one routine.
      if (anyNA(code) && is.na(.Call(C_range, code, TRUE)[1L])) {
        return(local_dh_to_utc(r[[1L]], r[[2L]], rd$tz, rd$ambiguous, rd$nonexistent))
      }
      l <- r[[1L]] * 86400 + r[[2L]]
      # Zone names have the codes step * k, for the k-th of the table (the
      # engine's step is 100000); offsets are within 15 hours, under a step.
      step <- engine_fact("zone_name_step")
      if (!anyNA(code)) {
        u <- l - code
        named <- which(code >= step)
        if (length(named)) u[named] <- l[named] - rd$zones$off[code[named] %/% step]
      } else {
        off <- code
        named <- which(!is.na(code) & code >= step)
        off[named] <- rd$zones$off[code[named] %/% step]
        u <- l - off
        local <- which(is.na(code) & !is.na(l))
        if (length(local)) u[local] <- local_to_utc(l[local], rd$tz, rd$ambiguous, rd$nonexistent)
      }
      .Call(C_validate_t, u)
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

# `first` is the position of the first of the n texts (or numbers).
warn_unread <- function(x, first, n, what = "text") {
  shown <- if (is.numeric(x)) format(as.double(x[first]), scientific = FALSE, digits = 15L) else
    show_value(as.character(x[first]))
  warning(sprintf("%.0f %s could not be read and %s NA; the first is element %.0f: %s.",
                  n, if (n == 1) what else paste0(what, "s"), if (n == 1) "is" else "are", first,
                  shown), call. = FALSE)
}

# Arguments that no method reads are errors, never swallowed by `...`: a
# misspelt `order = "dmy"` would otherwise leave the texts read month first
# without a word. The message names the nearest argument the method takes.
.dots_hints <- c(order = "orders", formats = "format", fmt = "format", timezone = "tz", tzone = "tz",
                 zone = "tz", time_zone = "tz", type = "kind", locales = "locale", truncated = "orders")
check_dots <- function(what, valid, ...) {
  if (!...length()) return(invisible())
  call <- sys.call(-1L)
  nm <- names(substitute(list(...)))[-1L]
  if (is.null(nm)) nm <- rep("", ...length())
  if (!all(nzchar(nm))) {
    kalo_stop(sprintf("`kalo()` takes for %s only `x` and %s by name; it was given %d more unnamed %s.",
                      what, paste0("`", valid, "`", collapse = ", "), sum(!nzchar(nm)),
                      if (sum(!nzchar(nm)) == 1L) "argument" else "arguments"), call)
  }
  a <- nm[1L]
  near <- if (a %in% names(.dots_hints) && .dots_hints[[a]] %in% valid) .dots_hints[[a]] else {
    dist <- utils::adist(a, valid, ignore.case = TRUE)[1L, ]
    if (min(dist) <= max(1L, nchar(a) %/% 3L)) valid[which.min(dist)] else NA_character_
  }
  hint <- if (!is.na(near)) sprintf("Did you mean `%s`?", near) else
    if (a %in% c("fiscal_start", "week_start")) sprintf("`%s` belongs to the fields and rounding (e.g. `quarter_of(x, %s = )`), not to conversion.", a, a) else
      sprintf("It takes %s.", paste0("`", valid, "`", collapse = ", "))
  kalo_stop(sprintf("`kalo()` has no argument `%s` for %s.\n%s", a, what, hint), call)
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
  # A name: letters of any script (bytes beyond ASCII count as letters), or
  # a number followed by them, as Japanese and Korean month names are (a "3"
  # and the sign for month).
  name <- "(?:\\d{1,2}[^\\x01-\\x7f]+|(?:[[:alpha:]]|[^\\x01-\\x7f])+)"
  name_md <- paste0(name, "\\.?\\s*\\d{1,2}(?:st|nd|rd|th)?,?\\s*\\d{4}")
  name_dm <- paste0("\\d{1,2}(?:st|nd|rd|th)?\\.?[\\s-]*", name, "\\.?,?[\\s-]*(?:\\d{4}|\\d{2})")
  iso <- "\\d{4}(?:[-/. ]\\d{1,2}[-/. ]\\d{1,2}|\\d{4})"
  time <- "[T ]\\s*\\d{1,2}(?::?\\d{2}(?::?\\d{2}(?:\\.\\d*)?)?)?\\s*(?:[ap]\\.?m\\.?)?\\s*(?:Z|[-+]\\d{2}(?::?\\d{2}(?::?\\d{2})?)?|[A-Z][A-Za-z]{1,4})?"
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
    time12 = whole("\\d{1,2}(?::\\d{2}(?::\\d{2}(?:\\.\\d*)?)?)?\\s*[ap]\\.?m\\.?"),
    # Quarter and week labels as other tools write them ("2013 Qtr 3",
    # "Quarter 3 2013", "2013 W3", "Week 3 2013").
    quarter = whole("\\d{4}[\\s,/-]*(?:q|qtr|quarter)\\.?\\s*[1-4]", "(?:q|qtr|quarter)\\.?\\s*[1-4][\\s,/-]+\\d{4}"),
    week = whole("\\d{4}[\\s,/-]*(?:w|wk|week)\\.?\\s*\\d{1,2}", "(?:w|wk|week)\\.?\\s*\\d{1,2}[\\s,/-]+\\d{4}")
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
  list("month", c("%Y/%m", "%Y.%m", "%m/%Y", "%Y%m", "%Y M%m", "%YM%m", "%Y-M%m"), FALSE),
  list("quarter", c("yq", "qy"), TRUE, .shape$quarter),
  list("week", c("yw", "wy"), TRUE, .shape$week),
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
detect_texts <- function(x, rd, empty_kind = "date", kind = NULL) {
  if (is.null(kind)) {
    for (cand in .detect_forms) {
      r <- read_call(x, cand[[2L]], cand[[1L]], rd, cand[[3L]], trial = TRUE)
      # Loose field orders also need every text to have the candidate's shape.
      if (!is.null(r) && has_shape(x, cand[4L][[1L]])) return(assemble(r, cand[[1L]], rd, names(x), check = x))
    }
    kind <- first_kind(x, rd)
  }
  if (!is.character(kind)) {
    # Nothing readable (kind FALSE: nothing but blanks and NA).
    k <- if (isFALSE(kind)) empty_kind else "date"
    v <- rep(if (.kind_facts$double[[k]]) NA_real_ else NA_integer_, length(x))
    names(v) <- names(x)
    out <- as_index(v, k, if (k == "datetime") rd$tz)
    if (is.null(kind)) warn_na(out, x)
    return(out)
  }
  forms <- Filter(function(cand) cand[[1L]] == kind, .detect_forms)
  # A column of dates and date-times is one of date-times: its dates are
  # their midnights (read by the date forms in date-time mode).
  if (kind == "datetime") forms <- c(forms, Filter(function(cand) cand[[1L]] == "date", .detect_forms))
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
    if (length(bad_u) && kind == "date" && reads_datetime(u[bad_u], rd)) {
      return(detect_texts(x, rd, empty_kind, kind = "datetime"))
    }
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
# in the locale's); NULL when none is read, FALSE when every text is blank or
# NA. Blanks and NA are dropped and repeats kept once; the distinct texts are
# then tried in blocks of 100, 1000, 10000, ... in their order, each block by
# every candidate form in one vector call per form, and the earliest text of
# the first block that any form reads gives the kind (for one text, the
# earlier candidate). A long run of junk before the first readable text so
# costs a few vector calls, not a loop over texts.
first_kind <- function(x, rd) {
  keep <- x[!is_skipped(x)]
  if (!length(keep)) return(FALSE)
  u <- unique(keep)
  from <- 1L
  size <- 100L
  while (from <= length(u)) {
    chunk <- u[from:min(length(u), from + size - 1L)]
    alt <- NULL
    if (rd$ignore_case) {
      named <- grepl(.has_letter, chunk, perl = TRUE)
      if (any(named)) {
        alt <- chunk
        alt[named] <- canonical_case(chunk[named], rd$loc)
      }
    }
    best <- Inf
    kind <- NULL
    for (cand in .detect_forms) {
      ok <- reads_each(chunk, cand, rd)
      if (!is.null(alt)) ok <- ok | reads_each(alt, cand, rd)
      i <- which(ok)[1L]
      # Earlier texts win; for one text, the earlier candidate.
      if (!is.na(i) && i < best) {
        best <- i
        kind <- cand[[1L]]
        if (i == 1L) break
      }
    }
    if (!is.null(kind)) return(kind)
    from <- from + size
    size <- size * 10L
  }
  NULL
}

# Which of the texts a candidate form reads (with its shape, for orders).
reads_each <- function(u, cand, rd) {
  r <- read_call(u, cand[[2L]], cand[[1L]], rd, cand[[3L]], trial = FALSE)
  ok <- !is.na(r[[if (cand[[1L]] == "time") 2L else 1L]])
  shape <- cand[4L][[1L]]
  if (!is.null(shape)) ok <- ok & grepl(shape, u, perl = TRUE)
  ok
}

# Whether a date-time form reads any of the texts.
reads_datetime <- function(u, rd) {
  for (cand in .detect_forms) {
    if (cand[[1L]] == "datetime" && any(reads_each(u, cand, rd))) return(TRUE)
  }
  FALSE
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
      cand[[4L]] <- .shape[[paste0(drop, if (cand[[1L]] == "datetime") "_t", "_name")]]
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
