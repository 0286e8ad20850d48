# Common time-series tasks on 1e6 elements, each done the kalo way and the
# way a user of lubridate, clock or base R would write it (data.table where
# it has the natural line). Every line of a task computes the same thing:
# before timing, all lines run on a small sample drawn the same way and the
# results are compared; a disagreement stops the script.
#
# Each tool works on its own classes, built once outside the timing: in every
# line `d` is a date vector, `t` date-times in UTC, `tb` date-times in
# Europe/Berlin (kalo vectors for kalo, Date / POSIXct for the others).
# Lines are written without package prefixes and evaluated with the tool's
# functions in scope. Times are the minimum over repeated runs (bench::mark:
# at least 5 runs of a kalo line and 3 of a peer's, more for fast lines, up
# to 0.3 s or 50 runs). Writes bench/peers.csv (task, tool, code, seconds, ratio to
# kalo) and prints a table of peer / kalo time ratios (> 1: kalo is faster).
#
# Run: make install && R_LIBS=.lib Rscript bench/peers.R   (or make bench-figure)
# Every line names its zone, but the session zone still matters: with TZ
# unset (and no zone service to ask), base R's text and POSIXlt conversions
# run about ten times slower on a container. UTC is what servers usually
# set, so it is set here before any package loads.
if (!nzchar(Sys.getenv("TZ"))) Sys.setenv(TZ = "UTC")
if (!requireNamespace("bench", quietly = TRUE)) stop("bench/peers.R needs the bench package")
suppressPackageStartupMessages({
  for (p in c("kalo", "lubridate", "clock", "data.table")) loadNamespace(p)
})
N <- 1e6
REPS <- c(kalo = 5L, other = 3L)
out_csv <- file.path(if (dir.exists("bench")) "bench" else ".", "peers.csv")

cpu <- grep("^model name", readLines("/proc/cpuinfo", warn = FALSE), value = TRUE)
cpu <- if (length(cpu)) trimws(sub("^[^:]*:", "", cpu[1])) else "unknown CPU"
machine <- sprintf("%s cores (nproc), %s; %s; %s", trimws(system("nproc", intern = TRUE)),
                   cpu, R.version.string, format(Sys.time(), "%Y-%m-%d %H:%M %Z"))
cat("Machine:", machine, "\n")
cat(sprintf("kalo %s, lubridate %s, clock %s, data.table %s; n = %g\n\n",
            packageVersion("kalo"), packageVersion("lubridate"),
            packageVersion("clock"), packageVersion("data.table"), N))

## Input data -------------------------------------------------------------
# Dates uniform over 1900-2099; date-times add a uniform second of the day.
make_data <- function(n, seed = 20240715L) {
  set.seed(seed)
  lo <- as.integer(as.Date("1900-01-01")); hi <- as.integer(as.Date("2099-12-31"))
  draw <- function(k) sample(lo:hi, k, replace = TRUE)
  days <- draw(n)
  secs <- days * 86400 + sample.int(86400L, n, replace = TRUE) - 1
  d <- .Date(as.double(days))
  t <- .POSIXct(secs, tz = "UTC")
  lt <- as.POSIXlt(d)
  # Sorted series: two date vectors with repeats (union, match) and two
  # date-time series with unique stamps, about half of them shared (merge).
  sa <- sort(unique(secs))
  sb <- sort(unique(c(sample(sa, n %/% 2), draw(n - n %/% 2) * 86400 + 43200.5)))
  D <- list(d = d, t = t, tb = .POSIXct(secs, tz = "Europe/Berlin"),
       txt = format(d), dtxt = format(t, "%Y-%m-%d %H:%M:%S"),
       num = as.numeric((lt$year + 1900L) * 10000L + (lt$mon + 1L) * 100L + lt$mday),
       a = .Date(as.double(sort(days))), b = .Date(as.double(sort(draw(n)))),
       x = .Date(as.double(sort(draw(n)))), table = .Date(as.double(sort(unique(draw(n %/% 20))))),
       sa = .POSIXct(sa, tz = "UTC"), sb = .POSIXct(sb, tz = "UTC"))
  # Event times in random order and n / 1000 sorted disjoint windows over
  # them, in UTC seconds (interval matching).
  br <- sort(sample.int(86400L * 366L, 2L * max(n %/% 1000L, 10L))) + 1704067200
  c(D, list(ev = 1704067200 + runif(n, 0, 86400 * 366), ws = br[c(TRUE, FALSE)], we = br[c(FALSE, TRUE)]))
}

