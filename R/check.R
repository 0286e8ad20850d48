# Argument checks shared by every exported function, and kalo's errors.
#
# Errors are conditions of class c("kalo_error_<family>", "kalo_error",
# "simpleError", "error", "condition"), so that callers can catch kalo's own
# errors, or one family of them, with tryCatch(); each carries the call of the function the
# user called, which the exported functions pass down. The families:
#   argument  an argument of the wrong type, value or choice (the default)
#   kind      a kalo vector of a kind the function does not take
#   invalid   a malformed kalo object (see kalo_fault())
#   length    lengths that do not recycle (lengths 1 or one common length)
#   unit      a unit or step that cannot be read or has the wrong sign
#   unsorted  an argument that must be sorted and is not
#   operator  an operator without meaning on its operands
#   arrow     an Arrow array, stream or file kalo cannot read or write
#   package   a suggested package that is not installed

# Errors in R's usual form: the call of the exported function, then a message
# that says what was expected, what was given and how to fix it; classed by
# family (see above).
kalo_stop <- function(msg, call = sys.call(sys.parent()), family = "argument") {
  stop(structure(class = c(paste0("kalo_error_", family), "kalo_error", "simpleError", "error", "condition"),
                 list(message = msg, call = call)))
}

# A short description of what an argument is, for messages.
describe <- function(x) {
  if (is.null(x)) return("NULL")
  if (inherits(x, "kalo")) return(sprintf("a kalo %s vector", kind_name(x)))
  if (inherits(x, "kalo_tdiff")) return("a kalo time difference")
  if (inherits(x, "kalo_tinterval")) return("a kalo interval vector")
  if (is.factor(x)) return("a factor")
  if (inherits(x, "Date")) return("a Date vector")
  if (inherits(x, "POSIXt")) return("a POSIXct/POSIXlt date-time")
  if (is.data.frame(x)) return("a data frame")
  if (is.list(x)) return("a list")
  if (!is.null(oldClass(x))) return(sprintf("an object of class <%s>", paste(oldClass(x), collapse = "/")))
  if (is.function(x)) return("a function")
  if (!is.atomic(x)) {
    what <- c(environment = "an environment", symbol = "a name", language = "a call", S4 = "an S4 object",
              externalptr = "an external pointer", expression = "an expression")[typeof(x)]
    return(if (is.na(what)) sprintf("an object of type %s", typeof(x)) else unname(what))
  }
  paste(if (typeof(x) %in% c("integer", "double")) "a numeric" else
    if (typeof(x) == "character") "a character" else paste("a", typeof(x)), "vector")
}

# A user's value in a message: at most about 60 characters of it.
show_value <- function(x, width = 60L) {
  if (is.character(x) && length(x) == 1L && !is.na(x)) {
    x <- enc2utf8(x)
    if (!validUTF8(x)) return("a text that is not valid UTF-8")
    if (nchar(x, "chars") > width) x <- paste0(substr(x, 1L, width - 3L), "...")
    return(dQuote(x, FALSE))
  }
  if (is.character(x) && length(x) > 1L && length(x) <= 4L && !anyNA(x))
    return(sprintf("c(%s)", paste(vapply(x, show_value, "", width = 20L), collapse = ", ")))
  describe(x)
}

is_one_string <- function(z) is.character(z) && length(z) == 1L && !is.na(z)

paste_or <- function(x) {
  if (length(x) <= 1L) return(x)
  paste(paste(x[-length(x)], collapse = ", "), "or", x[length(x)])
}

# ---- single values and choices ------------------------------------------------

check_string <- function(x, arg, call = sys.call(sys.parent()), null_ok = FALSE) {
  if (is.null(x) && null_ok) return(NULL)
  if (is.character(x) && length(x) == 1L && !is.na(x)) return(check_utf8(x, arg, call))
  kalo_stop(sprintf("`%s` must be a single string, not %s.", arg, describe(x)), call)
}

# A text argument that must be valid UTF-8 (a unit, zone, format or
# separator): named in the error instead of a bare "invalid multibyte string".
check_utf8 <- function(x, arg, call = sys.call(sys.parent())) {
  if (is.character(x) && !all(validUTF8(x[!is.na(x)]))) {
    kalo_stop(sprintf("`%s` must be valid UTF-8 text; %s not. Convert it with `enc2utf8()` or `iconv()`.", arg,
                      if (length(x) == 1L) "it is" else sprintf("element %d is", which(!validUTF8(x) & !is.na(x))[1L])),
              call)
  }
  x
}

# The one matcher of choices: one of `choices`, by default those the
# argument's default lists in the calling function (its first when the
# argument is left at the default), as match.arg() does, with an error that
# names the argument and the choices.
match_choice <- function(x, call = sys.call(sys.parent()), choices = NULL, arg = deparse(substitute(x))) {
  if (is.null(choices)) {
    choices <- eval(formals(sys.function(sys.parent()))[[arg]])
    if (identical(x, choices)) return(choices[[1L]])
  }
  if (is.character(x) && length(x) == 1L && !is.na(x) && x %in% choices) return(x)
  kalo_stop(sprintf("`%s` must be one of %s; got %s.", arg, paste(dQuote(choices, FALSE), collapse = ", "),
                    if (is.character(x)) show_value(x) else
                      if (length(x) == 1L && is.atomic(x)) format(x) else describe(x)), call)
}

check_flag <- function(x, arg, call = sys.call(sys.parent())) {
  if (is.logical(x) && length(x) == 1L && !is.na(x)) return(x)
  kalo_stop(sprintf("`%s` must be TRUE or FALSE, not %s.", arg, describe(x)), call)
}

