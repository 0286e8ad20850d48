# Databases and files that have no type for kalo's calendar kinds: a data
# frame of kalo columns becomes one of base columns that every DBI backend
# stores with its meaning (months as the DATE of their first day, times of
# day as TIME, differences in seconds as BIGINT microseconds, intervals as two
# columns), with a record of the kinds that reads it back; literals in SQL are
# typed; Parquet files through DuckDB keep the record in their metadata.

#' Kalo columns in databases and Parquet files
#'
#' A database has types for dates, date-times, times of day and counts, not
#' for months or ISO weeks. `kalo_db_frame()` turns the kalo columns of a
#' data frame into base columns that every DBI backend stores with their
#' meaning, and records their kinds; `kalo(df, kinds = )` reads them back.
#' Dates and date-times need nothing: they are `Date` and `POSIXct`.
#' With DuckDB, `DBI::dbWriteTable()` and `DBI::dbAppendTable()` of a data
#' frame with such columns convert it this way themselves (with the casts
#' below; `field.types` given by the caller win), since DuckDB's writer would
#' store a month as its bare storage number; frames without them are written
#' by DuckDB's own method unchanged.
#'
#' | kalo | column written | SQL type |
#' |---|---|---|
#' | year, quarter, month, ISO week | `Date` of the first day (a week's Monday) | `DATE` |
#' | date | `Date` | `DATE` |
#' | date-time | `POSIXct` (the instant; the zone kept in the record) | `TIMESTAMP` (UTC, microseconds) |
#' | time of day | text `"13:05:09.250000"` cast on writing | `TIME` |
#' | difference in seconds | microseconds (whole doubles) cast on writing | `BIGINT` |
#' | difference in days, weeks, months, quarters, years | integer counts | `INTEGER` |
#' | interval | two columns `<name>_start`, `<name>_end` of its kind's type | two columns |
#'
#' The record of kinds is a named character vector, attribute `kalo_kinds`
#' of the result and `attr(, "field_types")` the SQL types the casts need,
#' for `DBI::dbWriteTable(con, name, f, field.types = attr(f, "field_types"))`.
#' Its entries read `"month"`, `"datetime Europe/Berlin"`, `"tdiff second"`,
#' `"tdiff month"`, `"time"`, `"tinterval date"`: the same texts `kalo(df,
#' kinds = )` takes, as a named list or character vector; each names a
#' column (an interval the base name of its two columns). A `DATE` read as a
#' month is the month holding it; a `BIGINT` of microseconds is read exactly
#' to the microsecond. Columns of class `Date`, `POSIXct` or `POSIXlt` that
#' the record does not name become kalo dates and date-times.
#'
#' With DBI installed, `DBI::dbQuoteLiteral()` writes typed literals for
#' kalo values (a month as `DATE '2024-07-01'`, its first day, a time of day as
#' `TIME '13:05:09.25'`, differences as `INTERVAL`s, NA as `NULL`) and
#' `DBI::dbDataType()` gives the types above; an interval is refused, as it
#' has two ends. `kalo()` also reads a `difftime` or `hms` as a time of day.
#'
#' `kalo_write_parquet()` writes a data frame to a Parquet file through
#' DuckDB's `COPY ... TO ... (FORMAT parquet)`, keeping the record of kinds
#' in the file's key-value metadata (key `kalo_kinds`), and
#' `kalo_read_parquet()` reads it back with every kind and zone. Differences
#' in seconds go as `BIGINT` microseconds, so negative ones and microseconds
#' survive (a Parquet `INTERVAL` keeps only milliseconds and no sign).
#'
#' @param df A data frame.
#' @param x A data frame of base columns, as read from a database.
#' @param kind For a `difftime` or `hms`, NULL or `"time"` (they read as a time
#'   of day); for a data frame it does not apply (an error when given): the
#'   kinds of its columns are given in `kinds`.
#' @param ... Not used.
#' @param kinds The kinds of the columns: a named list or character vector
#'   of entries as described above. NULL takes `attr(x, "kalo_kinds")`.
#' @param path The Parquet file.
#' @param con An open DuckDB connection (DBI), or NULL for a temporary
#'   in-memory one.
#' @return `kalo_db_frame()` a data frame with attributes `kalo_kinds` and
#'   `field_types`; `kalo()` and `kalo_read_parquet()` a data frame with
#'   kalo columns; `kalo_write_parquet()` the path, invisibly.
#' @examples
#' df <- data.frame(month = kalo(c("2024-07", NA)), wait = tdiff(c(-1.5, 2e-6), "sec"))
#' f <- kalo_db_frame(df)
#' f
#' attr(f, "kalo_kinds")
#' identical(kalo(f), df)
#' @name kalo_db
NULL

