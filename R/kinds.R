# The kind table and the helpers every exported function shares: checking
# that an argument is a kalo of an allowed kind, building results with their
# class and attributes, and calling the native routines.

# The seven index kinds: letter, storage type and valid range routine.
.kinds <- c("year", "quarter", "month", "week", "date", "datetime", "time")
.kind_letter <- c(year = "y", quarter = "q", month = "m", week = "w", date = "d",
                  datetime = "t", time = "h")
.kind_double <- c(year = FALSE, quarter = FALSE, month = FALSE, week = FALSE, date = FALSE,
                  datetime = TRUE, time = TRUE)
.kind_validate <- c(year = "validate_y", quarter = "validate_q", month = "validate_m",
                    week = "validate_w", date = "validate_d", datetime = "validate_t",
                    time = "validate_h")
.calendar_kinds <- c("year", "quarter", "month", "week", "date")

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
.kind_classes <- paste0("kalo_", .kinds)

# The kind of a kalo index, after the one check of its shape: every method
# reads the kind through here, so a malformed object is refused before any
# routine sees it.
kind_of <- function(x) {
  k <- kind_name(x)
  if (!is.na(k) && identical(oldClass(x), .kind_class_vec[[k]]) && typeof(x) == .kind_type[[k]] &&
      (if (k == "datetime") is_one_string(zone_attr(x)) else is.null(zone_attr(x))) &&
      is.null(attr(x, "units", exact = TRUE))) return(k)
  not_valid(x)
}

# The full class of each kind: dates and date-times also carry the base class
# of what they are, so that code which knows Date and POSIXct (databases,
# file writers, other date packages) reads them right.
.kind_class_vec <- list(year = c("kalo_year", "kalo"), quarter = c("kalo_quarter", "kalo"),
                        month = c("kalo_month", "kalo"), week = c("kalo_week", "kalo"),
                        date = c("kalo_date", "kalo", "Date"),
                        datetime = c("kalo_datetime", "kalo", "POSIXct", "POSIXt"),
                        time = c("kalo_time", "kalo"))

# The zone of a date-time or of an interval of date-times; all code reads
# and sets it here. A date-time keeps it where POSIXct does, in attribute
# `tzone`; an interval in `tz` (a `tzone` on an interval is R's arithmetic
# with a POSIXct).
zone_attr <- function(x) attr(x, if (inherits(x, "kalo_tinterval")) "tz" else "tzone", exact = TRUE)
`zone_attr<-` <- function(x, value) {
  attr(x, if (inherits(x, "kalo_tinterval")) "tz" else "tzone") <- value
  x
}

.kind_type <- c(year = "integer", quarter = "integer", month = "integer", week = "integer",
                date = "integer", datetime = "double", time = "double")

