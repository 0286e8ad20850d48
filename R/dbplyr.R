# kalo verbs as SQL, for lazy tables of DuckDB and Spark SQL through dbplyr:
# typed literals for kalo values in filters (escape methods), and an opt-in
# translation of the rounding, field and shift verbs that follows kalo's own
# rules (blocks of seconds from each midnight, ISO weeks, blocks of months
# counted from year 0, fiscal years, weeks starting on another weekday). The
# SQL reads the stored UTC values: zones other than UTC need an engine with
# zone support and are not translated.

#' kalo verbs in SQL, for DuckDB and Spark SQL
#'
#' `kalo_sql()` translates one call of a kalo verb on a column into SQL that
#' gives what kalo gives on the same values, for use in dbplyr verbs by
#' unquoting: `mutate(slot = !!kalo_sql(floor_to(at, "15 min"), con))`.
#' Translated: [floor_to()] and [ceiling_to()] (all units; `fiscal_start`;
#' `week_start` for blocks of one week), [year_of()], [quarter_of()],
#' [month_of()], [week_of()], [isoyear_of()], [weekday_of()], [day_of()],
#' [hour_of()], [date_of()] and `x + d` or `x - d` for a time difference `d`
#' given by value ([tdiff()] or a variable that holds one).
#'
#' The columns hold UTC instants (`TIMESTAMP`) or dates (`DATE`), as
#' [kalo_db_frame()] writes them; `type` says which. Local fields and rounding
#' in other zones need the engine's zone support (DuckDB's ICU extension,
#' Spark's session zone) and are not translated: convert such columns in R,
#' or floor them in UTC and shift.
#'
#' With dbplyr installed, kalo values in dbplyr expressions are typed SQL
#' literals: dates `DATE '2024-07-15'`, months the `DATE` of their first day,
#' times of day `TIME '13:05:09.250000'`, differences `INTERVAL`s.
#'
#' @param expr A call of one of the verbs above on a column name.
#' @param con A DuckDB connection, a dbplyr connection to Spark SQL, or the
#'   dialect's name, "duckdb" or "spark".
#' @param type "timestamp" or "date": the SQL type of the column.
#' @param env Where the values in `expr` (units, counts, differences) are
#'   looked up.
#' @return SQL text of class `sql`, as dbplyr's `sql()` gives.
#' @examples
#' kalo_sql(floor_to(at, "15 min"), "duckdb")
#' kalo_sql(floor_to(day, "quarter", fiscal_start = 4), "spark", type = "date")
#' kalo_sql(week_of(day), "spark", type = "date")
#' @export
kalo_sql <- function(expr, con, type = c("timestamp", "date"), env = parent.frame()) {
  call <- sys.call()
  expr <- substitute(expr)
  type <- match_choice(type)
  dialect <- sql_dialect(con, call)
  out <- sql_call(expr, dialect, type, env, con, call)
  # dbplyr's class for SQL, without loading dbplyr for it
  structure(out, class = c("sql", "character"))
}

sql_dialect <- function(con, call) {
  if (is.character(con) && length(con) == 1L && con %in% c("duckdb", "spark")) return(con)
  if (inherits(con, "duckdb_connection")) return("duckdb")
  if (inherits(con, c("Spark SQL", "spark_connection", "Hive"))) return("spark")
  kalo_stop(sprintf("`con` must be a DuckDB connection, a Spark connection, \"duckdb\" or \"spark\", not %s.", describe(con)),
            call)
}

# A column name in the dialect's quotes.
sql_ident <- function(x, dialect) {
  if (dialect == "spark") paste0("`", gsub("`", "``", x, fixed = TRUE), "`") else paste0("\"", gsub("\"", "\"\"", x, fixed = TRUE), "\"")
}

.sql_fields <- list(
  year_of = c(duckdb = "year(%s)", spark = "year(%s)"),
  quarter_of = c(duckdb = "quarter(%s)", spark = "quarter(%s)"),
  month_of = c(duckdb = "month(%s)", spark = "month(%s)"),
  week_of = c(duckdb = "week(%s)", spark = "weekofyear(%s)"),
  isoyear_of = c(duckdb = "isoyear(%s)", spark = "year(date_add(to_date(%1$s), 3 - weekday(%1$s)))"),
  weekday_of = c(duckdb = "isodow(%s)", spark = "(weekday(%s) + 1)"),
  day_of = c(duckdb = "day(%s)", spark = "dayofmonth(%s)"),
  hour_of = c(duckdb = "hour(%s)", spark = "hour(%s)"),
  date_of = c(duckdb = "CAST(%s AS DATE)", spark = "to_date(%s)")
)

