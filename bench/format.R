# Speed of the text writers against base R and clock on 1e6 random dates of
# the years 1900 ... 9999 (run by hand: R_LIBS=.lib Rscript bench/format.R).
# Prints the fastest of three runs of each (the least disturbed by other load
# on a shared machine) and the ratio to its baseline.
suppressPackageStartupMessages(library(kalo))
source("bench/helpers.R")
Sys.setenv(TZ = "UTC")
invisible(Sys.setlocale("LC_TIME", "C"))

set.seed(1)
n <- 1e6
d <- sample(seq.int(-25567L, 2932896L), n, replace = TRUE)
dates <- structure(as.double(d), class = "Date")
h <- round(runif(n, 0, 86400), 2)
tt <- .POSIXct(86400 * as.double(d) + h, tz = "UTC")
loc <- c(month.abb, month.name, c("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"),
         c("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"), "AM", "PM")

have_clock <- requireNamespace("clock", quietly = TRUE)

# The floor of a writer: R's own work for the same number of new strings of
# the same lengths. substr() of the writer's texts behind a one-character
# prefix creates each of them afresh, doing little else per string but what
# any writer must: one string creation and one store.
pre_d <- paste0("x", K("yqmwd2char", d, "d"))
pre_t <- paste0("x", K("t2char", d, h, NULL, NULL))
pre_h <- paste0("x", K("h2char", h))
d0 <- rep(0L, n)
h0 <- rep(0, n)

exprs <- list(
  kalo_d = quote(K("yqmwd2char", d, "d")),
  kalo_f = quote(K("format", d, NULL, NULL, NULL, "d", "%Y-%m-%d", loc)),
  kalo_t = quote(K("t2char", d, h, NULL, NULL)),
  kalo_h = quote(K("h2char", h)),
  floor_d = quote(substr(pre_d, 2L, 100L)),
  floor_t = quote(substr(pre_t, 2L, 100L)),
  floor_h = quote(substr(pre_h, 2L, 100L)),
  # t2char when every element gives the same text: R then finds each string
  # in its cache instead of creating it.
  same_t = quote(K("t2char", d0, h0, NULL, NULL)),
  base_d = quote(format(dates)),
  base_t = quote(format(tt, "%Y-%m-%d %H:%M:%OS2"))
)
if (have_clock) exprs$clock_d <- quote(clock::date_format(dates))

# Every round runs every expression once, each after a full collection: a
# run that creates strings must not find the previous run's results still in
# R's string cache (which would turn creating a string into finding it), and
# load from other work falls on all candidates alike. The fastest round of
# each counts. The first round also grows R's heap and string cache, so that
# no candidate alone is charged for that.
rounds <- 5L
times <- matrix(NA_real_, rounds, length(exprs), dimnames = list(NULL, names(exprs)))
for (r in seq_len(rounds)) {
  for (e in names(exprs)) times[r, e] <- system.time(eval(exprs[[e]]), gcFirst = TRUE)[["elapsed"]]
}
best <- apply(times, 2, min)

row <- function(what, k, base, target) {
  cat(sprintf("%-52s %8.3f s  %8.3f s  %6.3f x  (target <= %.2f)\n", what, best[[k]], best[[base]],
              best[[k]] / best[[base]], target))
}
cat(sprintf("%-52s %10s  %10s  %8s\n", "comparison (1e6 dates)", "kalo", "baseline", "ratio"))
if (have_clock) row("yqmwd2char 'd' vs clock::date_format", "kalo_d", "clock_d", 0.5)
row("yqmwd2char 'd' vs base format(<Date>)", "kalo_d", "base_d", 0.08)
row("format '%Y-%m-%d' vs base format(<Date>)", "kalo_f", "base_d", 0.08)
row("t2char vs base format(<POSIXct>, '%OS2')", "kalo_t", "base_t", 0.15)
row("yqmwd2char 'd' vs floor (substr, same texts)", "kalo_d", "floor_d", 1.3)
row("t2char vs floor (substr, same texts)", "kalo_t", "floor_t", 1.3)
row("h2char vs floor (substr, same texts)", "kalo_h", "floor_h", 1.3)
cat(sprintf("t2char with one repeated text: %.3f s, so creating 1e6 distinct R strings costs about %.3f s of %.3f s\n",
            best[["same_t"]], best[["kalo_t"]] - best[["same_t"]], best[["kalo_t"]]))
