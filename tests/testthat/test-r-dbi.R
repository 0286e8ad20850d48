# Kalo columns in databases and Parquet files: the base columns they are
# written as, the record of kinds that reads them back, typed SQL literals,
# and round trips through a real DuckDB when it is installed.

every_db_kind <- function() {
  lim <- function(k) as.vector(unclass(kalo_limits(k)))
  df <- data.frame(v = c(1.5, NA, 3, 4))
  df$year <- new_kalo(c(2024L, NA, lim("year")), "year")
  df$quarter <- new_kalo(c(8099L, NA, lim("quarter")), "quarter")
  df$month <- new_kalo(c(24294L, NA, lim("month")), "month")
  df$week <- new_kalo(c(2900L, NA, lim("week")), "week")
  df$date <- new_kalo(c(19919L, NA, lim("date")), "date")
  df$berlin <- new_kalo(c(1721048709.123456, NA, -0.000001, 1e9), "datetime", tz = "Europe/Berlin")
  df$utc <- new_kalo(c(0, NA, lim("datetime")), "datetime", tz = "UTC")
  df$time <- new_kalo(c(47109.25, NA, 0, 86399.999999), "time")
  df$secs <- tdiff(c(1.5, NA, -86400.000001, -3e11), "sec")
  df$months <- tdiff(c(3L, NA, -2L, 0L), "month")
  df$days <- tdiff(c(45L, NA, -400L, 1L), "day")
  df$tint_month <- tinterval(kalo(c("2024-01", "2024-04", NA, "2024-05")), kalo(c("2024-03", NA, "2025-01", "2024-05")))
  df$tint_dttm <- tinterval(kalo(c("2024-07-15 13:05:09.25", NA, "2024-01-01 00:00", NA), tz = "Asia/Tokyo"),
                            kalo(c("2024-07-15 14:00", "2024-08-01 00:00:00.000001", NA, NA), tz = "Asia/Tokyo"))
  df
}

# Date-times and differences in seconds compared to the microsecond, the
# precision of the database's types; everything else identical.
expect_same_frame <- function(got, want) {
  expect_identical(names(got), names(want))
  for (nm in names(want)) {
    g <- got[[nm]]
    w <- want[[nm]]
    if (inherits(w, c("kalo_datetime", "kalo_tdiff")) && is.double(w)) {
      expect_identical(attributes(g), attributes(w), info = nm)
      expect_identical(round(as.vector(unclass(g)) * 1e6), round(as.vector(unclass(w)) * 1e6), info = nm)
    } else if (inherits(w, "kalo_tinterval") && tint_kind(w) == "datetime") {
      expect_same_frame(data.frame(s = tint_start(g), e = tint_end(g)), data.frame(s = tint_start(w), e = tint_end(w)))
    } else {
      expect_identical(g, w, info = nm)
    }
  }
}

