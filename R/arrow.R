# Arrow columns, through the nanoarrow package (a Suggests dependency: every
# call goes through `nanoarrow::`, and the methods for nanoarrow's generics
# are registered in zzz.R only when it is installed).
#
# Kinds Arrow has a type for travel as that type: date as date32, date-time
# as timestamp[us, zone], time of day as time64[us], differences in seconds
# as duration[us]. The others travel as extension types over plain storage
# ("kalo.year", "kalo.quarter", "kalo.month", "kalo.week" over int32,
# "kalo.tdiff" over int32, "kalo.tinterval" over a struct of start and end),
# with JSON metadata that names the kind or unit and the storage's meaning.
#
# Arrow's 64-bit integers (timestamps, durations, time64, date64) have no R
# type, and doubles hold them exactly only below 2^53 (about 285 years of
# microseconds). They are read and written here as four 16-bit pieces, so the
# division of a count into whole seconds and a fraction is exact for every
# value, and a value finer than a microsecond is found, not rounded away.

.arrow_units <- c(s = 1, ms = 1e3, us = 1e6, ns = 1e9)

# The names of kalo's extension types: one per kind with a storage meaning in
# the kind table (the others travel as Arrow's own types), and those of
# differences and intervals.
arrow_ext_names <- function() {
  c(paste0("kalo.", .kinds[!is.na(.kind_facts$arrow_storage)]), "kalo.tdiff", "kalo.tinterval")
}

need_nanoarrow <- function(call = sys.call(sys.parent())) {
  if (!requireNamespace("nanoarrow", quietly = TRUE)) {
    kalo_stop("Arrow conversion needs the nanoarrow package; install it with `install.packages(\"nanoarrow\")`.",
              call, "package")
  }
}

# The errors of Arrow conversions, of family "arrow".
arrow_stop <- function(msg, call) kalo_stop(msg, call, "arrow")

# ---- 64-bit integers ----------------------------------------------------------

# Validity of the elements of an array: TRUE where a value is present.
arrow_valid <- function(a) {
  n <- a$length
  if (a$null_count == 0L || length(a$buffers) == 0L) return(rep.int(TRUE, n))
  bits <- rawToBits(as.raw(a$buffers[[1L]]))
  if (length(bits) == 0L) return(rep.int(TRUE, n))
  as.logical(bits[a$offset + seq_len(n)])
}

# Floor division of the int64 values of an array by d: q (whole units of d)
# and r (0 <= r < d), both exact doubles for |q| < 2^53; NA where missing.
# Values below 2^53 (all but far dates in fine units) convert to doubles
# exactly and divide directly; the quotient of a rounded division is off by
# at most one, which the remainder shows.
int64_div <- function(a, d) {
  s <- nanoarrow::nanoarrow_array_init(nanoarrow::na_int64())
  s <- nanoarrow::nanoarrow_array_modify(s, list(length = a$length, null_count = a$null_count,
                                                 offset = a$offset, buffers = a$buffers[1:2]))
  v <- suppressWarnings(nanoarrow::convert_array(s, double()))
  if (any(abs(v) >= 9007199254740992, na.rm = TRUE)) return(int64_div_exact(a, d))
  if (d == 1) return(list(q = v, r = v * 0))
  q <- floor(v / d)
  r <- v - q * d
  lo <- which(r < 0)
  q[lo] <- q[lo] - 1
  r[lo] <- r[lo] + d
  hi <- which(r >= d)
  q[hi] <- q[hi] + 1
  r[hi] <- r[hi] - d
  list(q = q, r = r)
}

