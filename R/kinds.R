# The table of kinds, the table of units, the constants read from the engine,
# and the helpers every exported function shares: checking that an argument
# is a kalo of an allowed kind, building results with their class and
# attributes, and calling the native routines.

# ---- the kind table and the unit table ---------------------------------------
#
# Every fact about one of the seven index kinds lives in its row of
# .kind_facts, every fact about one of the six units of time differences in
# its row of .unit_facts; the rest of the package reads a fact as a column
# and a key, .kind_facts$validator[["date"]] or .unit_facts$secs[["w"]].
# Kinds are keyed by their names ("datetime", "time"), units by their letters
# ("t" for seconds, "d" for days); a kind's own letter, the code by which the
# native routines name it, is its column `code` ("t" for date-times, "h" for
# times of day) and keys nothing. The constants the engine owns (the limits
# of the kinds, its blocks of days, ...) are read from it: engine_fact().

# A table from its rows (named lists with the same facts): a list of columns,
# each named by the rows' keys; a column of single unnamed values is a vector,
# any other a list.
fact_table <- function(...) {
  rows <- list(...)
  facts <- names(rows[[1L]])
  stopifnot(all(vapply(rows, function(r) identical(names(r), facts), NA)))
  cols <- lapply(facts, function(f) {
    v <- lapply(rows, function(r) r[[f]])
    one <- vapply(v, function(e) is.atomic(e) && length(e) == 1L && is.null(names(e)), NA)
    if (all(one)) unlist(v) else v
  })
  names(cols) <- facts
  cols
}

