# Calendar routines on 1e7 random valid dates against the baseline `x + 1L`
# (one allocation and one pass) and against clock, all in the same run.
# Prints each routine's best time over several runs and its ratio to the
# baseline. Run by hand: make install && R_LIBS=.lib Rscript bench/calendar.R
#
# Times are processor seconds (user + system, which includes the page faults
# of the fresh result) of the fastest of several rounds; every round runs the
# baseline and every routine once, so that load from other work on a shared
# machine falls on all of them alike.
invisible(loadNamespace("kalo"))
source("bench/helpers.R")
cpu <- function(f) {
  t <- system.time(f())
  t[["user.self"]] + t[["sys.self"]]
}
best <- function(f, reps = 3) min(replicate(reps, cpu(f)))

set.seed(1)
n <- 1e7
x <- sample.int(2932896L + 719529L, n, replace = TRUE) - 719529L
w <- K("d2w", pmax(x, -719526L))

cases <- list(
  base = function() x + 1L,
  d2y = function() K("d2y", x), d2m = function() K("d2m", x), d2q = function() K("d2q", x),
  d2day = function() K("d2day", x), day_of_year = function() K("day_of_year", x),
  day_of_week = function() K("day_of_week", x), d2w = function() K("d2w", x),
  w2week = function() K("w2week", w), validate_d = function() K("validate_d", x)
)
rounds <- 9
times <- matrix(NA_real_, rounds, length(cases), dimnames = list(NULL, names(cases)))
for (r in seq_len(rounds)) for (k in names(cases)) times[r, k] <- cpu(cases[[k]])
tm <- apply(times, 2, min)
base <- tm[["base"]]
res <- tm[names(tm) != "base"]
out <- data.frame(routine = names(res), seconds = res, ratio_to_baseline = round(res / base, 2))
if (requireNamespace("clock", quietly = TRUE)) {
  dt <- structure(as.double(x), class = "Date")
  clk <- best(function() clock::get_year(clock::as_year_month_day(dt)), reps = 3)
  out$ratio_to_clock_get_year <- round(res / clk, 3)
  cat(sprintf("clock get_year(as_year_month_day(x)): %.3f s\n", clk))
}
cat(sprintf("baseline x + 1L: %.3f s\n", base))
print(out, row.names = FALSE)