# The same for any int64 value: long division in base 2^16 keeps every
# partial value below 2^47.
int64_div_exact <- function(a, d) {
  n <- a$length
  b <- as.raw(a$buffers[[2L]])
  b <- b[8 * a$offset + seq_len(8 * n)]
  p <- readBin(b, "integer", n = 4L * n, size = 2L, signed = FALSE, endian = "little")
  i <- seq.int(1L, by = 4L, length.out = n)
  top <- p[i + 3L]
  t <- top - 65536 * (top >= 32768)
  q <- floor(t / d)
  r <- t - q * d
  for (k in 2:0) {  # the three lower pieces
    t <- r * 65536 + p[i + k]
    qk <- floor(t / d)
    r <- t - qk * d
    q <- q * 65536 + qk
  }
  ok <- arrow_valid(a)
  q[!ok] <- NA
  r[!ok] <- NA
  list(q = q, r = r)
}

# The int64 data buffer of s * m + f for whole doubles s and 0 <= f < m
# (missing values written as 0), in two's complement, built from pieces
# that stay exact: s splits at 2^16 so that s * m never leaves 2^53.
int64_raw <- function(s, f, m) {
  s[is.na(s)] <- 0
  f[is.na(f)] <- 0
  hi <- floor(s / 65536)
  t <- hi * m
  b <- (s - hi * 65536) * m + f
  p0 <- b %% 65536
  t <- t + (b - p0) / 65536
  p1 <- t %% 65536
  t <- (t - p1) / 65536
  p2 <- t %% 65536
  p3 <- ((t - p2) / 65536) %% 65536
  p <- rbind(p0, p1, p2, p3)
  p <- p - 65536 * (p >= 32768)
  writeBin(as.integer(p), raw(), size = 2L, endian = "little")
}

# An array of `schema` from its validity and data buffers.
arrow_build <- function(schema, ok, data) {
  n <- length(ok)
  nulls <- n - sum(ok)
  validity <- if (nulls > 0L) packBits(c(ok, logical((8L - n %% 8L) %% 8L)), "raw") else raw()
  a <- nanoarrow::nanoarrow_array_init(schema)
  nanoarrow::nanoarrow_array_modify(a, list(length = n, null_count = nulls, offset = 0L,
                                            buffers = list(validity, data)))
}

# Integer values of an array whose storage is int32 (date32, time32 and the
# extension types), read as plain int32.
arrow_int32 <- function(a) {
  s <- nanoarrow::nanoarrow_array_init(nanoarrow::na_int32())
  s <- nanoarrow::nanoarrow_array_modify(s, list(length = a$length, null_count = a$null_count,
                                                 offset = a$offset, buffers = a$buffers[1:2]))
  nanoarrow::convert_array(s, integer())
}

# ---- kalo to Arrow ------------------------------------------------------------

json_meta <- function(...) {
  v <- c(...)
  paste0("{", paste0("\"", names(v), "\":\"", v, "\"", collapse = ","), "}")
}

ext_meta <- function(p) {
  m <- p$extension_metadata
  if (is.null(m)) "" else if (is.raw(m)) rawToChar(m) else as.character(m)
}

json_field <- function(meta, key) {
  m <- regmatches(meta, regexec(sprintf("\"%s\"[[:space:]]*:[[:space:]]*\"([^\"]*)\"", key), meta))[[1L]]
  if (length(m) == 2L) m[[2L]] else NA_character_
}

ext_type <- function(storage, name, meta) {
  nanoarrow::na_extension(storage, name, meta)
}

# The Arrow type of a kind's values (intervals of it use the same type for
# both bounds, without the extension for the integer kinds).
kind_type <- function(kind, tz, plain = FALSE) {
  switch(kind,
         date = nanoarrow::na_date32(),
         datetime = nanoarrow::na_timestamp("us", timezone = resolve_tz(if (is.null(tz)) "" else tz)),
         time = nanoarrow::na_time64("us"),
         if (plain) nanoarrow::na_int32() else
           ext_type(nanoarrow::na_int32(), paste0("kalo.", kind),
                    json_meta(kind = kind, storage = .kind_facts$arrow_storage[[kind]])))
}