#' @rdname kalo_db
#' @export
kalo_db_frame <- function(df) {
  call <- sys.call()
  if (!is.data.frame(df)) kalo_stop(sprintf("`df` must be a data frame, not %s.", describe(df)), call)
  cols <- list()
  kinds <- `names<-`(character(), character())
  types <- kinds
  for (nm in names(df)) {
    v <- df[[nm]]
    if (inherits(v, "kalo_tinterval")) {
      k <- tint_kind(v)
      ends <- list(tint_start(v), tint_end(v))
      names(ends) <- paste0(nm, c("_start", "_end"))
      for (e in names(ends)) {
        w <- db_column(ends[[e]])
        cols[[e]] <- w$value
        if (!is.na(w$type)) types[[e]] <- w$type
      }
      kinds[[nm]] <- paste("tinterval", db_kind_text(ends[[1L]]))
    } else if (is_kalo(v) || inherits(v, "kalo_tdiff")) {
      w <- db_column(v)
      cols[[nm]] <- w$value
      if (!is.na(w$type)) types[[nm]] <- w$type
      kinds[[nm]] <- db_kind_text(v)
    } else {
      cols[[nm]] <- v
    }
  }
  r <- as.data.frame(cols, optional = TRUE, stringsAsFactors = FALSE)
  names(r) <- names(cols)
  row.names(r) <- NULL
  attr(r, "kalo_kinds") <- kinds
  attr(r, "field_types") <- types
  r
}

# The record text of a kalo column's kind.
db_kind_text <- function(v) {
  if (inherits(v, "kalo_tdiff")) return(paste("tdiff", .unit_facts$name[[tdiff_letter(v)]]))
  k <- kind_of(v)
  if (k == "datetime") paste("datetime", zone_attr(v)) else k
}

# One kalo column as the base column a database stores, and the SQL type it
# is cast to on writing (NA: none needed).
db_column <- function(v) {
  if (inherits(v, "kalo_tdiff")) {
    l <- tdiff_letter(v)
    if (l == "t") return(list(value = round(unname(raw_of(v)) * 1e6), type = "BIGINT"))
    return(list(value = unname(raw_of(v)), type = NA_character_))
  }
  k <- kind_of(v)
  if (k == "time") return(list(value = time_text(v), type = "TIME"))
  if (k == "datetime") return(list(value = .POSIXct(unname(raw_of(v)), tz = "UTC"), type = NA_character_))
  list(value = `names<-`(as.Date(v), NULL), type = NA_character_)
}

# Times of day as "HH:MM:SS.ffffff", to the nearest microsecond.
time_text <- function(v) {
  us <- round(unname(raw_of(v)) * 1e6)
  s <- us %/% 1e6
  r <- sprintf("%02d:%02d:%02d.%06d", as.integer(s %/% 3600), as.integer(s %/% 60 %% 60), as.integer(s %% 60),
               as.integer(us - s * 1e6))
  r[is.na(us)] <- NA_character_
  r
}