sql_call <- function(expr, dialect, type, env, con, call) {
  if (!is.call(expr) || !is.name(expr[[1L]])) {
    kalo_stop("`expr` must be a call of a kalo verb on a column, such as `floor_to(at, \"15 min\")`.", call)
  }
  fn <- as.character(expr[[1L]])
  col <- function(e) {
    if (!is.name(e)) kalo_stop(sprintf("The first argument of `%s()` must be a column name.", fn), call)
    sql_ident(as.character(e), dialect)
  }
  if (fn %in% names(.sql_fields)) {
    if (fn == "hour_of" && type == "date") kalo_stop("A date has no hour; `hour_of()` needs a timestamp column.", call)
    x <- col(expr[[2L]])
    return(sprintf(.sql_fields[[fn]][[dialect]], x))
  }
  if (fn %in% c("+", "-") && length(expr) == 3L) {
    d <- eval(expr[[3L]], env)
    if (!inherits(d, "kalo_tdiff") || length(d) != 1L || is.na(d)) {
      kalo_stop(sprintf("In `x %s d`, `d` must be one time difference given by value, e.g. `tdiff(1, \"month\")`, not %s.",
                        fn, describe(d)), call)
    }
    sgn <- if (fn == "-") -1 else 1
    return(sql_shift(col(expr[[2L]]), tdiff_letter(d), sgn * as.double(unclass(raw_of(d))), dialect, type, call))
  }
  if (fn %in% c("floor_to", "ceiling_to")) {
    m <- match.call(function(x, unit, n = 1, fiscal_start = 1L, week_start = 1L) NULL, expr)
    a <- lapply(as.list(m)[-1L], function(e) if (is.name(e) && identical(e, m$x)) e else eval(e, env))
    x <- col(m$x)
    u <- read_unit(a$unit, "unit", call)
    n <- as.double(check_count(if (is.null(a$n)) 1 else a$n, "n", call)) * u$n
    fs <- check_fiscal_start(if (is.null(a$fiscal_start)) 1L else a$fiscal_start, call)
    ws <- check_week_start(if (is.null(a$week_start)) 1L else a$week_start, call)
    return(sql_round(x, u$letter, n, fn == "ceiling_to", fs, ws, dialect, type, call))
  }
  kalo_stop(sprintf("`%s()` has no SQL translation; translated are floor_to, ceiling_to, %s and `x + d`.", fn,
                    paste(names(.sql_fields), collapse = ", ")), call)
}

# x shifted by count units of letter l.
sql_shift <- function(x, l, count, dialect, type, call) {
  cnt <- function(v) formatC(v, format = "f", digits = 0)
  if (l == "t") {
    if (type == "date") kalo_stop("A date moves by days, weeks, months, quarters or years, not by seconds.", call)
    us <- round(count * 1e6)
    return(if (dialect == "duckdb") sprintf("(%s + to_microseconds(CAST(%s AS BIGINT)))", x, cnt(us)) else
      sprintf("timestamp_micros(unix_micros(%s) + %s)", x, cnt(us)))
  }
  if (l %in% c("d", "w")) {
    days <- count * .unit_facts$days[[l]]
    if (type == "date") return(if (dialect == "duckdb") sprintf("(%s + CAST(%s AS INTEGER))", x, cnt(days)) else
      sprintf("date_add(%s, %s)", x, cnt(days)))
    return(if (dialect == "duckdb") sprintf("(%s + to_days(CAST(%s AS INTEGER)))", x, cnt(days)) else
      sprintf("(%s + make_interval(0, 0, 0, %s))", x, cnt(days)))
  }
  months <- count * .unit_facts$months[[l]]
  if (dialect == "duckdb") {
    r <- sprintf("(%s + to_months(CAST(%s AS INTEGER)))", x, cnt(months))
    return(if (type == "date") sprintf("CAST(%s AS DATE)", r) else r)
  }
  if (type == "date") sprintf("add_months(%s, %s)", x, cnt(months)) else sprintf("(%s + make_interval(0, %s))", x, cnt(months))
}