arrow_schema_of <- function(x) {
  if (is_tinterval(x)) {
    k <- tint_kind(x)
    tz <- zone_attr(x)
    t <- kind_type(k, tz, plain = TRUE)
    meta <- if (k == "datetime") json_meta(kind = k, tz = resolve_tz(tz)) else json_meta(kind = k)
    return(ext_type(nanoarrow::na_struct(list(start = t, end = t)), "kalo.tinterval", meta))
  }
  if (inherits(x, "kalo_tdiff")) {
    u <- attr(x, "unit", exact = TRUE)
    if (u == "second") return(nanoarrow::na_duration("us"))
    return(ext_type(nanoarrow::na_int32(), "kalo.tdiff", json_meta(unit = u, storage = paste0("count of ", u, "s"))))
  }
  kind_type(kind_of(x), zone_attr(x))
}

# Whole seconds and microseconds of double seconds, as kalo holds them.
split_us <- function(v) {
  s <- floor(v)
  f <- floor((v - s) * 1e6 + 0.5)
  up <- !is.na(f) & f >= 1e6
  s[up] <- s[up] + 1
  f[up] <- 0
  list(s = s, f = f)
}

# Seconds to counts of a time unit (1, 1e3, 1e6 or 1e9 per second), as an
# int64 array of `schema`; a fraction the unit cannot hold is an error.
seconds_array <- function(v, schema, m, what, call) {
  p <- split_us(unclass(v))
  ok <- !is.na(v)
  if (m < 1e6) {
    bad <- which(ok & p$f %% (1e6 / m) != 0)
    if (length(bad)) {
      arrow_stop(sprintf("%s element %d has a fraction of a second finer than the Arrow unit (%s); write it in a finer unit such as \"us\", or round it first with `floor_to()`.",
                        what, bad[1L], names(.arrow_units)[match(m, .arrow_units)]), call)
    }
  }
  # 2^63 - 1 = top * m + rest: the last count of the unit that fits in 64 bits.
  top <- floor(9223372036854775807 / m)
  rest <- c(`1` = 807, `1000` = 807, `1e+06` = 775807, `1e+09` = 854775807)[[format(m)]]
  fm <- p$f * m / 1e6
  big <- which(ok & (p$s > top | (p$s == top & fm > rest) | p$s < -top - 1 |
                       (p$s == -top - 1 & fm < m - rest - 1)))
  if (length(big)) {
    arrow_stop(sprintf("%s element %d is outside the range of 64-bit counts of the Arrow unit; use a coarser unit such as \"us\".",
                      what, big[1L]), call)
  }
  if (all(abs(p$s) < 9007199254740992 / m / 2, na.rm = TRUE)) {
    # Counts below 2^53 are exact doubles, which nanoarrow writes as int64.
    a <- nanoarrow::as_nanoarrow_array(p$s * m + fm, schema = nanoarrow::na_int64())
    nanoarrow::nanoarrow_array_set_schema(a, schema)
    return(a)
  }
  arrow_build(schema, ok, int64_raw(p$s, fm, m))
}

int32_array <- function(v, schema) {
  a <- nanoarrow::as_nanoarrow_array(unname(v), schema = nanoarrow::na_int32())
  nanoarrow::nanoarrow_array_set_schema(a, schema)
  a
}

