# Units and arithmetic: reading units, x + n, x + tdiff, x - y, diff() and
# seq(). The tdiff class itself is in tdiff.R.

# ---- units ---------------------------------------------------------------------

# Reads a unit: a name ("month", "min"), a text with a count ("15 min",
# "2 weeks", "1 day 2 hours"), a text as kalo prints differences ("3m",
# "0h15m", "1d02h30m") or a tdiff of length one. Gives the unit letter and
# the count of it (seconds for "t").
#
# "m" alone is months, as kalo prints month differences ("3m"); in "0h15m"
# or "1m30s" it is minutes. For the kinds that count minutes (`kind`
# "datetime" or "time") a bare "m" ("15m", "15 m", "m") could be either and
# is refused. The other letters name one unit each: y q w d as calendar
# units, h s as seconds ("2d" is two calendar days, "2d00h" 48 hours).
#
# `sign` says which counts the argument takes: "positive" for blocks, steps
# and units (the default), "nonzero" for the steps of sequences, which may go
# back, "nonnegative" for distances. Texts and tdiffs meet the same check.
read_unit <- function(unit, arg = "unit", call = sys.call(sys.parent()), kind = NULL,
                      sign = c("positive", "nonzero", "nonnegative")) {
  sign <- sign[[1L]]
  u <- NULL
  if (inherits(unit, "kalo_tdiff") && length(unit) == 1L) {
    u <- list(letter = tdiff_letter(unit), n = unclass(raw_of(unit)))
  } else if (is.character(unit) && length(unit) == 1L && !is.na(unit)) {
    check_utf8(unit, arg, call)
    w <- tolower(trimws(unit))
    if (w %in% names(.unit_alias_letter)) {
      l <- .unit_alias_letter[[w]]
      return(list(letter = l, n = if (l == "t") .unit_alias_count[[w]] else 1L))
    }
    p <- .Call(C_parse_tdiff_yqmwd, unit)
    if (!is.null(p) && p[[2L]] == "m" && !is.null(kind) && kind %in% c("datetime", "time") &&
        !grepl("month", unit, fixed = TRUE)) {
      cnt <- if (grepl("[0-9]", unit) && !is.na(p[[1L]])) paste0(p[[1L]], " ") else ""
      fix <- if (kind == "time") sprintf("write \"%smin\" for minutes", cnt) else
        sprintf("write \"%smin\" for minutes or \"%smonth%s\" for months", cnt, cnt,
                if (nzchar(cnt) && p[[1L]] != 1L) "s" else "")
      kalo_stop(sprintf(paste0("`%s` \"%s\" is ambiguous for a kalo %s: a bare \"m\" is months in kalo's ",
                               "printed form (\"3m\") and minutes in \"0h15m\"; %s."),
                        arg, unit, if (kind == "time") "time of day" else "date-time", fix), call, "unit")
    }
    if (is.null(p)) p <- .Call(C_parse_tdiff_t, unit)
    if (!is.null(p) && !is.na(p[[1L]])) u <- list(letter = p[[2L]], n = p[[1L]])
  }
  if (is.null(u)) {
    kalo_stop(sprintf(paste0("`%s` must be a unit such as \"month\", \"day\", \"hour\", or a text with a ",
                             "%s count such as \"15 min\" or \"2 weeks\"; got %s."), arg,
                      .unit_sign_word[[sign]],
                      if (is.character(unit) && length(unit) == 1L) show_value(unit) else describe(unit)), call, "unit")
  }
  n <- u$n
  ok <- !is.na(n) && switch(sign, positive = n > 0, nonzero = n != 0, nonnegative = n >= 0)
  if (!ok) {
    got <- if (is.character(unit)) show_value(unit) else if (is.na(n)) "a missing time difference" else
      sprintf("the time difference %s", format(as_tdiff(n, u$letter)))
    kalo_stop(sprintf("`%s` must be a unit with a %s count, such as \"15 min\" or `tdiff(2, \"week\")`; got %s.",
                      arg, .unit_sign_word[[sign]], got), call, "unit")
  }
  u
}
.unit_sign_word <- c(positive = "positive", nonzero = "non-zero", nonnegative = "non-negative")

# ---- shifting indices ------------------------------------------------------------