# Reads the record of kinds into a list of (what, kind, detail).
read_kinds <- function(kinds, call) {
  if (is.list(kinds)) {
    ok <- vapply(kinds, is_one_string, NA)
    if (!all(ok)) kalo_stop("`kinds` must hold one text per column, such as \"month\" or \"datetime UTC\".", call)
    kinds <- unlist(kinds)
  }
  if (!is.character(kinds) || is.null(names(kinds)) || anyNA(kinds) || any(!nzchar(names(kinds)))) {
    kalo_stop(sprintf("`kinds` must be a named list or character vector, e.g. `list(month = \"month\")`, not %s.",
                      describe(kinds)), call)
  }
  kinds
}

#' @rdname kalo_db
#' @export
kalo.data.frame <- function(x, kind = NULL, ..., kinds = NULL) {
  call <- sys.call()
  if (!is.null(kind)) {
    kalo_stop("`kind` does not apply to a data frame; give the kinds of its columns in `kinds`, e.g. `kinds = list(month = \"month\")`.",
              call)
  }
  db_read_frame(x, kinds, call)
}

# The columns of a data frame read as the kinds `kinds` records (by default
# its attribute `kalo_kinds`); errors and warnings of `call`.
db_read_frame <- function(x, kinds, call) {
  if (is.null(kinds)) kinds <- attr(x, "kalo_kinds", exact = TRUE)
  out <- x
  attr(out, "kalo_kinds") <- NULL
  attr(out, "field_types") <- NULL
  # Dates and date-times without a record are kalo dates and date-times.
  for (nm in names(x)) if (inherits(x[[nm]], c("Date", "POSIXt")) && !is_kalo(x[[nm]])) out[[nm]] <- kalo(x[[nm]])
  if (is.null(kinds) || !length(kinds)) return(out)
  kinds <- read_kinds(kinds, call)
  for (nm in names(kinds)) {
    parts <- strsplit(trimws(kinds[[nm]]), " +")[[1L]]
    what <- parts[[1L]]
    detail <- if (length(parts) > 1L) paste(parts[-1L], collapse = " ") else NULL
    if (what == "tinterval") {
      cols <- paste0(nm, c("_start", "_end"))
      miss <- setdiff(cols, names(x))
      if (length(miss)) kalo_stop(sprintf("`kinds` names the interval `%s`, but `x` has no column `%s`.", nm, miss[1L]),
                                  call)
      sub <- if (is.null(detail)) "date" else detail
      ends <- lapply(cols, function(cl) db_read_column(x[[cl]], sub, cl, call))
      iv <- tinterval(ends[[1L]], ends[[2L]])
      pos <- match(cols[1L], names(out))
      out[[cols[1L]]] <- iv
      names(out)[pos] <- nm
      out[[cols[2L]]] <- NULL
    } else {
      if (!nm %in% names(x)) kalo_stop(sprintf("`kinds` names the column `%s`, which `x` does not have.", nm), call)
      out[[nm]] <- db_read_column(x[[nm]], kinds[[nm]], nm, call)
    }
  }
  out
}

# One column read as the kind its record text names.
db_read_column <- function(v, parts, nm, call) {
  parts <- strsplit(trimws(parts), " +")[[1L]]
  what <- parts[[1L]]
  detail <- if (length(parts) > 1L) paste(parts[-1L], collapse = " ") else NULL
  if (what == "tdiff") {
    u <- if (is.null(detail)) "day" else detail
    if (u == "second") {
      if (inherits(v, "difftime")) return(tdiff(v))
      return(tdiff(as.double(v) / 1e6, "sec"))
    }
    return(tdiff(as.double(v), u))
  }
  k <- tryCatch(match_kind(what, null_ok = FALSE), error = function(e)
    kalo_stop(sprintf("`kinds` entry %s for column `%s` names no kind; use e.g. \"month\", \"datetime UTC\", \"tdiff second\" or \"tinterval date\".",
                      show_value(what), nm), call))
  if (k == "datetime") {
    tz <- if (is.null(detail)) "" else detail
    if (inherits(v, "POSIXt")) return(kalo(v, tz = tz))
    return(kalo(v, "datetime", tz = tz))
  }
  if (k == "time" && inherits(v, "difftime")) return(difftime_as_time(v, call))
  kalo(v, k)
}