# Each kind:
#   class          the full class; dates and date-times also carry the base
#                  class of what they are, so that code which knows Date and
#                  POSIXct (databases, file writers, other date packages)
#                  reads them right
#   code           the kind's letter in the native routines
#   storage        the storage type of its raw values
#   validator      the routine that makes invalid raw values NA
#   unit           its own unit: the unit of x + n and of x - y
#   calendar       whether it is a calendar kind (no time of day)
#   word           its name in messages
#   abbr           its short type label in tibbles and vctrs' messages,
#                  distinct from those of Date and POSIXct (<date>, <dttm>)
#   number_reader  the routine that reads its calendar numbers (2024, 20243,
#                  202407, 202429 for weeks, 20240715)
#   number_digits  the digits of such a number, which tell its kind when
#                  none is given (weeks are read only when asked for)
#   convert        the direct routines to other calendar kinds; other pairs
#                  go through the first date
#   shift_how      how it moves by each unit: "add" shift_by units of its
#   shift_by       storage per unit, a native calendar routine, or the local
#                  calendar of a date-time ("local_m": by months on the local
#                  date, "local_d": by days, the local wall-clock time kept);
#                  a unit not named does not move it
#   tolerance      how many raw units one unit of a tolerance is (seconds for
#                  date-times and times of day); a unit not named does not
#                  measure it exactly
#   round_units    the units it rounds to: its own and the coarser ones it
#                  converts to
#   tick_units     the units of the ticks of an axis of it, that read well
#   holds          the finer kinds whose every value falls in one value of
#                  it, and so can be drawn on its axis
#   fields         the routines that give each field from its raw values
#                  (date-times: from the local date or time, below)
#   arrow_storage  the meaning of its storage in an Arrow extension type; NA
#                  for the kinds Arrow has a type for
.kind_facts <- fact_table(
  year = list(
    class = c("kalo_year", "kalo"), code = "y", storage = "integer", validator = "validate_y", unit = "y",
    calendar = TRUE, word = "year", abbr = "kyear", number_reader = "validate_y", number_digits = 4L,
    convert = c(quarter = "y2q", month = "y2m", week = "y2w", date = "y2d"),
    shift_how = c(y = "add"), shift_by = c(y = 1),
    tolerance = c(y = 1), round_units = "y", tick_units = "y",
    holds = c("quarter", "month", "date", "datetime"),
    fields = list(year = character()), arrow_storage = "the year"),
  quarter = list(
    class = c("kalo_quarter", "kalo"), code = "q", storage = "integer", validator = "validate_q", unit = "q",
    calendar = TRUE, word = "quarter", abbr = "qtr", number_reader = "num2q", number_digits = 5L,
    convert = c(year = "q2y", month = "q2m", date = "q2d"),
    shift_how = c(y = "add", q = "add"), shift_by = c(y = 4, q = 1),
    tolerance = c(y = 4, q = 1), round_units = c("y", "q"), tick_units = c("q", "y"),
    holds = c("month", "date", "datetime"),
    fields = list(year = "q2y", quarter = "q2qrtr"), arrow_storage = "4 * year + quarter - 1"),
  month = list(
    class = c("kalo_month", "kalo"), code = "m", storage = "integer", validator = "validate_m", unit = "m",
    calendar = TRUE, word = "month", abbr = "mth", number_reader = "num2m", number_digits = 6L,
    convert = c(year = "m2y", quarter = "m2q", date = "m2d"),
    shift_how = c(y = "add", q = "add", m = "add"), shift_by = c(y = 12, q = 3, m = 1),
    tolerance = c(y = 12, q = 3, m = 1), round_units = c("y", "q", "m"), tick_units = c("m", "y"),
    holds = c("date", "datetime"),
    fields = list(year = "m2y", quarter = c("m2q", "q2qrtr"), month = "m2mnth"),
    arrow_storage = "12 * year + month - 1"),
  week = list(
    class = c("kalo_week", "kalo"), code = "w", storage = "integer", validator = "validate_w", unit = "w",
    calendar = TRUE, word = "week", abbr = "isowk", number_reader = "num2w", number_digits = NA_integer_,
    convert = c(year = "w2y", date = "w2d"),
    shift_how = c(y = "inc_w_by_y", w = "add"), shift_by = c(y = 1, w = 1),
    tolerance = c(w = 1), round_units = c("y", "w"), tick_units = c("w", "y"),
    holds = c("date", "datetime"),
    fields = list(isoyear = "w2y", week = "w2week"), arrow_storage = "ISO weeks since the week of Monday 1969-12-29"),
  date = list(
    class = c("kalo_date", "kalo", "Date"), code = "d", storage = "integer", validator = "validate_d", unit = "d",
    calendar = TRUE, word = "date", abbr = "kdate", number_reader = "num2d", number_digits = 8L,
    convert = c(year = "d2y", quarter = "d2q", month = "d2m", week = "d2w"),
    shift_how = c(y = "inc_d_by_m", q = "inc_d_by_m", m = "inc_d_by_m", w = "add", d = "add"),
    shift_by = c(y = 12, q = 3, m = 1, w = 7, d = 1),
    tolerance = c(w = 7, d = 1), round_units = c("y", "q", "m", "w", "d"), tick_units = c("d", "m", "y"),
    holds = "datetime",
    fields = list(year = "d2y", quarter = c("d2q", "q2qrtr"), month = c("d2m", "m2mnth"),
                  week = c("d2w", "w2week"), isoyear = c("d2w", "w2y"), day = "d2day",
                  weekday = "day_of_week", yday = "day_of_year"),
    arrow_storage = NA_character_),
  datetime = list(
    class = c("kalo_datetime", "kalo", "POSIXct", "POSIXt"), code = "t", storage = "double",
    validator = "validate_t", unit = "t", calendar = FALSE, word = "date-time", abbr = "kdttm",
    number_reader = NA_character_, number_digits = NA_integer_, convert = NULL,
    shift_how = c(y = "local_m", q = "local_m", m = "local_m", w = "local_d", d = "local_d", t = "add"),
    shift_by = c(y = 12, q = 3, m = 1, w = 7, d = 1, t = 1),
    tolerance = c(w = 604800, d = 86400, t = 1), round_units = c("y", "q", "m", "w", "d", "t"),
    tick_units = c("t", "d", "m", "y"), holds = NULL, fields = NULL, arrow_storage = NA_character_),
  time = list(
    class = c("kalo_time", "kalo"), code = "h", storage = "double", validator = "validate_h", unit = "t",
    calendar = FALSE, word = "time of day", abbr = "ktime", number_reader = NA_character_,
    number_digits = NA_integer_, convert = NULL, shift_how = c(t = "add"), shift_by = c(t = 1),
    tolerance = c(t = 1), round_units = "t", tick_units = "t", holds = NULL,
    fields = list(hour = "h2hour", minute = "h2min", second = "h2sec"), arrow_storage = NA_character_)
)
# A date-time has the fields of its local date and of its local time; it
# comes last among the kinds that carry a field, after the kinds of both.
.kind_facts$fields$datetime <- NULL
.kind_facts$fields$datetime <- c(.kind_facts$fields$date, .kind_facts$fields$time)

