# Construction, calendar shifts and time-of-day validation on 1e7 elements,
# against baselines measured in the same run. Run by hand:
#   make install && R_LIBS=.lib Rscript bench/construct.R
loadNamespace("kalo")
source("bench/helpers.R")
has_bench <- requireNamespace("bench", quietly = TRUE)
has_clock <- requireNamespace("clock", quietly = TRUE)

# The machine may be shared: the candidate and its baseline are run
# alternately, and the fastest run of each is kept, so a burst of load
# elsewhere hits both sides alike and the minimum is the least disturbed run.
now <- if (has_bench) function() as.numeric(bench::hires_time()) else function() proc.time()[["elapsed"]]
compare <- function(what, expr, base, target, reps = 7L) {
  f <- eval.parent(substitute(function() expr))
  g <- eval.parent(substitute(function() base))
  tf <- tg <- Inf
  for (i in seq_len(reps)) {
    t0 <- now(); f(); t1 <- now(); g(); t2 <- now()
    tf <- min(tf, t1 - t0); tg <- min(tg, t2 - t1)
  }
  row(what, tf, tg, target)
}
row <- function(what, t, base, target) {
  cat(sprintf("%-46s %8.1f ms  baseline %8.1f ms  ratio %6.3f  (target <= %s)\n",
              what, 1000 * t, 1000 * base, t / base, target))
}

set.seed(42)
n <- 1e7
d <- sample(-719528L:2932896L, n, TRUE)
lt <- as.POSIXlt(structure(as.double(d), class = "Date"), tz = "UTC")
y <- lt$year + 1900L
m <- lt$mon + 1L
day <- lt$mday
rm(lt)
k <- sample(-1200L:1200L, n, TRUE)
x <- runif(n, -62167165200, 253402246800)
stopifnot(identical(K("validate_ymd", y, m, day), d))

compare("validate_ymd vs y + m", K("validate_ymd", y, m, day), y + m, 2)
if (has_clock) {
  compare("validate_ymd vs clock year_month_day+naive_time", K("validate_ymd", y, m, day),
          clock::as_naive_time(clock::year_month_day(y, m, day)), 0.1, reps = 3L)
  dd <- structure(as.double(d), class = "Date")
  compare("inc_d_by_m vs clock add_months", K("inc_d_by_m", d, k),
          clock::add_months(dd, k, invalid = "previous"), 0.1, reps = 3L)
} else {
  cat("clock not installed: clock comparisons skipped\n")
}
compare("validate_t vs x + 1", K("validate_t", x), x + 1, 2)