# The Arrow array of a kalo vector, as `schema` (by default the type of its
# kind).
kalo_to_arrow <- function(x, schema = NULL, call = sys.call(sys.parent())) {
  schema <- if (is.null(schema)) arrow_schema_of(x) else nanoarrow::as_nanoarrow_schema(schema)
  p <- nanoarrow::nanoarrow_schema_parse(schema)
  what <- sprintf("The %s", sub("^an? ", "", describe(x)))
  ext <- p$extension_name
  if (!is.null(ext)) {
    if (is_tinterval(x) && ext == "kalo.tinterval") {
      st <- schema$children$start
      kids <- list(start = tint_side(x, "start"), end = tint_side(x, "end"))
      if (!tint_kind(x) %in% c("date", "datetime", "time")) kids <- lapply(kids, raw_of)
      arrs <- lapply(kids, function(k) if (is_kalo(k)) kalo_to_arrow(k, st, call) else
        nanoarrow::as_nanoarrow_array(unname(k), schema = st))
      a <- nanoarrow::nanoarrow_array_init(nanoarrow::na_struct(list(start = st, end = st)))
      a <- nanoarrow::nanoarrow_array_modify(a, list(length = length(x), null_count = 0L,
                                                     children = arrs))
      nanoarrow::nanoarrow_array_set_schema(a, schema)
      return(a)
    }
    if (inherits(x, "kalo_tdiff") && ext == "kalo.tdiff" &&
        identical(json_field(ext_meta(p), "unit"), attr(x, "unit", exact = TRUE))) {
      return(int32_array(unclass(raw_of(x)), schema))
    }
    if (is_kalo(x) && ext == paste0("kalo.", kind_of(x))) return(int32_array(raw_of(x), schema))
  } else if (inherits(x, "kalo_tdiff") && attr(x, "unit", exact = TRUE) == "second" && p$type == "duration") {
    return(seconds_array(raw_of(x), schema, .arrow_units[[p$time_unit]], what, call))
  } else if (is_kalo(x)) {
    k <- kind_of(x)
    v <- raw_of(x)
    if (k == "date" && p$type == "date32") return(int32_array(v, schema))
    if (k == "date" && p$type == "date64") {
      return(arrow_build(schema, !is.na(v), int64_raw(as.double(v), 0, 86400000)))
    }
    if (k == "datetime" && p$type == "timestamp") {
      return(seconds_array(v, schema, .arrow_units[[p$time_unit]], what, call))
    }
    if (k == "time" && p$type == "time64") {
      return(seconds_array(v, schema, .arrow_units[[p$time_unit]], what, call))
    }
    if (k == "time" && p$type == "time32") {
      m <- .arrow_units[[p$time_unit]]
      s <- split_us(v)
      bad <- which(!is.na(v) & s$f %% (1e6 / m) != 0)
      if (length(bad)) {
        arrow_stop(sprintf("%s element %d has a fraction of a second finer than the Arrow unit (%s); write it as time64 in \"us\".",
                          what, bad[1L], p$time_unit), call)
      }
      return(int32_array(as.integer(s$s * m + s$f * m / 1e6), schema))
    }
  }
  arrow_stop(sprintf("%s can't be written as the Arrow type %s.\nLeave `schema` NULL to use its own type (%s).",
                    what, format_schema(schema), format_schema(arrow_schema_of(x))), call)
}

format_schema <- function(s) {
  p <- nanoarrow::nanoarrow_schema_parse(s)
  if (!is.null(p$extension_name)) return(p$extension_name)
  paste0(p$type, if (!is.null(p$time_unit)) sprintf("[%s%s]", p$time_unit,
                                                      if (!is.null(p$timezone) && nzchar(p$timezone)) paste0(", ", p$timezone) else ""))
}

# ---- Arrow to kalo ------------------------------------------------------------

# Arrow time zones: names of R's zone database, or fixed offsets "+HH:MM"
# (whole hours map to the Etc/GMT zones, whose sign is inverted by POSIX
# convention). No zone is a wall-clock time: it is read as UTC, so the
# fields read back are those written.
arrow_tz <- function(tz, call) {
  if (is.null(tz) || !nzchar(tz)) return("UTC")
  m <- regmatches(tz, regexec("^([+-])([0-9]{2}):?([0-9]{2})$", tz))[[1L]]
  if (length(m) == 4L) {
    h <- as.integer(m[[3L]])
    if (m[[4L]] != "00") {
      arrow_stop(sprintf("The Arrow zone \"%s\" is an offset that is not a whole number of hours, and R's zone database has no zone for it; convert the column to a named zone or to UTC first.", tz), call)
    }
    # The Etc zones of whole hours run from -12:00 to +14:00; R reads a name
    # beyond them as UTC.
    if (h > (if (m[[2L]] == "+") 14L else 12L)) {
      arrow_stop(sprintf("The Arrow zone \"%s\" is an offset beyond those of R's zone database (-12:00 to +14:00), which has no zone for it; convert the column to a named zone or to UTC first.", tz), call)
    }
    if (h == 0L) return("UTC")
    return(sprintf("Etc/GMT%s%d", if (m[[2L]] == "+") "-" else "+", h))
  }
  check_tz(tz, "the Arrow zone", call)
}