# Each unit of time differences, by its letter:
#   name        the unit, as attribute `unit` of a time difference holds it
#   validator   the routine that makes counts outside the unit's range NA
#   secs        its length in seconds, years of the Gregorian mean length
#               (only to size sequences and steps, never to move by)
#   months      its exact length in months, for the units that have one
#   hint_kind   the coarsest kind that moves by it, for hints
#   index_kind  the kind whose raw values its rounding routines take
#   floor       the routines that round that kind's values down and up to
#   ceiling     blocks of n units
#   res         the resolution routine of that kind's values
#   res_up      the coarser units that the resolution goes on to when every
#               element starts one (engine_fact("res_full") says when)
#   base_name   its name in base R's units (units(), as.numeric(x, units))
#   step_name   its name in messages about steps
#   aliases     the names users write for it, with the count of the unit
#               each means (seconds for minutes and hours)
#   tick_steps  the blocks of it that ticks of an axis may step by
.unit_facts <- fact_table(
  y = list(name = "year", validator = "validate_tdiff_y", secs = 31556952, months = 12, hint_kind = "year",
           index_kind = "year", floor = "floor_yqm", ceiling = "ceiling_y", res = "res_y", res_up = NULL,
           base_name = "years", step_name = "years", aliases = c(year = 1, years = 1, y = 1),
           tick_steps = c(1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000)),
  q = list(name = "quarter", validator = "validate_tdiff_q", secs = 7889238, months = 3, hint_kind = "quarter",
           index_kind = "quarter", floor = "floor_yqm", ceiling = "ceiling_q", res = "res_q", res_up = "y",
           base_name = "quarters", step_name = "quarters", aliases = c(quarter = 1, quarters = 1, q = 1),
           tick_steps = c(1, 2)),
  m = list(name = "month", validator = "validate_tdiff_m", secs = 2629746, months = 1, hint_kind = "month",
           index_kind = "month", floor = "floor_yqm", ceiling = "ceiling_m", res = "res_m", res_up = "y",
           base_name = "months", step_name = "months", aliases = c(month = 1, months = 1),
           tick_steps = c(1, 2, 3, 6)),
  w = list(name = "week", validator = "validate_tdiff_w", secs = 604800, months = NA, hint_kind = "date",
           index_kind = "week", floor = "floor_w", ceiling = "ceiling_w_ext", res = "res_w", res_up = "y",
           base_name = "weeks", step_name = "weeks", aliases = c(week = 1, weeks = 1, w = 1),
           tick_steps = c(1, 2, 4, 13, 26)),
  d = list(name = "day", validator = "validate_tdiff_d", secs = 86400, months = NA, hint_kind = "date",
           index_kind = "date", floor = "floor_d", ceiling = "ceiling_d", res = "res_d", res_up = c("m", "w"),
           base_name = "days", step_name = "days", aliases = c(day = 1, days = 1, d = 1),
           tick_steps = c(1, 2, 7, 15)),
  t = list(name = "second", validator = "validate_tdiff_t", secs = 1, months = NA, hint_kind = "datetime",
           index_kind = "time", floor = "floor_h", ceiling = "ceiling_h", res = NA_character_, res_up = NULL,
           base_name = "secs", step_name = "seconds, minutes or hours",
           aliases = c(second = 1, seconds = 1, sec = 1, secs = 1, s = 1, minute = 60, minutes = 60, min = 60,
                       mins = 60, hour = 3600, hours = 3600, h = 3600),
           tick_steps = c(0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30,
                          60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200))
)

# Derived from the tables: the kind names in their order, the first class of
# each, whether its storage is double, the approximate length of each unit in
# days and of a raw step of each kind (to size spans and sequences).
.kinds <- names(.kind_facts$code)
.kind_classes <- vapply(.kind_facts$class, `[[`, "", 1L)
.kind_facts$double <- .kind_facts$storage == "double"
.unit_facts$days <- .unit_facts$secs / 86400
.kind_facts$step_days <- .unit_facts$days[.kind_facts$unit]
names(.kind_facts$step_days) <- .kinds
# The unit names users write: the letter each names and the count of it.
.unit_alias_letter <- rep(names(.unit_facts$aliases), lengths(.unit_facts$aliases))
names(.unit_alias_letter) <- unlist(lapply(.unit_facts$aliases, names), use.names = FALSE)
.unit_alias_count <- unlist(.unit_facts$aliases, use.names = FALSE)
names(.unit_alias_count) <- names(.unit_alias_letter)

# Base R's difftime units, in seconds.
.difftime_secs <- c(secs = 1, mins = 60, hours = 3600, days = 86400, weeks = 604800)