test_that("kalo_db_frame() writes base columns and a record that reads them back", {
  df <- every_db_kind()
  f <- kalo_db_frame(df)
  expect_identical(names(f), c("v", "year", "quarter", "month", "week", "date", "berlin", "utc", "time", "secs", "months",
                               "days", "tint_month_start", "tint_month_end", "tint_dttm_start", "tint_dttm_end"))
  expect_identical(unname(vapply(f, function(v) class(v)[1L], "")),
                   c("numeric", rep("Date", 5), "POSIXct", "POSIXct", "character", "numeric", "integer", "integer",
                     "Date", "Date", "POSIXct", "POSIXct"))
  expect_identical(f$month[1], as.Date("2024-07-01"))
  expect_identical(f$week[1], as.Date("2025-07-28"))   # the Monday of 2025-W31
  expect_identical(f$quarter[1], as.Date("2024-10-01"))
  expect_identical(f$time[c(1, 4)], c("13:05:09.250000", "23:59:59.999999"))
  expect_identical(f$secs[1:3], c(1500000, NA, -86400000001))
  expect_identical(attr(f$berlin, "tzone"), "UTC")
  expect_identical(attr(f, "kalo_kinds"),
                   c(year = "year", quarter = "quarter", month = "month", week = "week", date = "date",
                     berlin = "datetime Europe/Berlin", utc = "datetime UTC", time = "time", secs = "tdiff second",
                     months = "tdiff month", days = "tdiff day", tint_month = "tinterval month",
                     tint_dttm = "tinterval datetime Asia/Tokyo"))
  expect_identical(attr(f, "field_types"), c(time = "TIME", secs = "BIGINT"))
  expect_same_frame(kalo(f), df)
  # the record given as a list, and only some columns
  g <- f
  attributes(g)[c("kalo_kinds", "field_types")] <- NULL
  back <- kalo(g, kinds = list(month = "month", tint_month = "tinterval month"))
  expect_identical(back$month, df$month)
  expect_identical(back$tint_month, df$tint_month)
  expect_identical(back$date, df$date)   # a Date column is a kalo date without a record
  expect_identical(back$time, f$time)
  # a DATE read as a month is the month holding it
  expect_identical(kalo(data.frame(m = as.Date("2024-07-15")), kinds = c(m = "month"))$m, kalo("2024-07"))
  bad <- list(
    list(quote(kalo(g, kinds = list(nope = "month"))), "names the column `nope`, which `x` does not have"),
    list(quote(kalo(g, kinds = list(month = "decade"))), "entry \"decade\" for column `month` names no kind"),
    list(quote(kalo(g, kinds = "month")), "must be a named list or character vector"),
    list(quote(kalo(g, kinds = list(tint_x = "tinterval date"))), "interval `tint_x`, but `x` has no column `tint_x_start`"),
    list(quote(kalo(g, "month")), "`kind` does not apply to a data frame"),
    list(quote(kalo_db_frame(1:3)), "`df` must be a data frame")
  )
  for (b in bad) expect_error(eval(b[[1]]), b[[2]], info = deparse(b[[1]]))
})

test_that("kalo() reads a difftime or hms as a time of day", {
  hms <- structure(c(3600.5, NA, 0, 86399.999999), units = "secs", class = c("hms", "difftime"))
  expect_identical(kalo(hms), new_kalo(c(3600.5, NA, 0, 86399.999999), "time"))
  expect_identical(kalo(as.difftime(c(a = 1.5), units = "hours")), kalo(c(a = "01:30")))
  expect_warning(r <- kalo(as.difftime(c(-1, 24, 2), units = "hours")), "2 times lie outside 00:00 to 24:00 and are NA; the first is element 1")
  expect_identical(r, kalo(c(NA, NA, "02:00")))
  expect_error(kalo(hms, "date"), "reads as a time of day.*tdiff")
})

test_that("typed SQL literals and types for the kinds without a SQL type", {
  skip_if_not_installed("DBI", "1.2")
  con <- DBI::ANSI()
  cases <- list(
    list(kalo(c("2024-07", NA, "0001-01")), c("DATE '2024-07-01'", "NULL", "DATE '0001-01-01'"), "DATE"),
    list(kalo(c("2024Q3", "2024")[1]), "DATE '2024-07-01'", "DATE"),
    list(kalo("2024"), "DATE '2024-01-01'", "DATE"),
    list(kalo("2020-W53"), "DATE '2020-12-28'", "DATE"),
    list(kalo(c("13:05:09.25", NA)), c("TIME '13:05:09.250000'", "NULL"), "TIME"),
    list(tdiff(c(-1.5, NA, 1e-6), "sec"), c("INTERVAL '-1500000 microseconds'", "NULL", "INTERVAL '1 microseconds'"), "BIGINT"),
    list(tdiff(2L, "day"), "INTERVAL '172800000000 microseconds'", "INTEGER"),
    list(tdiff(c(-3L, 1L), "quarter"), c("INTERVAL '-9 months'", "INTERVAL '3 months'"), "INTEGER")
  )
  for (cs in cases) {
    expect_identical(as.character(DBI::dbQuoteLiteral(con, cs[[1]])), cs[[2]], info = cs[[2]][1])
    expect_identical(DBI::dbDataType(con, cs[[1]]), cs[[3]], info = cs[[2]][1])
  }
  # dates are Dates for DBI
  expect_identical(as.character(DBI::dbQuoteLiteral(con, kalo("2024-07-15"))), "'2024-07-15'")
  iv <- tinterval(kalo("2024-01"), kalo("2024-03"))
  expect_error(DBI::dbQuoteLiteral(con, iv), "interval has two ends")
  expect_error(DBI::dbDataType(con, iv), "interval column has two ends")
})

