# Time indices behave as R vectors: subsetting, assignment, combining,
# ordering, comparisons, summaries, data-frame columns and conversion to base
# R date classes. Every method keeps the kind and the zone.

# Values given to a time index (in `[<-`, `c()` or a comparison) as raw
# values of x's kind: a kalo of that kind, texts read as that kind, or NA. A
# value of another kind, or a text that cannot be read, is an error.
cast_to <- function(value, x, arg = "value", call = sys.call(sys.parent())) {
  kind <- kind_of(x, call)
  if (is_kalo(value)) {
    vk <- kind_of(value, call)
    if (vk != kind) {
      kalo_stop(sprintf("Can't combine a kalo %s with a kalo %s.\nConvert one first, e.g. `kalo(%s, \"%s\")`.",
                        kind, vk, arg, kind), call, "kind")
    }
    return(raw_of(value))
  }
  if (is.logical(value) && all(is.na(value))) {
    v <- if (.kind_facts$double[[kind]]) as.double(value) else as.integer(value)
    names(v) <- names(value)
    return(v)
  }
  if (is.character(value) || is.factor(value) || inherits(value, c("Date", "POSIXt"))) {
    tz <- if (kind == "datetime") zone_attr(x) else ""
    r <- withCallingHandlers(kalo(value, tz = tz), warning = function(w) invokeRestart("muffleWarning"))
    rk <- kind_of(r)
    bad <- which(is.na(r) & !is.na(value) & !(is.character(value) & value %in% c("", "NA")))
    if (length(bad)) {
      kalo_stop(sprintf("`%s` must be readable as a %s; %s (element %d) is not.", arg, kind,
                        show_value(as.character(value)[bad[1L]]), bad[1L]), call)
    }
    if (rk != kind) {
      ok <- (rk == "date" && kind %in% c("year", "quarter", "month", "week", "datetime")) ||
        (kind == "date" && rk %in% c("year", "quarter", "month", "week")) || rk == "datetime"
      if (!ok || kind == "time") {
        kalo_stop(sprintf("`%s` must be a %s; %s reads as a %s.", arg, kind,
                          if (is.character(value)) show_value(value[1L]) else describe(value), rk), call)
      }
      r <- convert_kind(r, rk, kind, if (kind == "datetime") zone_attr(x))
    }
    return(raw_of(r))
  }
  kalo_stop(sprintf("`%s` must be a kalo %s vector or texts that read as one, not %s.\nConvert it with `kalo(%s, \"%s\")`.",
                    arg, kind, describe(value), arg, kind), call)
}

#' @export
`[.kalo` <- function(x, i, ...) {
  like(NextMethod(), x)
}

#' @export
`[[.kalo` <- function(x, i, ...) {
  like(NextMethod(), x)
}

#' @export
`[<-.kalo` <- function(x, i, ..., value) {
  v <- raw_of(x)
  value <- cast_to(value, x)
  if (missing(i)) v[] <- value else v[i] <- value
  like(v, x)
}

#' @export
`[[<-.kalo` <- function(x, i, ..., value) {
  v <- raw_of(x)
  v[[i]] <- cast_to(value, x)
  like(v, x)
}

#' @export
c.kalo <- function(...) {
  a <- combine_args(list(...), cast_to, sys.call())
  like(unlist(a$values), a$first)
}

# The arguments of a c() method without the NULLs: the first, and each
# argument (the first included) passed through cast(value, first, arg, call),
# which gives its values in the first's terms or raises the error. The values
# keep the arguments' names, so that unlist() names the result as c() names
# plain vectors (`c(a = x)`, `a1`, `a2`, `a.b`).
combine_args <- function(args, cast, call) {
  args <- args[!vapply(args, is.null, NA)]
  x <- args[[1L]]
  values <- lapply(seq_along(args), function(k) cast(args[[k]], x, sprintf("..%d", k), call))
  names(values) <- names(args)
  list(first = x, values = values)
}

#' @export
rep.kalo <- function(x, ...) {
  like(NextMethod(), x)
}

#' @export
unique.kalo <- function(x, incomparables = FALSE, ...) {
  like(unique(raw_of(x), incomparables = incomparables, ...), x)
}

#' @export
sort.kalo <- function(x, decreasing = FALSE, na.last = NA, ...) {
  like(sort(raw_of(x), decreasing = decreasing, na.last = na.last, ...), x)
}

#' @export
xtfrm.kalo <- function(x) {
  kind_of(x)
  attributes(x) <- NULL
  x
}

# Groups are subsets of x (base's split of Date would drop kalo's class).
#' @export
split.kalo <- function(x, f, drop = FALSE, ...) {
  kind_of(x)
  split.default(x, f, drop = drop, ...)
}

#' @export
rev.kalo <- function(x) {
  like(rev(raw_of(x)), x)
}

#' @export
`length<-.kalo` <- function(x, value) {
  like(`length<-`(raw_of(x), value), x)
}