# One environment per tool: the inputs in the tool's classes, with the
# tool's functions in scope.
tool_env <- function(tool, D) {
  if (tool == "kalo") {
    K <- function(v, ...) kalo::kalo(v, ...)
    vals <- list(d = K(D$d), t = K(D$t), tb = kalo::in_zone(K(D$t), "Europe/Berlin"),
                 a = K(D$a), b = K(D$b), x = K(D$x), table = K(D$table),
                 A = K(D$sa), B = K(D$sb), ev = kalo::new_kalo(D$ev, "datetime", tz = "UTC"),
                 win = kalo::tinterval(kalo::new_kalo(D$ws, "datetime", tz = "UTC"),
                                       kalo::new_kalo(D$we, "datetime", tz = "UTC")))
  } else if (tool == "data.table") {
    vals <- list(A = data.table::data.table(t = D$sa, va = seq_along(D$sa), key = "t"),
                 B = data.table::data.table(t = D$sb, vb = seq_along(D$sb), key = "t"),
                 W = data.table::data.table(s = D$ws, e = D$we), P = data.table::data.table(t = D$ev))
  } else {
    vals <- D[c("d", "t", "tb", "a", "b", "x", "table")]
    vals$A <- data.frame(t = D$sa, va = seq_along(D$sa))
    vals$B <- data.frame(t = D$sb, vb = seq_along(D$sb))
    vals[c("ev", "ws", "we")] <- D[c("ev", "ws", "we")]
  }
  vals[c("txt", "dtxt", "num")] <- D[c("txt", "dtxt", "num")]
  parent <- if (tool == "base") baseenv() else getNamespace(tool)
  list2env(vals, parent = new.env(parent = parent))
}

## Results in comparable form -------------------------------------------
as_days <- function(r) {
  if (inherits(r, c("kalo", "clock_calendar", "POSIXt"))) r <- as.Date(r)
  as.integer(unclass(r))
}
as_secs <- function(r) {
  if (inherits(r, "kalo")) r <- as.POSIXct(r)
  as.numeric(unclass(r))
}
as_ym <- function(r) {
  if (inherits(r, "Date")) format(r, "%Y-%m") else as.character(format(r))
}
as_int <- function(r) as.integer(unclass(r))
as_join <- function(r) {
  if (inherits(r, "data.table") || !("index" %in% names(r))) r <- setNames(as.list(r), c("index", "xi", "yi"))
  cbind(as_secs(r[["index"]]), as.integer(r[["xi"]]), as.integer(r[["yi"]]))
}

## Tasks: one line per tool, NA where the tool has no such function ------
task <- function(name, norm, kalo, lubridate = NA, clock = NA, base = NA, data.table = NA)
  list(name = name, norm = norm,
       code = c(kalo = kalo, lubridate = lubridate, clock = clock, base = base, data.table = data.table))
tasks <- list(
  task("parse ISO dates", as_days,
       kalo = 'kalo(txt)', lubridate = 'ymd(txt)', clock = 'date_parse(txt)', base = 'as.Date(txt)'),
  task("parse date-times (UTC)", as_secs,
       kalo = 'kalo(dtxt, tz = "UTC")', lubridate = 'ymd_hms(dtxt)',
       clock = 'date_time_parse(dtxt, "UTC")', base = 'as.POSIXct(dtxt, tz = "UTC")'),
  task("read numbers 20240715", as_days,
       kalo = 'kalo(num)', lubridate = 'ymd(num)',
       clock = 'date_parse(as.character(num), format = "%Y%m%d")',
       base = 'as.Date(as.character(num), "%Y%m%d")'),
  # lubridate has no formatter of its own (it uses base format()).
  task("format dates", as.character,
       kalo = 'format(d)', clock = 'date_format(d)', base = 'format(d)'),
  task("year of dates", as_int,
       kalo = 'year_of(d)', lubridate = 'year(d)', clock = 'get_year(d)',
       base = 'as.POSIXlt(d)$year + 1900L'),
  task("month of date-times in Berlin", as_int,
       kalo = 'month_of(tb)', lubridate = 'month(tb)', clock = 'get_month(tb)',
       base = 'as.POSIXlt(tb)$mon + 1L'),
  task("ISO week of dates", as_int,
       kalo = 'week_of(d)', lubridate = 'isoweek(d)',
       clock = 'get_week(as_iso_year_week_day(d))', base = 'as.integer(format(d, "%V"))'),
  task("floor dates to quarter", as_days,
       kalo = 'floor_to(d, "quarter")', lubridate = 'floor_date(d, "quarter")',
       clock = 'as.Date(calendar_start(as_year_quarter_day(d), "quarter"))',
       base = 'as.Date(cut(d, "quarter"))'),
  task("floor date-times to 15 min", as_secs,
       kalo = 'floor_to(t, "minute", 15)', lubridate = 'floor_date(t, "15 minutes")',
       clock = 'date_floor(t, "minute", n = 15)', base = 't - as.numeric(t) %% 900'),
  # Base R has no month arithmetic that clamps to the month's end.
  task("add 1 month, clamped", as_days,
       kalo = 'd + tdiff(1, "month")', lubridate = 'd %m+% months(1)',
       clock = 'add_months(d, 1, invalid = "previous")'),
  task("date to its month", as_ym,
       kalo = 'kalo(d, "month")', lubridate = 'floor_date(d, "month")',
       clock = 'calendar_narrow(as_year_month_day(d), "month")', base = 'format(d, "%Y-%m")'),
  task("union of sorted dates", as_days,
       kalo = 'ord_union(a, b)', base = 'sort(union(a, b))'),
  task("match sorted dates", as_int,
       kalo = 'ord_match(x, table)', base = 'match(x, table)'),
  task("inner join of sorted series", as_join,
       kalo = 'ord_merge(A, B)', base = 'merge(A, B, by = "t")', data.table = 'A[B, nomatch = NULL]'),
  task("daily sequence of 1e6 dates", as_days,
       kalo = 'seq(kalo("1900-01-01"), by = 1, length.out = 1e6)',
       clock = 'date_seq(as.Date("1900-01-01"), by = 1, total_size = 1e6)',
       base = 'seq(as.Date("1900-01-01"), by = "day", length.out = 1e6)'),
  # The window holding each event: 1e6 events, 1000 sorted disjoint windows.
  task("match events to 1000 windows", as_int,
       kalo = 'tint_match(ev, win)',
       base = '{ j <- findInterval(ev, ws); j[j == 0L] <- NA; j[!(ev < we[j])] <- NA; j }',
       data.table = 'W[P, on = .(s <= t, e > t), mult = "first", which = TRUE]')
)
tools <- names(tasks[[1]]$code)