duckdb_con_or_skip <- function() {
  skip_if_not_installed("DBI", "1.2")
  skip_if_not_installed("duckdb")
  skip_if(nzchar(Sys.getenv("KALO_SANITIZE")), "DuckDB is not built with the sanitizers")
  con <- DBI::dbConnect(kalo:::duckdb_driver())
  withr::defer(DBI::dbDisconnect(con, shutdown = TRUE), envir = parent.frame())
  con
}

test_that("every kind goes through a DuckDB table and comes back", {
  con <- duckdb_con_or_skip()
  df <- every_db_kind()
  f <- kalo_db_frame(df)
  DBI::dbWriteTable(con, "t", f, field.types = attr(f, "field_types"))
  types <- DBI::dbGetQuery(con, "SELECT column_name, data_type FROM information_schema.columns WHERE table_name = 't'")
  types <- setNames(types$data_type, types$column_name)
  expect_identical(unname(types[c("month", "week", "date", "berlin", "time", "secs", "months", "tint_month_end")]),
                   c("DATE", "DATE", "DATE", "TIMESTAMP", "TIME", "BIGINT", "INTEGER", "DATE"))
  back <- DBI::dbReadTable(con, "t")
  expect_same_frame(kalo(back, kinds = attr(f, "kalo_kinds")), df)
  # dates and date-times need no conversion: they are Date and POSIXct
  plain <- df[c("date", "berlin")]
  DBI::dbWriteTable(con, "plain", plain)
  expect_identical(DBI::dbGetQuery(con, "DESCRIBE plain")$column_type, c("DATE", "TIMESTAMP"))
  expect_same_frame(kalo(DBI::dbReadTable(con, "plain"), kinds = c(berlin = "datetime Europe/Berlin")), plain)
  expect_identical(as.character(DBI::dbQuoteLiteral(con, kalo("2024-07-15"))), "'2024-07-15'::date")
  expect_identical(as.character(DBI::dbQuoteLiteral(con, kalo("2024-07"))), "DATE '2024-07-01'")
  expect_identical(DBI::dbDataType(con, kalo("2024-07")), "DATE")
  # SQL sees the meaning: months as dates, microseconds as counts
  r <- DBI::dbGetQuery(con, "SELECT month + INTERVAL 1 MONTH AS m, secs - 1 AS s FROM t")
  expect_identical(kalo(r$m[1], "month"), kalo("2024-08"))
  expect_identical(r$s[3:4], c(-86400000002, -300000000000000001))
})

test_that("a plain dbWriteTable() or dbAppendTable() into DuckDB keeps every kind's meaning", {
  con <- duckdb_con_or_skip()
  df <- every_db_kind()
  f <- kalo_db_frame(df)
  DBI::dbWriteTable(con, "direct", df)
  DBI::dbWriteTable(con, "made", f, field.types = attr(f, "field_types"))
  expect_identical(DBI::dbGetQuery(con, "DESCRIBE direct")[1:2], DBI::dbGetQuery(con, "DESCRIBE made")[1:2])
  back <- DBI::dbReadTable(con, "direct")
  expect_same_frame(kalo(back, kinds = attr(f, "kalo_kinds")), df)
  # appending, through either verb, and append = TRUE on a new table
  DBI::dbAppendTable(con, "direct", df)
  DBI::dbWriteTable(con, "direct", df, append = TRUE)
  DBI::dbWriteTable(con, "fresh", df, append = TRUE)
  expect_identical(DBI::dbGetQuery(con, "DESCRIBE fresh")[1:2], DBI::dbGetQuery(con, "DESCRIBE made")[1:2])
  back <- DBI::dbReadTable(con, "direct")
  expect_same_frame(kalo(back, kinds = attr(f, "kalo_kinds")), df[rep(seq_len(nrow(df)), 3), ])
  # the caller's field types win; frames without such columns are DuckDB's alone
  DBI::dbWriteTable(con, "typed", df["month"], field.types = c(month = "VARCHAR"))
  expect_identical(DBI::dbReadTable(con, "typed")$month[c(1, 2, 4)], c("2024-07-01", NA, "9999-12-01"))
  DBI::dbWriteTable(con, "base", data.frame(i = 1:2, d = as.Date(c("2024-07-15", NA)), x = c(0.5, NA)))
  expect_identical(DBI::dbGetQuery(con, "DESCRIBE base")$column_type, c("INTEGER", "DATE", "DOUBLE"))
  DBI::dbWriteTable(con, "base", data.frame(i = 3L, d = as.Date("2024-01-01"), x = 1), append = TRUE)
  expect_identical(DBI::dbReadTable(con, "base")$i, 1:3)
})