#' @export
Ops.kalo <- function(e1, e2) {
  if (!missing(e2)) {
    e1 <- from_base(e1, .Generic, sys.call())
    e2 <- from_base(e2, .Generic, sys.call())
  }
  if (inherits(e1, "kalo_tinterval") || (!missing(e2) && inherits(e2, "kalo_tinterval")))
    return(tint_ops(e1, if (!missing(e2)) e2, .Generic, missing(e2), sys.call()))
  if (inherits(e1, "kalo_tdiff") || (!missing(e2) && inherits(e2, "kalo_tdiff")))
    return(kalo_arith(e1, e2, .Generic, missing(e2)))
  cmp <- .Generic %in% c("==", "!=", "<", ">", "<=", ">=")
  if (cmp) {
    check_lengths(list(e1, e2), sys.call(), .Generic)
    k <- if (is_kalo(e1)) e1 else e2
    a <- if (is_kalo(e1) && identical(kind_of(e1), kind_of(k))) raw_of(e1) else cast_to(e1, k, "e1")
    b <- if (is_kalo(e2) && identical(kind_of(e2), kind_of(k))) raw_of(e2) else cast_to(e2, k, "e2")
    return(get(.Generic, envir = baseenv())(a, b))
  }
  if (.Generic %in% c("+", "-")) return(kalo_arith(e1, e2, .Generic, missing(e2)))
  k <- if (is_kalo(e1)) kind_of(e1) else kind_of(e2)
  kalo_stop(sprintf("`%s` is not defined for a kalo %s; time indices take comparisons and `+`/`-`.\nUse `as.integer()` or `as.numeric()` for the raw values.",
                    .Generic, k), sys.call(), "operator")
}

#' @export
Summary.kalo <- function(..., na.rm = FALSE) {
  args <- list(...)
  x <- args[[1L]]
  if (is_kalo(x)) kind_of(x)
  if (!.Generic %in% c("range", "min", "max")) {
    kalo_stop(sprintf("`%s()` is not defined for a kalo %s; use `range()`, `min()` or `max()`.", .Generic,
                      kind_of(x)), call = sys.call())
  }
  if (length(args) > 1L) x <- do.call(c.kalo, args)
  r <- .Call(C_range, raw_of(x), isTRUE(na.rm))
  r <- switch(.Generic, min = r[1L], max = r[2L], r)
  like(r, x)
}

#' @export
str.kalo <- function(object, ...) {
  kind_of(object)
  n <- length(object)
  cat(sprintf(" %s [1:%d] %s%s\n", oldClass(object)[1L], n,
              paste(format(object[seq_len(min(n, 5L))]), collapse = " "), if (n > 5L) " ..." else ""))
  invisible()
}

#' @export
as.data.frame.kalo <- function(x, row.names = NULL, optional = FALSE, ..., nm = deparse1(substitute(x))) {
  kind_of(x)
  df_column(x, row.names, optional, nm)
}

# A one-column data frame of x; unique names of x become the row names
# unless row names are given.
df_column <- function(x, row.names, optional, nm) {
  nrows <- length(x)
  if (is.null(row.names)) {
    row.names <- if (nrows == 0L) character() else if (!is.null(names(x)) && !anyDuplicated(names(x))) names(x) else
      .set_row_names(nrows)
  }
  if (!is.null(names(x))) names(x) <- NULL
  value <- list(x)
  if (!optional) names(value) <- nm
  structure(value, row.names = row.names, class = "data.frame")
}

#' @export
as.list.kalo <- function(x, ...) {
  kind_of(x)
  lapply(seq_along(x), function(i) x[i])
}

#' @export
as.Date.kalo <- function(x, ...) {
  d <- raw_of(convert_kind(x, kind_of(x), "date"))
  structure(as.double(d), names = names(x), class = "Date")
}

#' @export
as.POSIXct.kalo <- function(x, tz = NULL, ...) {
  if (!is.null(tz)) tz <- check_tz(tz)
  t <- convert_kind(x, kind_of(x), "datetime", tz)
  .POSIXct(`names<-`(raw_of(t), names(x)), tz = zone_attr(t))
}

#' @export
as.POSIXlt.kalo <- function(x, tz = NULL, ...) {
  kind_of(x)
  as.POSIXlt(as.POSIXct.kalo(x, tz = tz))
}

# Means exist for instants, times of day and dates (the day the mean falls
# in); a mean of calendar periods (the mean quarter) is no period, so it is
# an error that says what to use.
#' @export
mean.kalo <- function(x, ...) {
  kind <- kind_of(x)
  if (kind %in% c("year", "quarter", "month", "week")) {
    kalo_stop(sprintf(paste0("`mean()` is not defined for a kalo %s: the mean of %ss is no %s.\n",
                             "Use `median()`, or `mean(as.integer(x))` for the mean raw value."), kind, kind, kind),
              call = sys.call())
  }
  m <- mean(unname(raw_of(x)), ...)
  if (kind == "date") m <- as.integer(floor(m))
  like(m, x)
}

# The lower median: always one of the values, so every kind has one.
#' @export
median.kalo <- function(x, na.rm = FALSE, ...) {
  v <- raw_of(x)
  v <- unname(v)
  if (anyNA(v) && !na.rm) return(like(v[NA_integer_], x))
  v <- v[!is.na(v)]
  r <- if (length(v)) stats::quantile(v, 0.5, type = 1, names = FALSE) else v[NA_integer_]
  storage.mode(r) <- storage.mode(v)
  like(r, x)
}