# The constants the engine owns, read from it once per session: `limits`
# (by kind letter), `zone_name_step`, `day_blocks`, `res_full` (see
# engine_facts in inst/ROUTINES.md).
.engine <- new.env(parent = emptyenv())
engine_fact <- function(name) {
  f <- .engine$facts
  if (is.null(f)) f <- .engine$facts <- .Call(C_engine_facts)
  f[[name]]
}

# The first and last valid raw value of a kind.
kind_limits <- function(kind) engine_fact("limits")[[.kind_facts$code[[kind]]]]

# Calls the routine whose name a table gives (the validator of a kind, the
# routines of a unit), through its wrapper in R/native.R; code that names one
# routine calls it directly with .Call(C_name, ...).
kc <- function(name, ...) .k[[name]](...)

# The kind a kalo index's class names, or NA; no checks.
kind_name <- function(x) {
  cl <- oldClass(x)
  if (is.null(cl)) return(NA_character_)
  .kinds[match(cl[[1L]], .kind_classes)]
}

# The kind of a kalo index, after the one check of its shape: every method
# reads the kind through here, so a malformed object is refused before any
# routine sees it, in an error of `call` (by default the call of the function
# that asks: a method, or an exported function that passes its own call on).
kind_of <- function(x, call = sys.call(sys.parent())) {
  k <- kind_name(x)
  if (!is.na(k) && identical(oldClass(x), .kind_facts$class[[k]]) && typeof(x) == .kind_facts$storage[[k]] &&
      (if (k == "datetime") is_one_string(zone_attr(x)) else is.null(zone_attr(x))) &&
      is.null(attr(x, "units", exact = TRUE))) return(k)
  not_valid(x, call)
}

# The zone of a date-time or of an interval of date-times; all code reads
# and sets it here. A date-time keeps it where POSIXct does, in attribute
# `tzone`; an interval in `tz` (a `tzone` on an interval is R's arithmetic
# with a POSIXct).
zone_attr <- function(x) attr(x, if (inherits(x, "kalo_tinterval")) "tz" else "tzone", exact = TRUE)
`zone_attr<-` <- function(x, value) {
  attr(x, if (inherits(x, "kalo_tinterval")) "tz" else "tzone") <- value
  x
}

# What is wrong with a kalo object, time difference or interval, or NULL when
# nothing is.
kalo_fault <- function(x) {
  if (inherits(x, "kalo_tdiff")) {
    u <- attr(x, "unit", exact = TRUE)
    if (!is_one_string(u) || !u %in% unname(.unit_facts$name))
      return(sprintf("its unit %s is none of %s", show_value(u), paste(unname(.unit_facts$name), collapse = ", ")))
    want <- if (u == "second") "double" else "integer"
    if (typeof(x) != want) return(sprintf("differences in %ss are stored as %s, not %s", u, want, typeof(x)))
    return(NULL)
  }
  if (inherits(x, "kalo_tinterval")) {
    k <- attr(x, "kind", exact = TRUE)
    if (!is_one_string(k) || !k %in% .kinds)
      return(sprintf("its kind attribute %s is none of %s", show_value(k), paste(.kinds, collapse = ", ")))
    e <- attr(x, "end", exact = TRUE)
    if (typeof(x) != .kind_facts$storage[[k]]) return(sprintf("the starts of %s intervals are stored as %s, not %s", k,
                                                     .kind_facts$storage[[k]], typeof(x)))
    if (typeof(e) != .kind_facts$storage[[k]] || !is.null(attributes(e)))
      return(sprintf("the ends (attribute `end`) of %s intervals must be a plain %s vector, not %s", k,
                     .kind_facts$storage[[k]], describe(e)))
    if (length(e) != length(x)) return(sprintf("it has %d starts but %d ends", length(x), length(e)))
    if (k == "datetime" && !is_one_string(attr(x, "tz", exact = TRUE)))
      return(sprintf("its zone (attribute `tz`) must be one string, not %s", describe(attr(x, "tz", exact = TRUE))))
    if (!is.null(attr(x, "tzone", exact = TRUE)) || !is.null(attr(x, "units", exact = TRUE)))
      return(paste0("it carries a POSIXct's `tzone` or a difftime's `units` attribute", base_arith_hint()))
    # R's own arithmetic on an interval moves its starts alone.
    back <- which(unclass(x) > e)
    if (length(back)) return(sprintf("interval %d ends before it starts%s", back[1L], base_arith_hint()))
    return(NULL)
  }
  k <- kind_name(x)
  cl <- oldClass(x)
  if (is.na(k)) return(sprintf("its class %s names no kind (kalo_%s)", show_value(cl[[1L]]),
                               paste(.kinds, collapse = ", kalo_")))
  want <- .kind_facts$class[[k]]
  if (!identical(cl, want))
    return(sprintf("its class must be %s, not %s", deparse(want), show_value(cl)))
  if (typeof(x) != .kind_facts$storage[[k]]) {
    return(sprintf("a %s is stored as %s, not %s%s", k, .kind_facts$storage[[k]], typeof(x),
                   if (typeof(x) == "double") base_arith_hint() else ""))
  }
  if (k != "datetime" && !is.null(zone_attr(x)))
    return(paste0("it carries a POSIXct's `tzone` attribute", base_arith_hint()))
  if (!is.null(attr(x, "units", exact = TRUE)))
    return(paste0("it carries a difftime's `units` attribute", base_arith_hint()))
  if (k == "datetime" && !is_one_string(zone_attr(x)))
    return(sprintf("its zone (attribute `tzone`) must be one string, not %s", describe(zone_attr(x))))
  NULL
}