# A kalo vector (or interval or difference) from an array of a kind's Arrow
# type; values out of the kind's range or finer than it are errors, which
# give positions counted from `at` + 1 (a slice of a longer array gives its
# start, so the position is the one in the whole).
arrow_to_kalo <- function(a, call = sys.call(sys.parent()), at = 0) {
  schema <- nanoarrow::infer_nanoarrow_schema(a)
  p <- nanoarrow::nanoarrow_schema_parse(schema)
  ext <- p$extension_name
  if (!is.null(ext) && ext %in% arrow_ext_names()) {
    meta <- ext_meta(p)
    if (ext == "kalo.tinterval") {
      k <- json_field(meta, "kind")
      if (is.na(k) || !k %in% .kinds) arrow_stop(sprintf("The Arrow extension kalo.tinterval has metadata without a valid kind: %s.", meta), call)
      kids <- lapply(a$children[c("start", "end")], function(ch) {
        if (k %in% c("date", "datetime", "time")) raw_of(arrow_to_kalo(ch, call, at)) else
          checked_int(arrow_int32(ch), k, call, at)
      })
      sl <- a$offset + seq_len(a$length)
      tz <- if (k == "datetime") arrow_tz(nanoarrow::nanoarrow_schema_parse(
        nanoarrow::infer_nanoarrow_schema(a$children$start))$timezone, call)
      return(new_tinterval(kids[[1L]][sl], kids[[2L]][sl], k, tz))
    }
    if (ext == "kalo.tdiff") {
      u <- json_field(meta, "unit")
      l <- names(.unit_facts$name)[match(u, .unit_facts$name)]
      if (is.na(l) || l == "t") arrow_stop(sprintf("The Arrow extension kalo.tdiff has metadata without a valid unit: %s.", meta), call)
      v <- arrow_int32(a)
      r <- kc(.unit_facts$validator[[l]], v)
      out_of_range(v, r, sprintf("differences in %ss", u), call, at)
      return(as_tdiff(r, l))
    }
    k <- sub("^kalo[.]", "", ext)
    return(as_index(checked_int(arrow_int32(a), k, call, at), k))
  }
  type <- p$type
  if (type == "date32") return(as_index(checked_int(arrow_int32(a), "date", call, at), "date"))
  if (type == "date64") {
    d <- int64_div(a, 86400000)
    finer(d$r != 0, "date64", "a whole day", call, at)
    return(as_index(checked_int(d$q, "date", call, at), "date"))
  }
  if (type %in% c("timestamp", "time32", "time64", "duration")) {
    m <- .arrow_units[[p$time_unit]]
    if (type == "time32") {
      v <- arrow_int32(a)
      d <- list(q = floor(v / m), r = v %% m)
    } else {
      d <- int64_div(a, m)
    }
    us <- d$r * (1e6 / m)
    if (m > 1e6) finer(us != floor(us), sprintf("%s[%s]", type, p$time_unit), "a microsecond", call, at)
    v <- us * 0.000001 + d$q
    if (type == "duration") {
      # Differences are held by magnitude (as -0.002 is written), not as a
      # floor and a positive fraction.
      neg <- which(d$q < 0 & us > 0)
      v[neg] <- -((1e6 - us[neg]) * 0.000001 + (-d$q[neg] - 1))
      r <- .Call(C_validate_tdiff_t, v)
      out_of_range(v, r, "differences in seconds", call, at)
      return(as_tdiff(r, "t"))
    }
    k <- if (type == "timestamp") "datetime" else "time"
    r <- kc(.kind_facts$validator[[k]], v)
    out_of_range(v, r, if (k == "time") "times of day" else "date-times", call, at)
    return(as_index(r, k, if (k == "datetime") arrow_tz(p$timezone, call)))
  }
  if (type == "interval_month_day_nano") return(arrow_month_day_nano(a, call, at))
  arrow_stop(sprintf(paste0("An Arrow %s array has no kalo kind.\nkalo reads date32, date64, timestamp, ",
                           "time32, time64, duration and interval_month_day_nano arrays and its own extension types (%s)."),
                    format_schema(schema), paste(arrow_ext_names(), collapse = ", ")), call)
}

