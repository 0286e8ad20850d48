# kalo verbs as SQL: the translations give on a real DuckDB what kalo gives in
# R on the same UTC values; typed literals in dbplyr expressions.

# The rounding and shift cases, for date-times (t) and dates (d).
.sql_round_cases <- list(
  t = list(list("sec", 1), list("15 min", 1), list("7 hours", 1), list("0.25 sec", 1), list("hour", 5),
           list("day", 1), list("day", 2), list("day", 3), list("day", 7), list("day", 15), list("day", 30),
           list("week", 1), list("week", 1, week_start = 7), list("week", 2), list("week", 3),
           list("month", 1), list("month", 2), list("quarter", 1), list("year", 1), list("year", 10),
           list("year", 1, fiscal_start = 4), list("quarter", 1, fiscal_start = 2)),
  d = list(list("day", 2), list("day", 3), list("day", 7), list("day", 15), list("day", 30),
           list("week", 1), list("week", 1, week_start = 3), list("week", 2), list("week", 4),
           list("month", 1), list("month", 5), list("quarter", 2), list("year", 1), list("year", 4),
           list("year", 1, fiscal_start = 10), list("quarter", 3, fiscal_start = 3))
)

test_that("the SQL of the translations, in both dialects", {
  cases <- list(
    list(quote(year_of(at)), "duckdb", "year(\"at\")"),
    list(quote(week_of(at)), "spark", "weekofyear(`at`)"),
    list(quote(weekday_of(at)), "spark", "(weekday(`at`) + 1)"),
    list(quote(isoyear_of(day)), "spark", "year(date_add(to_date(`day`), 3 - weekday(`day`)))"),
    list(quote(date_of(at)), "duckdb", "CAST(\"at\" AS DATE)"),
    list(quote(floor_to(at, "15 min")), "duckdb",
         "time_bucket(to_microseconds(CAST(900000000 AS BIGINT)), \"at\", date_trunc('day', \"at\"))"),
    list(quote(floor_to(at, "15 min")), "spark",
         "timestamp_micros(unix_micros(date_trunc('DAY', `at`)) + CAST(floor(CAST((unix_micros(`at`) - unix_micros(date_trunc('DAY', `at`))) AS DOUBLE) / 900000000) AS BIGINT) * 900000000)"),
    list(quote(at + tdiff(-1.5, "sec")), "spark", "timestamp_micros(unix_micros(`at`) + -1500000)"),
    list(quote(at - tdiff(2L, "month")), "duckdb", "(\"at\" + to_months(CAST(-2 AS INTEGER)))")
  )
  for (cs in cases) {
    expect_identical(as.character(eval(bquote(kalo_sql(.(cs[[1]]), .(cs[[2]]))))), cs[[3]], info = deparse(cs[[1]]))
  }
  expect_identical(as.character(kalo_sql(day + tdiff(3L, "day"), "spark", type = "date")), "date_add(`day`, 3)")
  u <- "2 hours"
  expect_identical(as.character(kalo_sql(floor_to(at, u), "duckdb")),
                   "time_bucket(to_microseconds(CAST(7200000000 AS BIGINT)), \"at\", date_trunc('day', \"at\"))")
  bad <- list(
    list(quote(kalo_sql(yday_of(at), "duckdb")), "`yday_of\\(\\)` has no SQL translation"),
    list(quote(kalo_sql(floor_to(at, "week", 2, week_start = 7), "duckdb")), "several weeks starting on another weekday"),
    list(quote(kalo_sql(floor_to(d, "hour"), "duckdb", type = "date")), "can't be rounded to seconds"),
    list(quote(kalo_sql(hour_of(d), "duckdb", type = "date")), "A date has no hour"),
    list(quote(kalo_sql(at + 1, "duckdb")), "must be one time difference given by value"),
    list(quote(kalo_sql(year_of(at), "oracle")), "`con` must be a DuckDB connection"),
    list(quote(kalo_sql(floor_to(at, "4 days"), "duckdb")), "Blocks of days must be 1, 2, 3, 7, 15 or 30")
  )
  for (b in bad) expect_error(eval(b[[1]]), b[[2]], info = deparse(b[[1]]))
})