test_that("typed literals evaluate in DuckDB to the values they quote", {
  con <- duckdb_con_or_skip()
  vals <- list(kalo("2024-07"), kalo("2024Q3"), kalo("2020-W53"), kalo("2024-07-15"), kalo("13:05:09.25"),
               kalo("2024-07-15 13:05:09.123456", tz = "Europe/Berlin"), tdiff(-1.5, "sec"), tdiff(2L, "day"),
               tdiff(-3L, "quarter"))
  sql <- vapply(vals, function(v) as.character(DBI::dbQuoteLiteral(con, v)), "")
  r <- DBI::dbGetQuery(con, paste("SELECT", paste0(sql, " AS c", seq_along(sql), collapse = ", ")))
  expect_identical(kalo(r$c1, "month"), vals[[1]])
  expect_identical(kalo(r$c2, "quarter"), vals[[2]])
  expect_identical(kalo(r$c3, "week"), vals[[3]])
  expect_identical(kalo(r$c4), vals[[4]])
  expect_identical(kalo(r$c5), vals[[5]])
  expect_identical(round(as.numeric(r$c6) * 1e6), round(as.numeric(vals[[6]]) * 1e6))
  expect_identical(as.numeric(r$c7, units = "secs"), -1.5)
  expect_identical(as.numeric(r$c8, units = "days"), 2)
  d <- DBI::dbGetQuery(con, paste("SELECT CAST(DATE '2024-07-15' +", sql[9], "AS DATE) AS d"))$d
  expect_identical(kalo(d), kalo("2024-07-15") + tdiff(-3L, "quarter"))
})

test_that("Parquet files through DuckDB keep every kind and zone", {
  con <- duckdb_con_or_skip()
  df <- every_db_kind()
  path <- tempfile(fileext = ".parquet")
  on.exit(unlink(path), add = TRUE)
  expect_identical(kalo_write_parquet(df, path, con), path)
  back <- kalo_read_parquet(path, con)
  expect_same_frame(back, df)
  # the record is in the file's key-value metadata, for any reader
  m <- DBI::dbGetQuery(con, sprintf("SELECT decode(key) AS k, decode(value) AS v FROM parquet_kv_metadata('%s')", path))
  expect_match(m$v[m$k == "kalo_kinds"], "\"berlin\":\"datetime Europe/Berlin\"", fixed = TRUE)
  # negative differences and microseconds survive as BIGINT
  s <- DBI::dbGetQuery(con, sprintf("SELECT secs FROM read_parquet('%s')", path))$secs
  expect_identical(s[3:4], c(-86400000001, -3e17))
  # without a connection, a temporary one
  expect_same_frame(kalo_read_parquet(path), df)
})

test_that("Arrow through ADBC into DuckDB and back", {
  skip_if_not_installed("adbcdrivermanager")
  skip_if_not_installed("duckdb")
  skip_if(nzchar(Sys.getenv("KALO_SANITIZE")), "DuckDB is not built with the sanitizers")
  db <- adbcdrivermanager::adbc_database_init(duckdb::duckdb_adbc())
  con <- adbcdrivermanager::adbc_connection_init(db)
  on.exit({
    adbcdrivermanager::adbc_connection_release(con)
    adbcdrivermanager::adbc_database_release(db)
  })
  df <- every_db_kind()
  f <- kalo_db_frame(df)
  adbcdrivermanager::write_adbc(f, con, "t")
  back <- kalo(adbcdrivermanager::read_adbc(con, "SELECT * FROM t"))
  expect_same_frame(kalo(back, kinds = attr(f, "kalo_kinds")), df)
})
