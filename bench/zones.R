# Zone-aware operations on 1e6 date-times against lubridate and base R, in
# one process: rounding to 15 minutes, hours, days, weeks and months, local
# fields, printing and reading local texts, in three zones (one with a
# half-hour shift), with the date-times sorted and shuffled. Run by hand:
#   R_LIBS=.lib Rscript bench/zones.R
# Times are medians of bench::mark; ratios are kalo's over the peer's, for
# time and for memory allocated (mem_alloc). Lines whose results differ from
# the peer's are marked; lubridate's weeks start on Sunday by default, so
# weeks are taken with week_start = 1 there. The last lines: the first call
# for a zone (building its table) and UTC floors.
suppressPackageStartupMessages({
  library(kalo)
  library(lubridate)
})

n <- as.numeric(Sys.getenv("KALO_BENCH_N", "1e6"))
zones <- c("Europe/Berlin", "America/New_York", "Australia/Lord_Howe")
set.seed(1)
raw <- as.POSIXct("2020-01-01", tz = "UTC") + round(runif(n, 0, 5 * 365 * 86400))
orders <- list(sorted = order(raw), unsorted = seq_len(n))

rows <- list()
# bench::mark quotes its arguments: wrap each call in a function of no
# arguments so that the two sides are evaluated where the data live.
run <- function(task, zone, ord, fk, fp, peer, same = NA) {
  r <- bench::mark(fk(), fp(), check = FALSE, min_iterations = 3L, max_iterations = 10L, filter_gc = FALSE)
  t <- as.numeric(r$median) * 1e3
  mem <- as.numeric(r$mem_alloc)
  rows[[length(rows) + 1L]] <<- data.frame(task = task, zone = zone, order = ord, peer = peer,
                                           kalo_ms = t[1], peer_ms = t[2], time_ratio = t[1] / t[2],
                                           kalo_mb = mem[1] / 2^20, peer_mb = mem[2] / 2^20,
                                           mem_ratio = mem[1] / mem[2], same = same)
  cat(sprintf("%-22s %-20s %-8s kalo %8.1f ms %7.1f MB | %-13s %8.1f ms %7.1f MB | time %.2f mem %.2f%s\n",
              task, zone, ord, t[1], mem[1] / 2^20, peer, t[2], mem[2] / 2^20, t[1] / t[2],
              mem[1] / mem[2], if (isFALSE(same)) "  (results differ)" else ""))
}
same_instants <- function(a, b) isTRUE(all(as.numeric(a) == as.numeric(b), na.rm = TRUE))

units <- c("15 min", "hour", "day", "week", "month")
for (z in zones) {
  for (o in names(orders)) {
    p <- raw[orders[[o]]]
    attr(p, "tzone") <- z
    k <- kalo(p)
    k <- in_zone(k, z)
    for (u in units) {
      lu <- if (u == "15 min") "15 mins" else u
      run(paste("floor_to", u), z, o, function() floor_to(k, u), function() floor_date(p, lu, week_start = 1),
          "floor_date", same_instants(floor_to(k, u), floor_date(p, lu, week_start = 1)))
      run(paste("ceiling_to", u), z, o, function() ceiling_to(k, u),
          function() ceiling_date(p, lu, week_start = 1, change_on_boundary = FALSE), "ceiling_date",
          same_instants(ceiling_to(k, u), ceiling_date(p, lu, week_start = 1, change_on_boundary = FALSE)))
    }
    run("hour_of", z, o, function() hour_of(k), function() hour(p), "hour",
        identical(as.integer(hour_of(k)), as.integer(hour(p))))
    run("date_of", z, o, function() date_of(k), function() as_date(p), "as_date",
        identical(as.numeric(date_of(k)), as.numeric(as_date(p))))
    run("format", z, o, function() format(k), function() format.POSIXct(p), "format.POSIXct")
    txt <- format(p, "%Y-%m-%d %H:%M:%S")
    run("kalo(text, tz)", z, o, function() kalo(txt, tz = z), function() ymd_hms(txt, tz = z), "ymd_hms",
        same_instants(kalo(txt, tz = z), ymd_hms(txt, tz = z)))
  }
}
pu <- sort(raw)
ku <- kalo(pu)
run("floor_to hour (UTC)", "UTC", "sorted", function() floor_to(ku, "hour"), function() floor_date(pu, "hour"),
    "floor_date", same_instants(floor_to(ku, "hour"), floor_date(pu, "hour")))

# The first call for a zone builds its table from R's database: the cache
# is cleared before each call, which is then timed alone, for the bench's
# five years and for instants spread over 1900-2100.
spread <- as.POSIXct("1900-01-01", tz = "UTC") + sort(runif(1000, 0, 200 * 365.25 * 86400))
for (span in list(list("2020-2025", pu[seq(1, n, length.out = 1000)]), list("1900-2100", spread))) {
  first <- vapply(c(zones, "Pacific/Chatham", "America/St_Johns"), function(z) {
    cache <- get(".tz_cache", envir = asNamespace("kalo"))
    k <- in_zone(kalo(span[[2]]), z)
    min(vapply(1:3, function(i) {
      rm(list = setdiff(ls(cache, all.names = TRUE), c(".names", ".system")), envir = cache)
      t0 <- bench::hires_time()
      hour_of(k)
      (bench::hires_time() - t0) * 1e3
    }, 0))
  }, 0)
  cat(sprintf("first call for a zone, data over %s (ms):", span[[1]]), sprintf("%s %.1f", names(first), first), "\n")
}

res <- do.call(rbind, rows)
out <- Sys.getenv("KALO_BENCH_OUT")
if (nzchar(out)) utils::write.csv(res, out, row.names = FALSE)
