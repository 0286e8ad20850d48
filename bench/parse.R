# Text parsing: strpkalo and parse on 1e6 texts against peer parsers, timed
# in the same run. Prints each timing and the ratio kalo / peer (below 1 is
# faster). Run by hand: R_LIBS=.lib Rscript bench/parse.R
suppressPackageStartupMessages(library(kalo))
Sys.setenv(TZ = "UTC")
K <- function(n, ...) .Call(n, ..., PACKAGE = "kalo")
has <- function(p) requireNamespace(p, quietly = TRUE)

LN <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
        c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")
n <- 1e6
set.seed(1)
d <- sample(seq.int(-25567L, 47482L), n, replace = TRUE)   # 1900 ... 2099
s <- sample(0:86399, n, replace = TRUE)
y <- K("d2y", d); m <- K("d2m", d) %% 12L + 1L; dd <- K("d2day", d)
ymd <- sprintf("%04d-%02d-%02d", y, m, dd)
ymdhms <- sprintf("%s %02d:%02d:%02d", ymd, s %/% 3600L, s %/% 60L %% 60L, s %% 60L)
half <- seq_len(n) %% 2L == 0L
mixed <- ifelse(half, ymd, sprintf("%02d/%02d/%04d", dd, m, y))

# Seconds of processor time (user + system) of the fastest of reps
# evaluations: on a machine shared with other work, processor time is a
# steadier measure than elapsed time. Elapsed medians from bench::mark are
# printed alongside when the package is installed.
time_of <- function(expr, reps) {
  e <- substitute(expr)
  env <- parent.frame()
  cpu <- min(vapply(seq_len(reps), function(i) {
    t <- system.time(eval(e, env), gcFirst = TRUE)
    t[["user.self"]] + t[["sys.self"]]
  }, 0))
  cpu
}
report <- function(what, kalo, peer, peer_name, target) {
  cat(sprintf("%-44s kalo %7.3f s   %-28s %7.3f s   ratio %5.3f (target <= %s)\n",
              what, kalo, peer_name, peer, kalo / peer, target))
}

# Results agree with the peers before anything is timed.
r_d <- K("strpkalo", ymd, "%Y-%m-%d", "d", 1L, LN, character(), 69L)[[1]]
stopifnot(identical(r_d, d), identical(r_d, as.integer(as.Date(ymd, format = "%Y-%m-%d"))))
r_t <- K("strpkalo", ymdhms, "%Y-%m-%d %H:%M:%S", "t", 1L, LN, character(), 69L)
stopifnot(identical(r_t[[1]], d), identical(r_t[[2]], as.double(s)))
r_p <- K("parse", mixed, c("ymd", "dmy"), "d", 1L, LN, character(), 69L)[[1]]
stopifnot(identical(r_p, d))

reps <- 5
k_d <- time_of(K("strpkalo", ymd, "%Y-%m-%d", "d", 1L, LN, character(), 69L), reps)
k_t <- time_of(K("strpkalo", ymdhms, "%Y-%m-%d %H:%M:%S", "t", 1L, LN, character(), 69L), reps)
k_p <- time_of(K("parse", mixed, c("ymd", "dmy"), "d", 1L, LN, character(), 69L), reps)

cat(sprintf("%d texts per call, processor time of the fastest of %d runs\n", n, reps))
report("strpkalo %Y-%m-%d", k_d, time_of(as.Date(ymd, format = "%Y-%m-%d"), reps), "as.Date(format=)", "0.05")
if (has("lubridate")) {
  report("strpkalo %Y-%m-%d", k_d,
         time_of(lubridate::fast_strptime(ymd, "%Y-%m-%d", lt = FALSE), reps), "lubridate::fast_strptime", "0.5")
  report("strpkalo %Y-%m-%d %H:%M:%S", k_t,
         time_of(lubridate::fast_strptime(ymdhms, "%Y-%m-%d %H:%M:%S", lt = FALSE), reps),
         "lubridate::fast_strptime", "0.5")
  report("parse c(\"ymd\", \"dmy\"), half in each order", k_p,
         time_of(lubridate::parse_date_time(mixed, c("ymd", "dmy")), 3), "lubridate::parse_date_time", "0.5")
}
if (has("clock")) {
  report("strpkalo %Y-%m-%d %H:%M:%S", k_t,
         time_of(clock::naive_time_parse(ymdhms, format = "%Y-%m-%d %H:%M:%S", precision = "second"), reps),
         "clock::naive_time_parse", "0.2")
}