# Pieces of SQL the rounding is built from, per dialect.
sql_date <- function(x, dialect, type) {
  if (type == "date") x else if (dialect == "duckdb") sprintf("CAST(%s AS DATE)", x) else sprintf("to_date(%s)", x)
}
sql_isodow <- function(d, dialect) if (dialect == "duckdb") sprintf("isodow(%s)", d) else sprintf("(weekday(%s) + 1)", d)
sql_add_days <- function(d, k, dialect) {
  if (dialect == "duckdb") sprintf("(%s + CAST(%s AS INTEGER))", d, k) else sprintf("date_add(%s, CAST(%s AS INT))", d, k)
}
sql_make_date <- function(y, m, d, dialect) sprintf("make_date(CAST(%s AS INT), CAST(%s AS INT), %s)", y, m, d)
sql_floor_div <- function(a, b) sprintf("CAST(floor(CAST(%s AS DOUBLE) / %s) AS BIGINT)", a, b)
sql_ceil_div <- function(a, b) sprintf("CAST(ceil(CAST(%s AS DOUBLE) / %s) AS BIGINT)", a, b)
# A date back in the column's type: a timestamp at its midnight.
sql_as_type <- function(d, dialect, type) {
  if (type == "date") d else if (dialect == "duckdb") sprintf("CAST(%s AS TIMESTAMP)", d) else sprintf("to_timestamp(%s)", d)
}