## Check: every line agrees with the kalo line on a small sample ---------
small <- make_data(3000L)
envs <- setNames(lapply(tools, tool_env, D = small), tools)
for (tk in tasks) {
  # On the sample the sequence is shortened, so that it is a check, not a run.
  run <- function(tool) eval(str2lang(sub("1e6", "3000", tk$code[[tool]], fixed = TRUE)), envs[[tool]])
  ref <- tk$norm(run("kalo"))
  for (tool in setdiff(tools[!is.na(tk$code)], "kalo")) {
    got <- tk$norm(run(tool))
    if (!identical(got, ref)) {
      bad <- which(rep_len(got != ref, length(ref)) | is.na(got) != is.na(ref))[1]
      stop(sprintf("%s: %s `%s` disagrees with kalo `%s` (first difference at %s)",
                   tk$name, tool, tk$code[[tool]], tk$code[["kalo"]], bad), call. = FALSE)
    }
  }
}
cat("Check on a sample of 3000: every line of every task agrees with the kalo line.\n\n")
rm(small, envs); invisible(gc())

## Timing on 1e6 elements ------------------------------------------------
big <- make_data(N)
envs <- setNames(lapply(tools, tool_env, D = big), tools)
rm(big); invisible(gc())
best <- function(expr, env, reps) {
  invisible(gc())
  r <- bench::mark(exprs = list(expr), env = env, min_iterations = reps, max_iterations = 50,
                   min_time = 0.3, check = FALSE, memory = FALSE, filter_gc = FALSE)
  as.numeric(r$min)
}
rows <- list()
t0 <- proc.time()[["elapsed"]]
for (tk in tasks) {
  for (tool in tools) {
    code <- tk$code[[tool]]
    if (is.na(code)) next
    s <- best(str2lang(code), envs[[tool]], if (tool == "kalo") REPS[["kalo"]] else REPS[["other"]])
    rows[[length(rows) + 1L]] <- data.frame(task = tk$name, tool = tool, code = code, seconds = s)
  }
  cat(sprintf("  %-30s done (%.0f s so far)\n", tk$name, proc.time()[["elapsed"]] - t0))
}
res <- do.call(rbind, rows)
kalo_s <- res$seconds[res$tool == "kalo"][match(res$task, res$task[res$tool == "kalo"])]
res$ratio <- signif(res$seconds / kalo_s, 3)
res$seconds <- signif(res$seconds, 4)
res$n <- N
write.csv(res, out_csv, row.names = FALSE)
cat(sprintf("\nWrote %s (%d lines timed in %.0f s)\n\n", out_csv, nrow(res),
            proc.time()[["elapsed"]] - t0))

## Table: the kalo line and each peer's time over kalo's ---------------
wide <- data.frame(task = vapply(tasks, `[[`, "", "name"),
                   kalo_line = vapply(tasks, function(tk) tk$code[["kalo"]], ""))
wide$kalo_ms <- sprintf("%.1f", 1e3 * res$seconds[res$tool == "kalo"])
for (tool in setdiff(tools, "kalo")) {
  r <- res[res$tool == tool, ]
  v <- r$ratio[match(wide$task, r$task)]
  wide[[tool]] <- ifelse(is.na(v), "n/a", sprintf("%.3gx", v))
}
options(width = 200)
cat("Peer time / kalo time (> 1: kalo is faster; n/a: the peer has no such function)\n")
print(wide, row.names = FALSE, right = FALSE)