# Intervals of months, days and nanoseconds as a time difference of the one
# unit every element uses: months, days, or seconds (whole microseconds).
# Elements of several units have no kalo difference and are an error.
arrow_month_day_nano <- function(a, call, at = 0) {
  n <- a$length
  w <- readBin(as.raw(a$buffers[[2L]]), "integer", n = 4 * (a$offset + n), size = 4L, endian = "little")
  w <- matrix(w, nrow = 4L)[, a$offset + seq_len(n), drop = FALSE]
  lo <- as.double(w[3L, ])
  lo[lo < 0] <- lo[lo < 0] + 2^32
  ns <- as.double(w[4L, ]) * 2^32 + lo
  valid <- if (a$null_count != 0L && length(as.raw(a$buffers[[1L]]))) {
    as.logical(rawToBits(as.raw(a$buffers[[1L]])))[a$offset + seq_len(n)]
  } else rep(TRUE, n)
  used <- cbind(w[1L, ] != 0L, w[2L, ] != 0L, ns != 0) & valid
  mixed <- which(rowSums(used) > 1L)
  units <- which(colSums(used) > 0L)
  if (length(mixed) || length(units) > 1L) {
    i <- if (length(mixed)) mixed[1L] else which(used[, units[2L]])[1L]
    kalo_stop(sprintf(paste0("Arrow interval_month_day_nano element %.0f mixes months, days and nanoseconds with the ",
                             "other elements; a kalo time difference has one unit. Convert the column in the source."),
                      at + i), call)
  }
  u <- if (length(units)) units[[1L]] else 3L
  if (u == 3L) {
    finer(valid & ns %% 1000 != 0, "interval_month_day_nano", "a microsecond", call, at)
    v <- ns / 1e9
    v[!valid] <- NA
    r <- .Call(C_validate_tdiff_t, v)
    out_of_range(v, r, "differences in seconds", call, at)
    return(as_tdiff(r, "t"))
  }
  v <- w[u, ]
  v[!valid] <- NA_integer_
  l <- if (u == 1L) "m" else "d"
  r <- kc(.unit_facts$validator[[l]], v)
  out_of_range(v, r, sprintf("differences in %ss", .unit_facts$name[[l]]), call, at)
  as_tdiff(r, l)
}

checked_int <- function(v, kind, call, at = 0) {
  r <- kc(.kind_facts$validator[[kind]], as_int(v))
  out_of_range(v, r, paste0(kind, "s"), call, at)
  r
}

out_of_range <- function(v, r, what, call, at = 0) {
  bad <- which(!is.na(v) & is.na(r))
  if (length(bad)) {
    arrow_stop(sprintf("Arrow element %.0f (%s) is outside the range of kalo %s; see `kalo_limits()`.",
                      at + bad[1L], format(v[bad[1L]], digits = 15), what), call)
  }
}

finer <- function(bad, type, unit, call, at = 0) {
  bad <- which(bad)
  if (length(bad)) {
    arrow_stop(sprintf("Arrow %s element %.0f is finer than %s, which is the finest step kalo holds; round it in the source first.",
                      type, at + bad[1L], unit), call)
  }
}