#' @rdname kalo_db
#' @export
kalo.difftime <- function(x, kind = NULL, ...) {
  if (!is.null(kind) && match_kind(kind) != "time") {
    kalo_stop(sprintf("A difftime reads as a time of day; got `kind = %s`. For a time difference use `tdiff()`.",
                      show_value(kind)))
  }
  # Its warning names the generic's call, kalo(x, ...).
  difftime_as_time(x, sys.call(-1L))
}

# A difftime as times of day; those outside 00:00 to 24:00 become NA, with a
# warning of `call`.
difftime_as_time <- function(x, call) {
  s <- as.double(unclass(x)) * .difftime_secs[[units(x)]]
  names(s) <- names(x)
  bad <- which(!is.na(s) & !(s >= 0 & s < 86400))
  if (length(bad)) {
    warning(simpleWarning(sprintf("%d time%s outside 00:00 to 24:00 %s NA; the first is element %d.", length(bad),
                                  if (length(bad) == 1L) " lies" else "s lie", if (length(bad) == 1L) "and is" else "and are",
                                  bad[1L]), call))
    s[bad] <- NA
  }
  new_kalo(s, "time")
}

# ---- Parquet through DuckDB --------------------------------------------------------

#' @rdname kalo_db
#' @export
kalo_write_parquet <- function(df, path, con = NULL) {
  call <- sys.call()
  path <- check_string(path, "path", call)
  con <- duckdb_con(con, call)
  if (isTRUE(attr(con, "kalo_own"))) on.exit(DBI::dbDisconnect(con, shutdown = TRUE))
  f <- kalo_db_frame(df)
  kinds <- attr(f, "kalo_kinds")
  types <- attr(f, "field_types")
  view <- paste0("kalo_parquet_", paste(sample(letters, 12L, TRUE), collapse = ""))
  duckdb::duckdb_register(con, view, f)
  on.exit(duckdb::duckdb_unregister(con, view), add = TRUE, after = FALSE)
  cols <- vapply(names(f), function(nm) {
    q <- DBI::dbQuoteIdentifier(con, nm)
    if (nm %in% names(types)) sprintf("CAST(%s AS %s) AS %s", q, types[[nm]], q) else q
  }, "")
  meta <- json_object(as.list(kinds))
  sql <- sprintf("COPY (SELECT %s FROM %s) TO %s (FORMAT parquet, KV_METADATA {kalo_kinds: %s})",
                 paste(cols, collapse = ", "), view, DBI::dbQuoteString(con, path), DBI::dbQuoteString(con, meta))
  DBI::dbExecute(con, sql)
  invisible(path)
}

#' @rdname kalo_db
#' @export
kalo_read_parquet <- function(path, con = NULL) {
  call <- sys.call()
  path <- check_string(path, "path", call)
  con <- duckdb_con(con, call)
  if (isTRUE(attr(con, "kalo_own"))) on.exit(DBI::dbDisconnect(con, shutdown = TRUE))
  p <- DBI::dbQuoteString(con, path)
  df <- DBI::dbGetQuery(con, sprintf("SELECT * FROM read_parquet(%s)", p))
  m <- DBI::dbGetQuery(con, sprintf("SELECT decode(value) AS v FROM parquet_kv_metadata(%s) WHERE decode(key) = 'kalo_kinds'", p))
  db_read_frame(df, if (nrow(m)) json_strings(m$v[[1L]]), call)
}