sql_round <- function(x, l, n, up, fs, ws, dialect, type, call) {
  if (l == "t") {
    if (type == "date") kalo_stop("A date can't be rounded to seconds; it rounds to days and longer units.", call)
    if (!(n <= 86400)) kalo_stop("Blocks of seconds can be at most a day (86400 s).", call)
    w <- round(n * 1e6)
    if (dialect == "duckdb") {
      day0 <- sprintf("date_trunc('day', %s)", x)
      if (!up) return(sprintf("time_bucket(to_microseconds(CAST(%.0f AS BIGINT)), %s, %s)", w, x, day0))
      off <- sprintf("(epoch_us(%s) - epoch_us(%s))", x, day0)
      k <- sql_ceil_div(off, sprintf("%.0f", w))
      return(sprintf("least(%s + to_microseconds(%s * CAST(%.0f AS BIGINT)), %s + INTERVAL 1 DAY)", day0, k, w, day0))
    }
    day0 <- sprintf("date_trunc('DAY', %s)", x)
    off <- sprintf("(unix_micros(%s) - unix_micros(%s))", x, day0)
    k <- if (up) sql_ceil_div(off, sprintf("%.0f", w)) else sql_floor_div(off, sprintf("%.0f", w))
    r <- sprintf("timestamp_micros(unix_micros(%s) + %s * %.0f)", day0, k, w)
    if (up) r <- sprintf("least(%s, timestamp_micros(unix_micros(%s) + 86400000000))", r, day0)
    return(r)
  }
  d <- sql_date(x, dialect, type)
  # Is x the first instant of its date (always, for a date column)?
  midnight <- if (type == "date") NULL else sprintf("(%s = %s)", x, sql_as_type(d, dialect, type))
  on_start <- function(start_test) {
    if (is.null(midnight)) start_test else sprintf("(%s AND %s)", start_test, midnight)
  }
  if (l %in% c("y", "q", "m")) {
    len <- n * .unit_facts$months[[l]]
    shift <- if (fs != 1L && l %in% c("y", "q")) (fs - 1L) - 12L else 0L
    m <- sprintf("(year(%s) * 12 + month(%s) - 1 - (%d))", d, d, shift)
    if (up) {
      first <- on_start(sprintf("(day(%s) = 1)", if (dialect == "spark") d else d))
      m <- sprintf("(%s + CASE WHEN %s THEN 0 ELSE 1 END)", m, first)
      b <- sprintf("(%s * %.0f + (%d))", sql_ceil_div(m, sprintf("%.0f", len)), len, shift)
    } else {
      b <- sprintf("(%s * %.0f + (%d))", sql_floor_div(m, sprintf("%.0f", len)), len, shift)
    }
    y <- sql_floor_div(b, "12")
    r <- sql_make_date(y, sprintf("(%s - %s * 12 + 1)", b, y), "1", dialect)
    return(sql_as_type(r, dialect, type))
  }
  if (l == "d" && !n %in% engine_fact("day_blocks")) {
    kalo_stop(sprintf("Blocks of days must be %s days.", paste_or(engine_fact("day_blocks"))), call)
  }
  if (l == "w" && n != 1 && ws != 1L) {
    kalo_stop("Blocks of several weeks starting on another weekday than Monday have no SQL translation.", call)
  }
  # The start of the block holding date d, as a date.
  block_floor <- function(d) {
    dow <- sql_isodow(d, dialect)
    if (l == "w" && n == 1) return(sql_add_days(d, sprintf("-((%s - %d + 7) %% 7)", dow, ws), dialect))
    if (l == "w") {
      # Monday of ISO week 1 of d's ISO year, then whole blocks of n weeks
      # (week 53 in the block of week 52).
      iy <- if (dialect == "duckdb") sprintf("isoyear(%s)", d) else sprintf("year(date_add(%1$s, 3 - weekday(%1$s)))", d)
      wk <- if (dialect == "duckdb") sprintf("week(%s)", d) else sprintf("weekofyear(%s)", d)
      j4 <- sql_make_date(iy, "1", "4", dialect)
      mon1 <- sql_add_days(j4, sprintf("-(%s - 1)", sql_isodow(j4, dialect)), dialect)
      blk <- sprintf("(%s * %.0f)", sql_floor_div(sprintf("(least(%s, 52) - 1)", wk), sprintf("%.0f", n)), n)
      return(sql_add_days(mon1, sprintf("%s * 7", blk), dialect))
    }
    back <- switch(as.character(n),
                   "1" = "0",
                   "2" = sprintf("CASE %s WHEN 7 THEN 2 WHEN 2 THEN 1 WHEN 4 THEN 1 WHEN 6 THEN 1 ELSE 0 END", dow),
                   "3" = sprintf("CASE WHEN %1$s <= 3 THEN %1$s - 1 ELSE %1$s - 4 END", dow),
                   "7" = sprintf("(%s - 1)", dow),
                   "15" = sprintf("CASE WHEN day(%1$s) <= 15 THEN day(%1$s) - 1 ELSE day(%1$s) - 16 END", d),
                   "30" = sprintf("(day(%s) - 1)", d))
    sql_add_days(d, sprintf("-(%s)", back), dialect)
  }
  f <- block_floor(d)
  if (!up) return(sql_as_type(f, dialect, type))
  if (l == "w" && n != 1) {
    # The next block of the ISO year, or week 1 of the next one when this
    # block is the year's last.
    iy <- if (dialect == "duckdb") sprintf("isoyear(%s)", d) else sprintf("year(date_add(%1$s, 3 - weekday(%1$s)))", d)
    wk <- if (dialect == "duckdb") sprintf("week(%s)", d) else sprintf("weekofyear(%s)", d)
    blk <- sprintf("(%s * %.0f)", sql_floor_div(sprintf("(least(%s, 52) - 1)", wk), sprintf("%.0f", n)), n)
    j4 <- sql_make_date(sprintf("(%s + 1)", iy), "1", "4", dialect)
    next_year <- sql_add_days(j4, sprintf("-(%s - 1)", sql_isodow(j4, dialect)), dialect)
    nxt <- sprintf("CASE WHEN %s + %.0f + 1 <= 52 THEN %s ELSE %s END", blk, n,
                   sql_add_days(f, sprintf("%.0f", 7 * n), dialect), next_year)
  } else {
    # A date this far after the block's start lies in the next block, for
    # every length the blocks have.
    span <- if (l == "w") 7 else c("1" = 1, "2" = 3, "3" = 4, "7" = 7, "15" = 16, "30" = 31)[[as.character(n)]]
    nxt <- block_floor(sql_add_days(f, sprintf("%.0f", span), dialect))
  }
  at_start <- on_start(sprintf("(%s = %s)", f, d))
  sql_as_type(sprintf("CASE WHEN %s THEN %s ELSE %s END", at_start, f, nxt), dialect, type)
}

# ---- dbplyr literals -------------------------------------------------------------

escape_kalo <- function(x, parens = NA, collapse = ", ", con = NULL) {
  lit <- if (inherits(x, "kalo") && kind_of(x) == "datetime") {
    us <- round(unname(raw_of(x)) * 1e6)
    s <- us %/% 1e6
    txt <- paste0(format(.POSIXct(s, tz = "UTC"), "%Y-%m-%d %H:%M:%S", tz = "UTC"), sprintf(".%06.0f", us - s * 1e6))
    r <- paste0("TIMESTAMP '", txt, "'")
    r[is.na(us)] <- "NULL"
    r
  } else if (inherits(x, "kalo") && kind_of(x) == "date") {
    r <- paste0("DATE '", format(x), "'")
    r[is.na(x)] <- "NULL"
    r
  } else {
    unclass(dbi_quote_literal(con, x))
  }
  dbplyr::sql_vector(dbplyr::sql(unname(lit)), parens = parens, collapse = collapse, con = con)
}
