# Speed of the text writers against base R and clock on 1e6 random dates of
# the years 1900 ... 9999 (run by hand: R_LIBS=.lib Rscript bench/format.R).
# Prints the fastest of three runs of each (the least disturbed by other load
# on a shared machine) and the ratio to its baseline.
suppressPackageStartupMessages(library(kalo))
K <- function(n, ...) .Call(n, ..., PACKAGE = "kalo")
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

have_bench <- requireNamespace("bench", quietly = TRUE)
have_clock <- requireNamespace("clock", quietly = TRUE)
timed <- function(f, reps = 3L) {
  if (have_bench) {
    m <- bench::mark(f(), iterations = reps, check = FALSE, memory = FALSE, filter_gc = FALSE)
    as.double(m$min)
  } else {
    min(vapply(seq_len(reps), function(i) system.time(f())[["elapsed"]], 0))
  }
}

# Warm-up: the first million strings of a session grow R's heap and string
# cache; pay for that before any timing, so no candidate is charged for it.
invisible(K("yqmwd2char", d, "d")); invisible(gc())

t_kalo_d <- timed(function() K("yqmwd2char", d, "d"))
t_base_d <- timed(function() format(dates))
t_clock_d <- if (have_clock) timed(function() clock::date_format(dates)) else NA
t_kalo_f <- timed(function() K("format", d, NULL, NULL, NULL, "d", "%Y-%m-%d", loc))
t_kalo_t <- timed(function() K("t2char", d, h, NULL, NULL))
t_base_t <- timed(function() format(tt, "%Y-%m-%d %H:%M:%OS2"))

# A baseline for what R itself costs: the same number of distinct strings
# made by t2char, and by t2char when every element gives the same text (R
# then finds each string in its cache instead of creating it).
d0 <- rep(0L, n)
h0 <- rep(0, n)
t_same <- timed(function() K("t2char", d0, h0, NULL, NULL))

row <- function(what, t, base, target) {
  cat(sprintf("%-52s %8.3f s  %8.3f s  %6.3f x  (target <= %.2f)\n", what, t, base, t / base, target))
}
cat(sprintf("%-52s %10s  %10s  %8s\n", "comparison (1e6 dates)", "kalo", "baseline", "ratio"))
if (have_clock) row("yqmwd2char 'd' vs clock::date_format", t_kalo_d, t_clock_d, 0.5)
row("yqmwd2char 'd' vs base format(<Date>)", t_kalo_d, t_base_d, 0.08)
row("format '%Y-%m-%d' vs base format(<Date>)", t_kalo_f, t_base_d, 0.08)
row("t2char vs base format(<POSIXct>, '%OS2')", t_kalo_t, t_base_t, 0.15)
cat(sprintf("t2char with one repeated text: %.3f s, so creating 1e6 distinct R strings costs about %.3f s of %.3f s\n",
            t_same, t_kalo_t - t_same, t_kalo_t))