duckdb_con <- function(con, call) {
  if (!is.null(con)) {
    if (!inherits(con, "duckdb_connection")) {
      kalo_stop(sprintf("`con` must be a DuckDB connection (`DBI::dbConnect(duckdb::duckdb())`) or NULL, not %s.",
                        describe(con)), call)
    }
    return(con)
  }
  if (!requireNamespace("duckdb", quietly = TRUE)) {
    kalo_stop("Writing and reading Parquet files needs the duckdb package; install it with `install.packages(\"duckdb\")`.",
              call)
  }
  con <- DBI::dbConnect(duckdb_driver())
  attr(con, "kalo_own") <- TRUE
  con
}

# An in-memory DuckDB driver; where duckdb asks where to keep extensions, in
# a temporary directory, without its message.
duckdb_driver <- function() {
  if ("shared_home" %in% names(formals(duckdb::duckdb))) duckdb::duckdb(shared_home = FALSE) else duckdb::duckdb()
}

# A flat JSON object of strings, and back.
json_object <- function(x) {
  esc <- function(s) paste0("\"", gsub("([\"\\\\])", "\\\\\\1", enc2utf8(s)), "\"")
  paste0("{", paste(esc(names(x)), esc(unlist(x)), sep = ":", collapse = ","), "}")
}

json_strings <- function(s) {
  m <- regmatches(s, gregexpr("\"((?:[^\"\\\\]|\\\\.)*)\"", s, perl = TRUE))[[1L]]
  m <- gsub("\\\\(.)", "\\1", substr(m, 2L, nchar(m) - 1L))
  if (length(m) %% 2L) return(character())
  `names<-`(m[c(FALSE, TRUE)], m[c(TRUE, FALSE)])
}

# ---- DBI methods ---------------------------------------------------------------------

# The kinds with no SQL type of their own. Dates and date-times are Date and
# POSIXct, which every backend quotes and types itself.
.dbi_classes <- c("kalo_year", "kalo_quarter", "kalo_month", "kalo_week", "kalo_time", "kalo_tdiff", "kalo_tinterval")

dbi_data_type <- function(dbObj, obj, ...) {
  if (inherits(obj, "kalo_tinterval")) {
    kalo_stop("An interval column has two ends and no one SQL type; write it with `kalo_db_frame()`, as columns <name>_start and <name>_end.",
              sys.call())
  }
  if (inherits(obj, "kalo_tdiff")) return(if (tdiff_letter(obj) == "t") "BIGINT" else "INTEGER")
  if (kind_of(obj) == "time") "TIME" else "DATE"
}

dbi_quote_literal <- function(conn, x, ...) {
  if (inherits(x, "kalo_tinterval")) {
    kalo_stop("An interval has two ends and is no one SQL literal; quote `tint_start(x)` and `tint_end(x)`.", sys.call())
  }
  if (inherits(x, "kalo_tdiff")) {
    l <- tdiff_letter(x)
    v <- unname(raw_of(x))
    if (l %in% c("t", "d", "w")) {
      s <- v * .unit_facts$secs[[l]]
      us <- round(s * 1e6)
      r <- paste0("INTERVAL '", formatC(us, format = "f", digits = 0), " microseconds'")
    } else {
      m <- v * .unit_facts$months[[l]]
      r <- paste0("INTERVAL '", formatC(m, format = "f", digits = 0), " months'")
    }
    r[is.na(v)] <- "NULL"
    return(DBI::SQL(r, names = names(x)))
  }
  if (kind_of(x) == "time") {
    r <- paste0("TIME '", time_text(x), "'")
    r[is.na(x)] <- "NULL"
    return(DBI::SQL(r, names = names(x)))
  }
  d <- convert_kind(x, kind_of(x), "date")
  r <- paste0("DATE '", format(d), "'")
  r[is.na(d)] <- "NULL"
  DBI::SQL(r, names = names(x))
}

# NULL when `value` has no column that a database would store as a bare number;
# else kalo_db_frame(value).
db_frame_for_write <- function(value) {
  if (!is.data.frame(value)) return(NULL)
  bare <- vapply(value, function(v) inherits(v, .dbi_classes), NA)
  if (!any(bare)) return(NULL)
  kalo_db_frame(value)
}