# A data frame from a struct array: columns of Arrow date and time types
# and kalo's extension types become kalo vectors, others convert as
# nanoarrow converts them.
arrow_frame <- function(a, call) {
  kids <- a$children
  cols <- lapply(kids, function(ch) {
    p <- nanoarrow::nanoarrow_schema_parse(nanoarrow::infer_nanoarrow_schema(ch))
    if (p$type %in% c("date32", "date64", "timestamp", "time32", "time64", "duration", "interval_month_day_nano") ||
        (!is.null(p$extension_name) && p$extension_name %in% arrow_ext_names())) {
      arrow_to_kalo(ch, call)
    } else {
      nanoarrow::convert_array(ch)
    }
  })
  if (a$offset > 0L || any(vapply(cols, NROW, 0L) != a$length)) {
    sl <- a$offset + seq_len(a$length)
    cols <- lapply(cols, function(v) if (is.data.frame(v)) v[sl, , drop = FALSE] else v[sl])
  }
  structure(cols, names = names(kids), row.names = c(NA_integer_, -a$length), class = "data.frame")
}

is_struct_array <- function(a) {
  p <- nanoarrow::nanoarrow_schema_parse(nanoarrow::infer_nanoarrow_schema(a))
  p$type == "struct" && is.null(p$extension_name)
}

#' Time indices from Arrow arrays
#'
#' `kalo()` reads Arrow arrays and streams of the nanoarrow package. Arrow's
#' own date and time types become the matching kind: `date32` and `date64`
#' dates, `timestamp` date-times (any unit; the zone kept, no zone read as
#' UTC), `time32` and `time64` times of day, `duration` time differences in
#' seconds, `interval_month_day_nano` time differences in months, days or
#' seconds (the one of the three its elements use; elements that mix them
#' are an error). kalo's extension types (`kalo.year`, `kalo.quarter`,
#' `kalo.month`, `kalo.week`, `kalo.tdiff`, `kalo.tinterval`) become their
#' kinds again. A struct array (a record batch) or a stream of them becomes a
#' data frame in which those columns are kalo vectors and the others convert
#' as nanoarrow converts them.
#'
#' Values are exact to the microsecond. A value finer than that (a
#' nanosecond timestamp that is not a whole microsecond) or outside a kind's
#' valid range is an error that gives its position: nothing is rounded or
#' turned into NA silently.
#'
#' Going the other way, `nanoarrow::as_nanoarrow_array()` of a kalo vector
#' (or a data frame holding them) gives Arrow's own type where Arrow has one
#' and kalo's extension type otherwise (see the README section "Beyond one
#' machine" for the table); `nanoarrow::convert_array(array, to = <a kalo
#' vector>)` converts to that vector's kind. These methods are registered
#' when nanoarrow is installed.
#'
#' @param x A `nanoarrow_array` or `nanoarrow_array_stream`.
#' @param kind The kind wanted, when it differs from the array's own (for
#'   example "month" from a date32 array); NULL to keep it. Ignored for
#'   record batches.
#' @param ... Passed on to [kalo()] when `kind` is given.
#' @return A kalo vector, `kalo_tdiff` or `kalo_tinterval`; a data frame for
#'   struct arrays and streams.
#' @seealso [batch_aggregate()] to aggregate a stream batch by batch.
#' @name kalo_arrow
#' @examples
#' if (requireNamespace("nanoarrow", quietly = TRUE)) {
#'   m <- kalo(c("2024-07", "2024-08", NA))
#'   a <- nanoarrow::as_nanoarrow_array(m)
#'   print(nanoarrow::infer_nanoarrow_schema(a))
#'   print(kalo(a))
#'   print(kalo(nanoarrow::as_nanoarrow_array(as.Date("2024-07-15")), "quarter"))
#'   print(nanoarrow::convert_array(a, to = kalo("2024-01-01")))  # month starts
#'   df <- data.frame(when = kalo("2024-07-15 13:05:09.25", tz = "UTC"), q = kalo("2024Q3"))
#'   f <- tempfile(fileext = ".arrows")
#'   nanoarrow::write_nanoarrow(df, f)
#'   print(kalo(nanoarrow::read_nanoarrow(f)))
#'   unlink(f)
#' }
NULL

#' @rdname kalo_arrow
#' @export
kalo.nanoarrow_array <- function(x, kind = NULL, ...) {
  call <- sys.call()
  need_nanoarrow(call)
  if (is_struct_array(x)) return(arrow_frame(x, call))
  r <- arrow_to_kalo(x, call)
  if (is.null(kind)) r else kalo(r, kind, ...)
}

