# tint_match() on 1e6 event times (date-times, in random order) against the
# lines a base R or data.table user would write for the same job, timed in
# the same run: findInterval() on sorted disjoint windows, a data.table
# non-equi join, and a keyed data.table foverlaps() on overlapping windows.
# Every line is first checked to give the same positions as tint_match().
# Prints the best time of several runs of each line and kalo's time over the
# baseline's (< 1: kalo is faster).
#
# Run by hand: make install && R_LIBS=.lib Rscript bench/intervals_match.R
# KALO_BENCH_POINTS=k times the kalo line on the first k points only and
# scales its time to all of them (the cost is linear in the points), for
# versions too slow to run on all of them.
if (!nzchar(Sys.getenv("TZ"))) Sys.setenv(TZ = "UTC")
suppressPackageStartupMessages({
  library(kalo)
  library(data.table)
})
source("bench/helpers.R")

set.seed(1)
n <- 1e6
t0 <- as.numeric(as.POSIXct("2024-01-01", tz = "UTC"))
year <- 366 * 86400
pts <- t0 + runif(n, 0, year)
k_pts <- as.integer(Sys.getenv("KALO_BENCH_POINTS", "0"))
if (is.na(k_pts) || k_pts <= 0 || k_pts > n) k_pts <- n
pk <- new_kalo(pts, "datetime", tz = "UTC")
pk_part <- pk[seq_len(k_pts)]

# m sorted disjoint windows in whole seconds, covering about half the year.
disjoint <- function(m) {
  br <- sort(sample.int(year, 2 * m))
  list(s = t0 + br[c(TRUE, FALSE)], e = t0 + br[c(FALSE, TRUE)])
}
# m windows sorted by start, of random lengths up to 2% of the year, so that
# most points lie in several.
overlapping <- function(m) {
  s <- sort(sample.int(year, m))
  e <- s + sample.int(year %/% 50, m, TRUE)
  o <- order(s, e)
  list(s = t0 + s[o], e = t0 + e[o])
}
as_tint <- function(w) tinterval(new_kalo(w$s, "datetime", tz = "UTC"), new_kalo(w$e, "datetime", tz = "UTC"))
find_line <- function(w) {
  force(w)
  function() {
    j <- findInterval(pts, w$s)
    j[j == 0L] <- NA
    j[!(pts < w$e[j])] <- NA
    j
  }
}
nonequi_line <- function(w) {
  W <- data.table(s = w$s, e = w$e)
  P <- data.table(t = pts)
  function() W[P, on = .(s <= t, e > t), mult = "first", which = TRUE]
}
foverlaps_line <- function(w) {
  W <- data.table(s = w$s, e = w$e)
  setkey(W, s, e)
  P <- data.table(t = pts, t2 = pts)
  function() foverlaps(P, W, by.x = c("t", "t2"), type = "within", mult = "first", which = TRUE)
}
kalo_line <- function(w) {
  tab <- as_tint(w)
  function() tint_match(pk_part, tab)
}

cases <- list()
for (m in c(1e3, 1e5)) {
  w <- disjoint(m)
  cases[[length(cases) + 1L]] <- list(sprintf("%g sorted disjoint windows", m), w, kalo_line(w),
                                      "findInterval()", find_line(w))
  cases[[length(cases) + 1L]] <- list(sprintf("%g sorted disjoint windows", m), w, kalo_line(w),
                                      "data.table non-equi join", nonequi_line(w))
}
w <- overlapping(1e4)
cases[[length(cases) + 1L]] <- list("1e4 overlapping windows", w, kalo_line(w), "keyed data.table foverlaps()",
                                    foverlaps_line(w))

# The check: on the first 20,000 points every line gives tint_match()'s positions.
chk <- seq_len(min(2e4, k_pts))
for (cs in cases) {
  want <- tint_match(pk[chk], as_tint(cs[[2]]))
  got <- cs[[5]]()
  got <- if (is.data.table(got)) got$yid[chk] else as.integer(got)[chk]
  if (!identical(as.integer(got), unname(want))) stop(sprintf("%s: %s disagrees with tint_match()", cs[[1]], cs[[4]]))
}

cat(sprintf("kalo %s, %g points%s, best of several runs\n", packageVersion("kalo"), n,
            if (k_pts < n) sprintf(" (the kalo line on %d of them, its time scaled by %g)", k_pts, n / k_pts) else ""))
# After a warm-up call of each line, the best of two rounds.
tab <- do.call(rbind, lapply(cases, function(cs) {
  cs[[3]]()
  cs[[5]]()
  a <- min(best(cs[[3]], if (k_pts < n) 3 else 5), best(cs[[3]], if (k_pts < n) 3 else 5)) * n / k_pts
  b <- min(best(cs[[5]]), best(cs[[5]]))
  data.frame(table = cs[[1]], kalo_s = signif(a, 3), baseline = cs[[4]], base_s = signif(b, 3),
             ratio = round(a / b, 3))
}))
options(width = 200)
print(tab, row.names = FALSE, right = FALSE)