check_count <- function(x, arg, call = sys.call(sys.parent()), min = 1L) {
  if (is.numeric(x) && length(x) == 1L && !is.na(x) && x == trunc(x) && x >= min &&
      abs(x) <= .Machine$integer.max) return(as.integer(x))
  kalo_stop(sprintf("`%s` must be a single whole number of at least %d, not %s.", arg, min,
                    if (is.numeric(x) && length(x) == 1L) format(x) else describe(x)), call)
}

# A nomatch argument: one whole number or NA, as an integer.
check_nomatch <- function(nomatch, call = sys.call(sys.parent())) {
  if (!(length(nomatch) == 1L && (is.na(nomatch) && is.atomic(nomatch) ||
                                  is.numeric(nomatch) && nomatch == trunc(nomatch) &&
                                    abs(nomatch) <= .Machine$integer.max))) {
    kalo_stop(sprintf("`nomatch` must be a single whole number or NA, not %s.",
                      if (is.numeric(nomatch) && length(nomatch) == 1L) format(nomatch) else describe(nomatch)),
              call)
  }
  as.integer(nomatch)
}

# Integer storage from integer, logical or whole double values; a double that
# is not whole or lies outside the int range is an error.
as_int <- function(x, arg = "x", call = sys.call(sys.parent())) {
  if (is.integer(x)) return(raw_of(x))
  if (is.logical(x)) return(raw_of(`storage.mode<-`(x, "integer")))
  if (is.double(x) && is.null(oldClass(x))) {
    ok <- is.na(x) | (x == trunc(x) & abs(x) <= .Machine$integer.max)
    if (all(ok)) {
      nm <- names(x)
      v <- as.integer(x)
      names(v) <- nm
      return(v)
    }
    i <- which(!ok)[1L]
    if (is.finite(x[i]) && x[i] == trunc(x[i])) {
      kalo_stop(sprintf("`%s` must hold whole numbers within the integer range (at most %d in size); element %d is %s, outside it.",
                        arg, .Machine$integer.max, i, format(x[i], digits = 15)), call)
    }
    kalo_stop(sprintf("`%s` must hold whole numbers; element %d is %s.", arg, i,
                      format(x[i], digits = 15)), call)
  }
  kalo_stop(sprintf("`%s` must be an integer vector, not %s.", arg, describe(x)), call)
}

as_double <- function(x) {
  nm <- names(x)
  v <- as.double(x)
  names(v) <- nm
  v
}

# ---- weekdays, months and counts in a range -----------------------------------

# The one check of weekday numbers, 1 (Monday) to 7 (Sunday): a vector of
# them (wday, weekend), or with `single` the one weekday weeks start on.
check_weekdays <- function(x, arg, call = sys.call(sys.parent()), single = FALSE) {
  if (single) {
    if (is.numeric(x) && length(x) == 1L && !is.na(x) && x %in% 1:7) return(as.integer(x))
    kalo_stop(sprintf(paste0("`%s` must be the weekday weeks start on, 1 (Monday) to 7 (Sunday), ",
                             "not %s."), arg, if (is.numeric(x) && length(x) == 1L) format(x) else describe(x)), call)
  }
  check_ints(x, arg, 1L, 7L, "weekday numbers", call)
}

check_week_start <- function(week_start, call = sys.call(sys.parent())) {
  check_weekdays(week_start, "week_start", call, single = TRUE)
}

check_fiscal_start <- function(fiscal_start, call = sys.call(sys.parent())) {
  if (is.numeric(fiscal_start) && length(fiscal_start) == 1L && !is.na(fiscal_start) &&
      fiscal_start %in% 1:12) return(as.integer(fiscal_start))
  kalo_stop(sprintf(paste0("`fiscal_start` must be the month fiscal years start in, 1 (January) to 12 ",
                           "(December), not %s."), if (is.numeric(fiscal_start) && length(fiscal_start) == 1L)
                             format(fiscal_start) else describe(fiscal_start)), call)
}

# Whole numbers from lo to hi (weekdays, counts), checked in one pass.
check_ints <- function(x, arg, lo, hi, what, call = sys.call(sys.parent())) {
  v <- as_int(x, arg, call)
  bad <- which(!is.na(v) & (v < lo | v > hi))
  if (length(bad)) {
    kalo_stop(sprintf("`%s` must hold %s from %d to %d; element %d is %d.", arg, what, lo, hi, bad[1L], v[bad[1L]]),
              call)
  }
  v
}

# The direction code of an as-of match: 0 exact, -1 backward, 1 forward,
# 2 nearest. A tolerance needs a roll.
.rolls <- c(none = 0L, backward = -1L, forward = 1L, nearest = 2L)

check_roll <- function(roll, tolerance, call) {
  dir <- .rolls[[match_choice(roll, call, names(.rolls), "roll")]]
  if (dir == 0L && !is.null(tolerance)) {
    kalo_stop("`tolerance` applies to as-of matches only.\nGive a `roll` such as \"backward\" with it.", call)
  }
  dir
}

# ---- lengths ----------------------------------------------------------------

# The recycling rule of every function of several vector arguments and of
# the operators: lengths 1 or one common length; any other pair of lengths
# is an error that names both. `args` is a named list of the arguments, or
# the two operands of the operator `op`.
check_lengths <- function(args, call = sys.call(sys.parent()), op = NULL) {
  lens <- lengths(args)
  long <- which(lens != 1L)
  if (length(long) < 2L || all(lens[long] == lens[long[1L]])) return(invisible())
  j <- long[lens[long] != lens[long[1L]]][1L]
  i <- long[1L]
  who <- if (is.null(op)) sprintf("`%s` and `%s`", names(args)[i], names(args)[j]) else
    sprintf("Both sides of `%s`", op)
  kalo_stop(sprintf("%s must have one length, or one of them length 1; they have lengths %d and %d.",
                    who, lens[[i]], lens[[j]]), call, "length")
}