# Raw values of x moved by n units of letter l (n validated, recycled with x).
shift_raw <- function(x, l, n, call = sys.call(sys.parent())) {
  kind <- kind_of(x, call)
  how <- .kind_facts$shift_how[[kind]][l]
  if (is.na(how)) {
    kalo_stop(sprintf("A kalo %s can't be shifted by %ss: %s.\nConvert it first, e.g. `kalo(x, \"%s\") + tdiff(1, \"%s\")`.",
                      kind, .unit_facts$name[[l]],
                      if (match(l, names(.unit_facts$name)) > match(.kind_facts$unit[[kind]], names(.unit_facts$name)))
                        sprintf("a %s is finer than a %s", .unit_facts$name[[l]], kind) else
                        sprintf("a %s does not hold whole %ss", .unit_facts$name[[l]], kind),
                      .unit_facts$hint_kind[[l]], .unit_facts$name[[l]]), call)
  }
  how <- how[[1L]]
  f <- .kind_facts$shift_by[[kind]][[l]]
  v <- raw_of(x)
  if (how == "add") {
    if (f != 1) n <- n * as.integer(f)
    return(kc(.kind_facts$validator[[kind]], v + n))
  }
  # The routines read only the values (and names) of x: no copy without the class.
  if (how %in% c("inc_w_by_y", "inc_d_by_m")) return(kc(how, x, if (f != 1) n * as.integer(f) else n))
  # Date-times move on their local calendar and keep their wall-clock time;
  # the new local time is read in the zone by the rule of rezone(): the
  # earlier instant where it exists twice, moved forward by the gap where it
  # does not exist. Where it exists twice, one of them with x's own offset,
  # it keeps that offset, so a zero shift is x itself (each element of x with
  # its own offset, recycled as x is against the shifts).
  tz <- zone_attr(x)
  p <- local_parts(v, tz)
  d <- if (how == "local_m") .Call(C_inc_d_by_m, p$date, n * as.integer(f)) else
    .Call(C_validate_d, p$date + n * as.integer(f))
  l <- d * 86400 + p$time
  u <- local_to_utc(l, tz, keep = p$offset)
  if (length(u) == length(v)) names(u) <- names(v)
  .Call(C_validate_t, u)
}

# x + n, x - n, x + tdiff, x - y and the operators of time differences.
kalo_arith <- function(e1, e2, op, unary, call = sys.call(-1L)) {
  td1 <- inherits(e1, "kalo_tdiff")
  if (unary) {
    if (td1 && op %in% c("-", "+")) {
      l <- tdiff_letter(e1, call)
      return(as_tdiff(if (op == "-") kc(.unit_facts$validator[[l]], -raw_of(e1)) else e1, l))
    }
    kalo_stop(sprintf("Unary `%s` is not defined for %s.", op, describe(e1)), call, "operator")
  }
  td2 <- inherits(e2, "kalo_tdiff")
  k1 <- is_kalo(e1)
  k2 <- is_kalo(e2)
  plain1 <- (is.numeric(e1) || is.logical(e1)) && !is.object(e1)
  plain2 <- (is.numeric(e2) || is.logical(e2)) && !is.object(e2)
  check_lengths(list(e1, e2), call, op)
  if (op %in% c("+", "-")) {
    if (k1 && (td2 || plain2)) {
      l <- if (td2) tdiff_letter(e2, call) else .kind_facts$unit[[kind_of(e1, call)]]
      n <- if (td2) raw_of(e2) else tdiff_counts(e2, l, "e2", call)
      if (op == "-") n <- -n
      # The routines keep the names; the class and zone are set here, on the
      # fresh result, which avoids a copy.
      r <- shift_raw(e1, l, n, call)
      class(r) <- oldClass(e1)
      if (.kind_facts$double[[kind_of(e1, call)]]) zone_attr(r) <- zone_attr(e1)
      return(r)
    }
    if (op == "+" && k2 && (td1 || plain1)) return(kalo_arith(e2, e1, op, FALSE, call))
    if (op == "-" && k1 && k2) {
      if (kind_of(e1, call) != kind_of(e2, call)) {
        kalo_stop(sprintf("Can't subtract a kalo %s from a kalo %s; convert one first, e.g. `kalo(y, \"%s\")`.",
                          kind_of(e2, call), kind_of(e1, call), kind_of(e1, call)), call)
      }
      l <- .kind_facts$unit[[kind_of(e1, call)]]
      return(as_tdiff(kc(.unit_facts$validator[[l]], raw_of(e1) - raw_of(e2)), l))
    }
  }
  if (td1 || td2) {
    l <- tdiff_letter(if (td1) e1 else e2, call)
    if (op %in% c("+", "-", "==", "!=", "<", ">", "<=", ">=") && td1 && td2) {
      a <- same_unit(e2, e1, "e2", call)
      r <- get(op, envir = baseenv())(raw_of(e1), a)
      if (op %in% c("+", "-")) r <- as_tdiff(kc(.unit_facts$validator[[l]], r), l)
      return(r)
    }
    if (op %in% c("==", "!=", "<", ">", "<=", ">=") && (plain1 || plain2)) {
      return(get(op, envir = baseenv())(if (td1) raw_of(e1) else e1, if (td2) raw_of(e2) else e2))
    }
    if (op == "*" && xor(td1, td2) && (plain1 || plain2)) {
      k <- if (td1) e2 else e1
      v <- raw_of(if (td1) e1 else e2)
      if (l == "t") return(as_tdiff(.Call(C_validate_tdiff_t, v * tdiff_counts(k, "t", "e2", call)), l))
      r <- as.double(v) * as_int(k, if (td1) "e2" else "e1", call)
      return(as_tdiff(tdiff_counts(r, l, "e1", call), l))
    }
  }
  kalo_stop(sprintf("`%s` is not defined between %s and %s.\n%s", op, describe(e1), describe(e2),
                    "Time indices take `+`/`-` with whole numbers and tdiffs; tdiffs also compare and multiply by whole numbers."),
            call, "operator")
}