test_that("kalo values are typed literals in dbplyr expressions", {
  # duckdb, when loaded, warns about an older dbplyr for its own backend; not ours
  skip_if_not(suppressWarnings(requireNamespace("dbplyr", quietly = TRUE)), "dbplyr not installed")
  con <- dbplyr::simulate_dbi()
  cases <- list(
    list(kalo("2024-07-15"), "DATE '2024-07-15'"),
    list(kalo(c("2024-07", NA)), "(DATE '2024-07-01', NULL)"),
    list(kalo("2024-07-15 13:05:09.25", tz = "Europe/Berlin"), "TIMESTAMP '2024-07-15 11:05:09.250000'"),
    list(kalo("13:05"), "TIME '13:05:00.000000'"),
    list(tdiff(2L, "month"), "INTERVAL '2 months'")
  )
  for (cs in cases) expect_identical(as.character(dbplyr::escape(cs[[1]], con = con)), cs[[2]])
  lf <- dbplyr::lazy_frame(d = as.Date("2024-07-15"), con = con)
  q <- dbplyr::sql_render(dplyr::filter(lf, d >= !!kalo("2024-07")))
  expect_match(q, "`d` >= DATE '2024-07-01'", fixed = TRUE)
})

test_that("the translations give on DuckDB what kalo gives in R, for UTC instants and dates", {
  skip_if_not_installed("DBI", "1.2")
  skip_if_not_installed("duckdb")
  skip_if(nzchar(Sys.getenv("KALO_SANITIZE")), "DuckDB is not built with the sanitizers")
  con <- DBI::dbConnect(kalo:::duckdb_driver())
  on.exit(DBI::dbDisconnect(con, shutdown = TRUE))
  n <- 1e5
  set.seed(29)
  # instants of 1900-2100 to the microsecond, with many on boundaries
  t <- round(runif(n, -2208988800, 4102444800) * 1e6) / 1e6
  t[1:20000] <- round(t[1:20000] / 900) * 900
  t[20001:30000] <- round(t[20001:30000] / 86400) * 86400
  d <- sample(-25567:47482, n, replace = TRUE)
  d[1:5000] <- as.integer(as.Date(sprintf("%d-%02d-01", sample(1900:2099, 5000, TRUE), sample(1:12, 5000, TRUE))))
  kt <- new_kalo(t, "datetime", tz = "UTC")
  kd <- new_kalo(d, "date")
  duckdb::duckdb_register(con, "v", data.frame(i = seq_len(n), t = kt, d = kd))
  query <- function(sql) DBI::dbGetQuery(con, paste("SELECT", sql, "AS r FROM v ORDER BY i"))$r
  for (type in c("t", "d")) {
    x <- if (type == "t") kt else kd
    col <- as.name(type)
    sql_type <- if (type == "t") "timestamp" else "date"
    for (cs in .sql_round_cases[[type]]) {
      for (f in c("floor_to", "ceiling_to")) {
        e <- as.call(c(as.name(f), col, cs))
        want <- eval(as.call(c(as.name(f), quote(x), cs)))
        got <- kalo(query(eval(bquote(kalo_sql(.(e), con, type = .(sql_type))))), tz = "UTC")
        if (type == "d") got <- kalo(got, "date")
        expect_identical(unname(got), unname(want), info = deparse(e))
      }
    }
    fields <- c("year_of", "quarter_of", "month_of", "week_of", "isoyear_of", "weekday_of", "day_of",
                if (type == "t") "hour_of")
    for (f in fields) {
      e <- as.call(list(as.name(f), col))
      got <- as.integer(query(eval(bquote(kalo_sql(.(e), con, type = .(sql_type))))))
      expect_identical(got, unname(eval(as.call(list(as.name(f), quote(x))))), info = f)
    }
    shifts <- list(tdiff(3L, "month"), tdiff(-1L, "year"), tdiff(2L, "quarter"), tdiff(-10L, "day"), tdiff(3L, "week"))
    if (type == "t") shifts <- c(shifts, list(tdiff(-1.5, "sec"), tdiff(86400.000001, "sec")))
    for (s in shifts) {
      e <- bquote(.(col) + .(s))
      got <- kalo(query(eval(bquote(kalo_sql(.(e), con, type = .(sql_type))))), tz = "UTC")
      if (type == "d") got <- kalo(got, "date")
      want <- x + s
      if (type == "t") {
        expect_identical(round(as.numeric(got) * 1e6), round(as.numeric(want) * 1e6), info = format(s))
      } else {
        expect_identical(unname(got), unname(want), info = format(s))
      }
    }
  }
  got <- kalo(query(kalo_sql(date_of(t), con)))
  expect_identical(got, date_of(kt))
})