base_arith_hint <- function() {
  paste0(" (R's own arithmetic builds such objects from a kalo and a Date, POSIXct or difftime; ",
         "convert those with `kalo()` or `tdiff()` first, e.g. `x - kalo(d)`)")
}

# Refuses a malformed object with what is wrong with it, in an error of
# `call`, the call of the function the user called.
not_valid <- function(x, call) {
  what <- kalo_fault(x)
  if (is.null(what)) what <- "it is not a kalo object"
  label <- if (inherits(x, "kalo_tdiff")) "time difference" else if (inherits(x, "kalo_tinterval")) "interval" else {
    k <- kind_name(x)
    if (is.na(k)) "" else paste0(k, " ")
  }
  label <- if (inherits(x, c("kalo_tdiff", "kalo_tinterval"))) paste(label, "vector") else paste0(label, "vector")
  kalo_stop(sprintf("`x` is not a valid kalo %s: %s.", label, what), call, "invalid")
}

# Checks a kalo object, time difference or interval and returns it.
valid_kalo <- function(x, call = sys.call(sys.parent())) {
  if (is.null(kalo_fault(x))) x else not_valid(x, call)
}

is_kalo <- function(x) inherits(x, "kalo")

# Reads a kind argument given as a full name or a letter; NULL stays NULL
# when allowed.
match_kind <- function(kind, arg = "kind", null_ok = TRUE, call = sys.call(sys.parent())) {
  if (is.null(kind) && null_ok) return(NULL)
  if (is.character(kind) && length(kind) == 1L && !is.na(kind) && validUTF8(kind)) {
    k <- tolower(kind)
    if (k %in% .kinds) return(k)
    if (kind %in% .kind_facts$code) return(names(.kind_facts$code)[match(kind, .kind_facts$code)])
    if (k %in% c("dttm", "date-time", "date_time", "posixct")) return("datetime")
    if (k %in% c("tod", "time of day", "time_of_day", "hms")) return("time")
    if (k %in% c("isoweek", "iso week")) return("week")
  }
  got <- if (is.character(kind) && length(kind) == 1L) show_value(kind) else describe(kind)
  kalo_stop(sprintf(paste0("`%s` must be one of %s, or a letter %s; got %s."), arg,
                    paste(dQuote(.kinds, FALSE), collapse = ", "),
                    paste(.kind_facts$code, collapse = " "), got), call)
}

# Checks that x is a kalo of one of the given kinds and returns it; the
# message names the allowed kinds and how to get one.
need_kind <- function(x, kinds = .kinds, arg = "x", call = sys.call(sys.parent())) {
  x <- base_as_kalo(x)
  k <- if (is_kalo(x)) kind_of(x, call) else NA_character_
  if (!is.na(k) && k %in% kinds) return(x)
  fn <- if (is.call(call)) deparse(call[[1L]])[1L] else "this function"
  allowed <- if (length(kinds) == length(.kinds)) "a kalo time index" else
    sprintf("a kalo %s vector", paste_or(kinds))
  hint <- if (!is.na(k)) {
    sprintf("A %s does not carry what `%s()` needs.", k, fn)
  } else if (is.character(x) || is.factor(x) || inherits(x, c("Date", "POSIXt")) || is.numeric(x)) {
    sprintf("Convert it first, e.g. `%s(kalo(%s))`.", fn, arg)
  } else {
    "Create one with `kalo()` or the `from_*()` constructors."
  }
  kalo_stop(sprintf("`%s` must be %s, not %s.\n%s", arg, allowed, describe(x), hint), call, "kind")
}