#' @export
diff.kalo <- function(x, lag = 1L, differences = 1L, ...) {
  lag <- check_count(lag, "lag")
  differences <- check_count(differences, "differences")
  l <- .kind_facts$unit[[kind_of(x)]]
  r <- diff(raw_of(x), lag = lag, differences = differences)
  as_tdiff(kc(.unit_facts$validator[[l]], r), l)
}

# ---- sequences ----------------------------------------------------------------------

#' Sequences of time indices
#'
#' `seq()` for kalo vectors: `by` is a number of units of `from`'s own kind
#' (days for dates, seconds for date-times) or a time difference such as
#' `tdiff(1, "month")` or a text such as "2 weeks"; give `to` or
#' `length.out`. Element k is `from` shifted by k times `by`, so a month
#' sequence from a 31st keeps clamping from the start (31 Jan, 29 Feb,
#' 31 Mar, 30 Apr), exactly as `from + tdiff(k, "month")`. Date-times
#' move on their local calendar by the rule of [tdiff()]: a local time shown
#' twice keeps `from`'s offset where it is shown with it, else it is the
#' earlier instant; one inside a gap moves forward by the gap. With `to` the
#' sequence stops at the last element not beyond `to`.
#'
#' @param from A kalo vector of length 1.
#' @param to The end, a kalo of the same kind (or a text read as one).
#' @param by The step: a whole number, a tdiff or a unit text; 1 unit of the
#'   kind by default.
#' @param length.out The number of elements.
#' @param along.with A vector whose length is taken as `length.out`.
#' @param ... Unused.
#' @return A kalo vector of `from`'s kind.
#' @examples
#' seq(kalo("2024-01-31"), by = tdiff(1, "month"), length.out = 4)
#' seq(kalo("2024Q1"), kalo("2025Q4"), by = 2)
#' seq(kalo("2024-07-15 00:00", tz = "UTC"), by = "15 min", length.out = 3)
#' seq(kalo("2024-01-01"), kalo("2024-03-01"), by = "2 weeks")
#' @export
seq.kalo <- function(from, to, by, length.out = NULL, along.with = NULL, ...) {
  call <- sys.call()
  if (length(from) != 1L || is.na(from)) {
    kalo_stop(sprintf("`from` must be a single non-missing kalo value, not one of length %d.", length(from)), call)
  }
  if (!is.null(along.with)) length.out <- length(along.with)
  has_to <- !missing(to) && !is.null(to)
  if (has_to && (length(to) != 1L || is.na(to))) {
    kalo_stop(sprintf("`to` must be a single non-missing value, not %s of length %d.", describe(to), length(to)), call)
  }
  kind <- kind_of(from)
  if (missing(by) || is.null(by)) {
    if (has_to && !is.null(length.out)) {
      to <- cast_to(to, from, "to", call)
      r <- seq(raw_of(from), to, length.out = check_count(length.out, "length.out", call, 0L))
      if (!.kind_facts$double[[kind]]) {
        if (any(r != round(r))) kalo_stop("`from`, `to` and `length.out` must give whole steps; give `by` instead.", call)
        r <- as.integer(round(r))
      }
      return(like(r, from))
    }
    u <- list(letter = .kind_facts$unit[[kind]], n = 1L)
  } else if (inherits(by, "kalo_tdiff") || is.character(by)) {
    u <- read_unit(by, "by", call, kind, sign = "nonzero")
  } else {
    if (!is.numeric(by) || length(by) != 1L || is.na(by) || by == 0)
      kalo_stop(sprintf("`by` must be a single non-zero number, a tdiff or a unit text such as \"2 weeks\", not %s.",
                        describe(by)), call)
    u <- list(letter = .kind_facts$unit[[kind]], n = tdiff_counts(by, .kind_facts$unit[[kind]], "by", call))
    if (is.na(u$n)) {
      kalo_stop(sprintf("`by` must be a step within the range of %ss (about 10000 years either way), not %s.",
                        .unit_facts$name[[u$letter]], format(by)), call)
    }
  }
  step <- u$n
  if (has_to) {
    if (!is.null(length.out)) kalo_stop("Give `to` or `length.out` with `by`, not both.", call)
    to <- cast_to(to, from, "to", call)
    # Sized from the unit's approximate length, then cut at `to`: element k is
    # from + k * by, which moves monotonically with k.
    span <- (as.double(to) - as.double(raw_of(from))) * .kind_facts$step_days[[kind]]
    m <- floor(span / (as.double(step) * .unit_facts$days[[u$letter]]) * 1.01) + 2
    if (is.na(m) || m < 1) m <- 1
    k <- seq.int(0, m)
    fast <- seq_fast(from, u$letter, step, m + 1)
    r <- if (!is.null(fast)) raw_of(fast) else
      shift_raw(from, u$letter, step * (if (u$letter == "t") k else as.integer(k)), call)
    keep <- if (step > 0) r <= to else r >= to
    r <- r[!is.na(keep) & keep]
    return(like(r, from))
  }
  if (is.null(length.out)) kalo_stop("Give `to` or `length.out`.", call)
  n <- check_count(length.out, "length.out", call, 0L)
  fast <- seq_fast(from, u$letter, step, n)
  if (!is.null(fast)) return(fast)
  k <- seq_len(n) - 1L
  if (u$letter == "t") k <- as.double(k)
  r <- shift_raw(from, u$letter, step * k, call)
  like(unname(r), from)
}