#' @rdname kalo_arrow
#' @export
kalo.nanoarrow_array_stream <- function(x, kind = NULL, ...) {
  call <- sys.call()
  need_nanoarrow(call)
  parts <- list()
  while (!is.null(b <- x$get_next())) {
    parts[[length(parts) + 1L]] <- if (is_struct_array(b)) arrow_frame(b, call) else arrow_to_kalo(b, call)
    nanoarrow::nanoarrow_pointer_release(b)
  }
  x$release()
  if (length(parts) == 0L) arrow_stop("The Arrow stream holds no batch, so it has no type to read.", call)
  if (length(parts) == 1L) {
    r <- parts[[1L]]
  } else if (is.data.frame(parts[[1L]])) {
    cols <- lapply(seq_along(parts[[1L]]), function(j) do.call(c, lapply(parts, `[[`, j)))
    r <- structure(cols, names = names(parts[[1L]]), row.names = c(NA_integer_, -length(cols[[1L]])),
                   class = "data.frame")
  } else {
    r <- do.call(c, parts)
  }
  if (is.null(kind) || is.data.frame(r)) r else kalo(r, kind, ...)
}

# ---- methods for nanoarrow's generics (registered in zzz.R) ------------------

arrow_infer_schema <- function(x, ...) arrow_schema_of(x)

arrow_as_array <- function(x, ..., schema = NULL) kalo_to_arrow(x, schema, call = sys.call())

# convert_array(array, to = <kalo prototype>): dispatches on `to`.
arrow_convert <- function(array, to, ...) {
  call <- sys.call()
  r <- arrow_to_kalo(array, call)
  if (is_kalo(to)) {
    if (!is_kalo(r)) arrow_stop(sprintf("Can't convert an Arrow %s array to a kalo %s.",
                                       format_schema(nanoarrow::infer_nanoarrow_schema(array)), kind_of(to)), call)
    r <- kalo(r, kind_of(to))
    if (kind_of(to) == "datetime" && kind_of(r) == "datetime") {
      tz <- zone_attr(to)
      if (!is.null(tz) && nzchar(tz)) zone_attr(r) <- tz
    }
  } else if (inherits(to, "kalo_tdiff")) {
    if (!inherits(r, "kalo_tdiff") || !identical(attr(r, "unit"), attr(to, "unit")))
      arrow_stop(sprintf("Can't convert an Arrow %s array to differences in %ss.",
                        format_schema(nanoarrow::infer_nanoarrow_schema(array)), attr(to, "unit")), call)
  } else if (is_tinterval(to)) {
    if (!is_tinterval(r) || tint_kind(r) != tint_kind(to))
      arrow_stop(sprintf("Can't convert an Arrow %s array to intervals of %ss.",
                        format_schema(nanoarrow::infer_nanoarrow_schema(array)), tint_kind(to)), call)
  }
  r
}

# The prototype of a kalo extension column, so that nanoarrow's own
# conversion of a record batch gives kalo columns.
arrow_ext_ptype <- function(ext, x, ...) {
  p <- nanoarrow::nanoarrow_schema_parse(x)
  meta <- ext_meta(p)
  switch(p$extension_name,
         kalo.tdiff = as_tdiff(integer(), names(.unit_facts$name)[match(json_field(meta, "unit"), .unit_facts$name)]),
         kalo.tinterval = {
           k <- json_field(meta, "kind")
           new_tinterval(if (.kind_facts$double[[k]]) double() else integer(),
                         if (.kind_facts$double[[k]]) double() else integer(), k,
                         if (k == "datetime") json_field(meta, "tz"))
         },
         as_index(integer(), sub("^kalo[.]", "", p$extension_name)))
}

arrow_ext_convert <- function(ext, array, to, ...) arrow_to_kalo(array, sys.call())

arrow_ext_as_array <- function(ext, x, ..., schema = NULL) kalo_to_arrow(x, schema, sys.call())