# A base Date, POSIXct or POSIXlt as the kalo date or date-time it is (the
# zone of a POSIXct kept); anything else as it is. Every argument that takes
# a kalo date or date-time passes through here, once.
base_as_kalo <- function(x) {
  if (inherits(x, c("Date", "POSIXt")) && !is_kalo(x)) kalo(x) else x
}

# The raw values of an index: its storage without class or other attributes
# except names.
raw_of <- function(x) {
  nm <- names(x)
  attributes(x) <- NULL
  if (!is.null(nm)) names(x) <- nm
  x
}

# Builds an index of a kind from raw values of its storage type; names kept,
# every other attribute replaced.
#
# R copies a value reached through an argument at the second change of its
# attributes (the argument's promise holds a reference of its own), so the
# class alone is set where it is all that changes: a routine's fresh result
# passed straight in is then classed in place. A value referenced anywhere
# else (a variable, a list element) is copied by R's own rule first.
as_index <- function(v, kind, tz = NULL) {
  if (!names_only(v)) v <- raw_of(v)
  class(v) <- .kind_facts$class[[kind]]
  if (kind == "datetime") zone_attr(v) <- if (is.null(tz)) "" else tz
  v
}

# Whether v has no attributes but names.
names_only <- function(v) {
  a <- attributes(v)
  is.null(a) || (length(a) == 1L && names(a) == "names")
}

# Calls the routine `name` and makes its result an index of `kind` (names
# kept, other attributes replaced): bound here alone, the fresh result takes
# its class and zone in place, also for date-times, which as_index() would
# copy at the zone.
kc_index <- function(kind, name, ..., tz = NULL) {
  v <- .k[[name]](...)
  if (!names_only(v)) v <- raw_of(v)
  class(v) <- .kind_facts$class[[kind]]
  if (kind == "datetime") zone_attr(v) <- if (is.null(tz)) "" else tz
  v
}

# Keeps x's class and attributes on a result of the same storage (for the
# native routines that copy only the class, or none). Where the class is
# all that changes it is set here, so that a fresh result passed straight in
# is classed in place, as in as_index(). A malformed x is an error of `call`,
# the call of the method that asks.
like <- function(v, x, call = sys.call(sys.parent())) {
  kind <- kind_of(x, call)
  if (kind == "datetime" || !names_only(v)) return(as_index(v, kind, zone_attr(x)))
  class(v) <- .kind_facts$class[[kind]]
  v
}

#' Create a time index from raw values
#'
#' A constructor for package authors: takes raw index values in the native
#' routines' storage (days since 1970-01-01 for dates, 12 * year + month - 1
#' for months, UTC seconds for date-times, ...) and gives a kalo vector of
#' that kind. Values outside the kind's valid range become NA. Use [kalo()]
#' to read texts, calendar numbers or other date classes.
#'
#' @param x Integer values (year, quarter, month, week and date kinds) or
#'   double values (date-time and time kinds). Whole doubles are accepted for
#'   the integer kinds.
#' @param kind The kind: "year", "quarter", "month", "week", "date",
#'   "datetime" or "time", or a letter y q m w d t h.
#' @param tz For date-times, the time zone in which they are shown ("" is the
#'   session's zone).
#' @return A vector of class `c("kalo_<kind>", "kalo")`.
#' @seealso [kalo()] to convert from other types.
#' @examples
#' new_kalo(19919L, "date")        # 2024-07-15
#' new_kalo(24294L, "month")       # 2024-07
#' new_kalo(1721048709.25, "datetime", tz = "UTC")
#' as.integer(new_kalo(19919L, "date"))
#' @export
new_kalo <- function(x = integer(), kind, tz = "") {
  kind <- match_kind(kind, null_ok = FALSE)
  if (.kind_facts$double[[kind]]) {
    if (!is.numeric(x) && !(is.logical(x) && all(is.na(x))))
      kalo_stop(sprintf("`x` must be a numeric vector of seconds for kind \"%s\", not %s.", kind, describe(x)))
    v <- kc(.kind_facts$validator[[kind]], as_double(x))
  } else {
    v <- kc(.kind_facts$validator[[kind]], as_int(x, "x"))
  }
  if (kind == "datetime") tz <- check_tz(tz)
  as_index(v, kind, tz)
}