# Sequences of the integer kinds that one routine writes whole: steps that
# add a fixed count (days of dates, months of months, ...) and months of
# dates, as kalo vectors of from's kind. NULL for every other sequence, which
# shift_raw() makes.
seq_fast <- function(from, l, step, n) {
  kind <- kind_of(from)
  if (.kind_facts$double[[kind]] || !(n <= .Machine$integer.max)) return(NULL)
  how <- .kind_facts$shift_how[[kind]][l]
  if (!how %in% c("add", "inc_d_by_m")) return(NULL)
  by <- as.double(step) * .kind_facts$shift_by[[kind]][[l]]
  if (!(abs(by) <= .Machine$integer.max)) return(NULL)
  v <- raw_of(from)
  names(v) <- NULL
  r <- if (how == "add") .Call(C_seq_add, v, as.integer(by), as.integer(n), .kind_facts$code[[kind]]) else
    .Call(C_seq_d_by_m, v, as.integer(by), as.integer(n))
  # Classed here, where the routine's result has no other reference, so that
  # R sets the class in place instead of copying the vector.
  class(r) <- .kind_facts$class[[kind]]
  r
}

# Time differences and intervals share the operator method of the indices
# (the same function object), so that R dispatches `date + tdiff`,
# `tdiff + date` and `interval + tdiff` to one method instead of warning
# about incompatible methods and doing its own arithmetic.
#' @rawNamespace S3method(Ops, kalo_tdiff, Ops.kalo)
#' @rawNamespace S3method(Ops, kalo_tinterval, Ops.kalo)
NULL
