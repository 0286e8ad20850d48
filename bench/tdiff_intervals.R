# Time differences and intervals against plain base R doing the same job.
# Run by hand: R_LIBS=.lib Rscript bench/tdiff_intervals.R
# Prints the median time of each routine and its ratio to the base R
# baseline measured in the same run (ratio < 1: the routine is faster).
source("bench/helpers.R")
invisible(loadNamespace("kalo"))
set.seed(1)
n <- 1e6

days <- sample(-3652424:3652425, n, TRUE)
secs <- round(runif(n, -1e9, 1e9), 3)
txt_d <- K("tdiff_yqmwd2char", days, "d")
# Under a minute, so that the baseline's number reading is the same job.
txt_t <- K("tdiff_t2char", round(runif(n, -59, 59), 3))

# Sorted disjoint integer intervals and sorted points.
br <- sort(sample.int(1e8, 2e5))
st <- br[c(TRUE, FALSE)]
en <- br[c(FALSE, TRUE)]
pts <- sort(sample.int(1e8, n, TRUE))
in_base <- function(x, s, e) { j <- findInterval(x, s); j > 0 & x <= e[pmax(j, 1L)] }
stopifnot(identical(K("in_tint_ord", pts, st, en), in_base(pts, st, en)))

cases <- list(
  list("tdiff_yqmwd2char", function() K("tdiff_yqmwd2char", days, "d"), function() paste0(days, "d")),
  list("parse_tdiff_yqmwd", function() K("parse_tdiff_yqmwd", txt_d), function() as.integer(sub("d$", "", txt_d))),
  list("tdiff_t2char", function() K("tdiff_t2char", secs), function() sprintf("%.3fs", secs)),
  list("parse_tdiff_t", function() K("parse_tdiff_t", txt_t), function() as.numeric(sub("s$", "", txt_t))),
  list("format_tdiff", function() K("format_tdiff", txt_d, character()), function() formatC(txt_d, width = max(nchar(txt_d)))),
  list("in_tint_ord", function() K("in_tint_ord", pts, st, en), function() in_base(pts, st, en)),
  list("validate_tdiff_d", function() K("validate_tdiff_d", days), function() ifelse(days >= -3652424L & days <= 3652425L, days, NA))
)

med <- function(f) {
  if (requireNamespace("bench", quietly = TRUE)) {
    as.numeric(stats::median(bench::mark(f(), iterations = 5, check = FALSE, filter_gc = FALSE)$time[[1]]))
  } else {
    stats::median(replicate(5, system.time(f())[["elapsed"]]))
  }
}
cat(sprintf("%-20s %10s %10s %7s\n", "routine", "kalo (s)", "base (s)", "ratio"))
for (cs in cases) {
  a <- med(cs[[2]])
  b <- med(cs[[3]])
  cat(sprintf("%-20s %10.4f %10.4f %7.2f\n", cs[[1]], a, b, a / b))
}