# What is wrong with a kalo object, time difference or interval, or NULL when
# nothing is.
kalo_fault <- function(x) {
  if (inherits(x, "kalo_tdiff")) {
    u <- attr(x, "unit", exact = TRUE)
    if (!is_one_string(u) || !u %in% unname(.tdiff_units))
      return(sprintf("its unit %s is none of %s", show_value(u), paste(unname(.tdiff_units), collapse = ", ")))
    want <- if (u == "second") "double" else "integer"
    if (typeof(x) != want) return(sprintf("differences in %ss are stored as %s, not %s", u, want, typeof(x)))
    return(NULL)
  }
  if (inherits(x, "kalo_tinterval")) {
    k <- attr(x, "kind", exact = TRUE)
    if (!is_one_string(k) || !k %in% .kinds)
      return(sprintf("its kind attribute %s is none of %s", show_value(k), paste(.kinds, collapse = ", ")))
    e <- attr(x, "end", exact = TRUE)
    if (typeof(x) != .kind_type[[k]]) return(sprintf("the starts of %s intervals are stored as %s, not %s", k,
                                                     .kind_type[[k]], typeof(x)))
    if (typeof(e) != .kind_type[[k]] || !is.null(attributes(e)))
      return(sprintf("the ends (attribute `end`) of %s intervals must be a plain %s vector, not %s", k,
                     .kind_type[[k]], describe(e)))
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
  want <- .kind_class_vec[[k]]
  if (!identical(cl, want))
    return(sprintf("its class must be %s, not %s", deparse(want), show_value(cl)))
  if (typeof(x) != .kind_type[[k]]) {
    return(sprintf("a %s is stored as %s, not %s%s", k, .kind_type[[k]], typeof(x),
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

# Refuses a malformed object with what is wrong with it; the error names the
# outermost kalo function of the call stack, the one the user called.
not_valid <- function(x) {
  what <- kalo_fault(x)
  if (is.null(what)) what <- "it is not a kalo object"
  label <- if (inherits(x, "kalo_tdiff")) "time difference" else if (inherits(x, "kalo_tinterval")) "interval" else {
    k <- kind_name(x)
    if (is.na(k)) "" else paste0(k, " ")
  }
  label <- if (inherits(x, c("kalo_tdiff", "kalo_tinterval"))) paste(label, "vector") else paste0(label, "vector")
  kalo_stop(sprintf("`x` is not a valid kalo %s: %s.", label, what), user_call(), "invalid")
}

# Checks a kalo object, time difference or interval and returns it.
valid_kalo <- function(x) {
  if (is.null(kalo_fault(x))) x else not_valid(x)
}

# The call of the outermost function of this package on the stack.
user_call <- function() {
  ns <- environment(user_call)
  n <- sys.nframe()
  for (i in seq_len(n)) {
    if (identical(environment(sys.function(i)), ns)) return(sys.call(i))
  }
  sys.call(-1L)
}

is_kalo <- function(x) inherits(x, "kalo")

# Reads a kind argument given as a full name or a letter; NULL stays NULL
# when allowed.
match_kind <- function(kind, arg = "kind", null_ok = TRUE, call = sys.call(sys.parent())) {
  if (is.null(kind) && null_ok) return(NULL)
  if (is.character(kind) && length(kind) == 1L && !is.na(kind) && validUTF8(kind)) {
    k <- tolower(kind)
    if (k %in% .kinds) return(k)
    if (kind %in% .kind_letter) return(names(.kind_letter)[match(kind, .kind_letter)])
    if (k %in% c("dttm", "date-time", "date_time", "posixct")) return("datetime")
    if (k %in% c("tod", "time of day", "time_of_day", "hms")) return("time")
    if (k %in% c("isoweek", "iso week")) return("week")
  }
  got <- if (is.character(kind) && length(kind) == 1L) show_value(kind) else describe(kind)
  kalo_stop(sprintf(paste0("`%s` must be one of %s, or a letter %s; got %s."), arg,
                    paste(dQuote(.kinds, FALSE), collapse = ", "),
                    paste(.kind_letter, collapse = " "), got), call)
}

# Checks that x is a kalo of one of the given kinds and returns it; the
# message names the allowed kinds and how to get one.
need_kind <- function(x, kinds = .kinds, arg = "x", call = sys.call(sys.parent())) {
  x <- base_as_kalo(x)
  k <- if (is_kalo(x)) kind_of(x) else NA_character_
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
  class(v) <- .kind_class_vec[[kind]]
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
  class(v) <- .kind_class_vec[[kind]]
  if (kind == "datetime") zone_attr(v) <- if (is.null(tz)) "" else tz
  v
}

# Keeps x's class and attributes on a result of the same storage (for the
# native routines that copy only the class, or none). Where the class is
# all that changes it is set here, so that a fresh result passed straight in
# is classed in place, as in as_index().
like <- function(v, x) {
  kind <- kind_of(x)
  if (kind == "datetime" || !names_only(v)) return(as_index(v, kind, zone_attr(x)))
  class(v) <- .kind_class_vec[[kind]]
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
  if (.kind_double[[kind]]) {
    if (!is.numeric(x) && !(is.logical(x) && all(is.na(x))))
      kalo_stop(sprintf("`x` must be a numeric vector of seconds for kind \"%s\", not %s.", kind, describe(x)))
    v <- kc(.kind_validate[[kind]], as_double(x))
  } else {
    v <- kc(.kind_validate[[kind]], as_int(x, "x"))
  }
  if (kind == "datetime") tz <- check_tz(tz)
  as_index(v, kind, tz)
}

