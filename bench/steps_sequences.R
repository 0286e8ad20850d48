# step_of() and seq() on 1e6 elements against the base R line a user would
# write for the same job, timed in the same run. Prints the best time of
# several runs of each line and kalo's time over the baseline's (< 1: kalo
# is faster). The machine may be shared: every line runs at least 5 times
# and the best run counts.
# Run by hand: make install && R_LIBS=.lib Rscript bench/steps_sequences.R
if (!nzchar(Sys.getenv("TZ"))) Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages(library(kalo))
source("bench/helpers.R")

# The step of a vector of seconds as a base R user would find it: Euclid's
# algorithm in an R loop over the differences (rounded to the microsecond so
# that the remainders are exact).
gcd_loop <- function(x) {
  d <- round(abs(diff(as.numeric(x))) * 1e6)
  d <- d[!is.na(d)]
  g <- 0
  for (v in d) {
    while (v > 0) {
      r <- g %% v
      g <- v
      v <- r
    }
  }
  g / 1e6
}

set.seed(1)
n <- 1e6
t0 <- as.numeric(as.POSIXct("2020-01-01", tz = "UTC"))
# A 15-minute series with gaps (the step never falls to 1, so neither line
# stops early), and date-times at random seconds.
s15 <- t0 + 900 * sort(sample.int(3L * n, n))
rnd <- sort(t0 + sample.int(300000000L, n))
t15 <- new_kalo(s15, "datetime", tz = "UTC")
t15b <- in_zone(t15, "Europe/Berlin")
trnd <- new_kalo(rnd, "datetime", tz = "UTC")
days <- sort(sample.int(40000L, n, TRUE))
d <- new_kalo(days, "date")
stopifnot(as.numeric(step_of(t15)) == gcd_loop(s15), as.numeric(step_of(trnd)) == gcd_loop(rnd),
          as.numeric(step_of(t15b)) == gcd_loop(s15))

from_d <- as.Date("1900-01-01")
from_k <- kalo("1900-01-01")
stopifnot(identical(as.Date(seq(from_k, by = 1, length.out = 3000)), seq(from_d, by = "day", length.out = 3000)),
          identical(as.Date(seq(from_k, by = "month", length.out = 3000)),
                    seq(from_d, by = "month", length.out = 3000)))

cases <- list(
  list("step_of(15-min date-times, UTC)", function() step_of(t15), "gcd loop over diff()", function() gcd_loop(s15)),
  list("step_of(15-min date-times, Berlin)", function() step_of(t15b), "gcd loop over diff()", function() gcd_loop(s15)),
  list("step_of(random date-times, UTC)", function() step_of(trnd), "gcd loop over diff()", function() gcd_loop(rnd)),
  list("step_of(sorted dates)", function() step_of(d), "gcd loop over diff()", function() gcd_loop(days)),
  list("seq(date, by = 1, length.out = 1e6)", function() seq(from_k, by = 1, length.out = n),
       "seq.Date(by = \"day\")", function() seq(from_d, by = "day", length.out = n)),
  list("seq(date, by = \"month\", length.out = 1e6)", function() seq(from_k, by = "month", length.out = n),
       "seq.Date(by = \"month\")", function() seq(from_d, by = "month", length.out = n))
)
cat(sprintf("kalo %s, n = %g, best of several runs\n", packageVersion("kalo"), n))
# Two rounds, the kalo line and the baseline in turn, after a few warm-up
# calls: a large result's first allocations may fault in fresh pages, which
# on a loaded machine costs more than the work itself.
tab <- do.call(rbind, lapply(cases, function(cs) {
  for (i in 1:3) { cs[[2]](); cs[[4]]() }
  a <- min(best(cs[[2]], 7), best(cs[[2]], 7))
  b <- min(best(cs[[4]], 7), best(cs[[4]], 7))
  data.frame(kalo = cs[[1]], kalo_s = signif(a, 3), baseline = cs[[3]], base_s = signif(b, 3),
             ratio = round(a / b, 3))
}))
options(width = 200)
print(tab, row.names = FALSE, right = FALSE)
