# Speed of the hot numeric-form and resolution routines against base R
# operations on the same 1e7-element vectors, measured in the same run.
#   make install && R_LIBS=.lib Rscript bench/numeric.R
# Targets: num2d and d2num at most 2 times `x + 1L`; res_d and res_s at most 2
# times `sum(x)`. Timings come from bench::mark when the bench package is
# installed, else from system.time over repetitions; both the minimum and the
# median ratios are printed.
suppressPackageStartupMessages(library(kalo))
source("bench/helpers.R")

set.seed(1)
n <- 1e7
dates <- sample(-719528L:2932896L, n, TRUE)                      # every valid date
nums <- K("d2num", dates)                                         # their yyyymmdd numbers
firsts <- as.integer(as.Date(sprintf("%d-%02d-01", sample(1900:2099, n, TRUE),
                                     sample(1:12, n, TRUE))))     # month starts: a full scan
mondays <- 7L * sample(0:100000, n, TRUE) - 3L                    # Mondays: a full scan
old_firsts <- as.integer(as.Date(sprintf("%d-%02d-01", sample(1000:1800, n, TRUE),
                                         sample(1:12, n, TRUE)))) # month starts before 1900
secs <- as.double(sample(0:1e6, n, TRUE)) * 15 + 1.7e9            # every 15 s: a full scan

stopifnot(identical(K("num2d", nums), dates), identical(K("res_d", firsts), 30L),
          identical(K("res_d", mondays), 7L), identical(K("res_s", secs), 5))

cases <- list(
  list("num2d", quote(nums + 1L), quote(K("num2d", nums))),
  list("d2num", quote(dates + 1L), quote(K("d2num", dates))),
  list("res_d (month starts 1900-2099)", quote(sum(firsts)), quote(K("res_d", firsts))),
  list("res_d (month starts 1000-1800)", quote(sum(old_firsts)), quote(K("res_d", old_firsts))),
  list("res_d (Mondays)", quote(sum(mondays)), quote(K("res_d", mondays))),
  list("res_s (every 15 s)", quote(sum(secs)), quote(K("res_s", secs)))
)

# Each timer gives c(baseline, routine) as c(min, median) pairs in ms. On a
# busy machine the minimum is the steadier figure.
timer <- if (requireNamespace("bench", quietly = TRUE)) {
  function(base, expr) {
    b <- bench::mark(base = eval(base), routine = eval(expr), iterations = 25,
                     check = FALSE, filter_gc = FALSE)
    1000 * c(as.numeric(b$min), as.numeric(b$median))[c(1, 3, 2, 4)]
  }
} else {
  function(base, expr) {
    one <- function(e) {
      t <- replicate(15, system.time(eval(e))[["elapsed"]])
      1000 * c(min(t), stats::median(t))
    }
    c(one(base), one(expr))
  }
}

res <- do.call(rbind, lapply(cases, function(cs) {
  t <- timer(cs[[2]], cs[[3]])
  data.frame(routine = cs[[1]], baseline = deparse(cs[[2]]),
             base_min_ms = round(t[1], 1), routine_min_ms = round(t[3], 1),
             ratio_min = round(t[3] / t[1], 2), ratio_median = round(t[4] / t[2], 2))
}))
print(res, row.names = FALSE)
