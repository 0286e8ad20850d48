# Text parsing: strpkalo and parse on 1e6 texts against peer parsers, timed
# in the same run. Prints each timing and the ratio kalo / peer (below 1 is
# faster). Run by hand after `make install`: R_LIBS=.lib Rscript bench/parse.R
#
# Times are processor seconds (user + system) of the fastest of several
# rounds; every round runs every expression once, so that load from other
# work on a shared machine falls on all of them alike.
suppressPackageStartupMessages(library(kalo))
Sys.setenv(TZ = "UTC")
source("bench/helpers.R")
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
mixed <- ifelse(seq_len(n) %% 2L == 0L, ymd, sprintf("%02d/%02d/%04d", dd, m, y))

# Results agree with the peers before anything is timed.
r_d <- K("strpkalo", ymd, "%Y-%m-%d", "d", 1L, LN, character(), 69L)[[1]]
stopifnot(identical(r_d, d), identical(r_d, as.integer(as.Date(ymd, format = "%Y-%m-%d"))))
r_t <- K("strpkalo", ymdhms, "%Y-%m-%d %H:%M:%S", "t", 1L, LN, character(), 69L)
stopifnot(identical(r_t[[1]], d), identical(r_t[[2]], as.double(s)))
r_p <- K("parse", mixed, c("ymd", "dmy"), "d", 1L, LN, character(), 69L)[[1]]
stopifnot(identical(r_p, d))

exprs <- list(
  k_date = quote(K("strpkalo", ymd, "%Y-%m-%d", "d", 1L, LN, character(), 69L)),
  k_dt = quote(K("strpkalo", ymdhms, "%Y-%m-%d %H:%M:%S", "t", 1L, LN, character(), 69L)),
  k_parse = quote(K("parse", mixed, c("ymd", "dmy"), "d", 1L, LN, character(), 69L)),
  as_date = quote(as.Date(ymd, format = "%Y-%m-%d"))
)
if (has("lubridate")) {
  exprs$fast_date <- quote(lubridate::fast_strptime(ymd, "%Y-%m-%d", lt = FALSE))
  exprs$fast_dt <- quote(lubridate::fast_strptime(ymdhms, "%Y-%m-%d %H:%M:%S", lt = FALSE))
  exprs$pdt <- quote(lubridate::parse_date_time(mixed, c("ymd", "dmy")))
}
if (has("clock"))
  exprs$clock_dt <- quote(clock::naive_time_parse(ymdhms, format = "%Y-%m-%d %H:%M:%S", precision = "second"))

rounds <- 5
times <- matrix(NA_real_, rounds, length(exprs), dimnames = list(NULL, names(exprs)))
for (r in seq_len(rounds)) {
  for (e in names(exprs)) {
    t <- system.time(eval(exprs[[e]]), gcFirst = TRUE)
    times[r, e] <- t[["user.self"]] + t[["sys.self"]]
  }
}
best <- apply(times, 2, min)

report <- function(what, k, peer, peer_name, target) {
  if (!peer %in% names(best)) return(invisible())
  cat(sprintf("%-42s kalo %6.3f s   %-27s %6.3f s   ratio %5.3f (target <= %s)\n",
              what, best[[k]], peer_name, best[[peer]], best[[k]] / best[[peer]], target))
}
cat(sprintf("%g texts per call; processor seconds, fastest of %d rounds\n", n, rounds))
report("strpkalo %Y-%m-%d", "k_date", "as_date", "as.Date(format =)", "0.05")
report("strpkalo %Y-%m-%d", "k_date", "fast_date", "lubridate::fast_strptime", "0.5")
report("strpkalo %Y-%m-%d %H:%M:%S", "k_dt", "fast_dt", "lubridate::fast_strptime", "0.5")
report("strpkalo %Y-%m-%d %H:%M:%S", "k_dt", "clock_dt", "clock::naive_time_parse", "0.2")
report("parse ymd, dmy (half in each order)", "k_parse", "pdt", "lubridate::parse_date_time", "0.5")
