# Series verbs against their peers on 1e6 sorted date-times: the as-of join
# ord_match(roll = "backward") against a keyed data.table rolling join
# `Y[X, roll = TRUE]`, and ord_aggregate() against xts'
# period.apply(endpoints()) and tapply(v, floor_to(x, unit), sum).
# Every pair is checked for identical results before timing. Run by hand:
#   R_LIBS=.lib Rscript bench/series.R
# Each timing is the minimum elapsed time of several runs (the machine is
# shared); ratios are kalo's time over the peer's.
suppressPackageStartupMessages({
  library(kalo)
  library(data.table)
  library(xts)
})
setDTthreads(1L)  # one thread, as ours

source("bench/helpers.R")
formals(best_of)$reps <- 9L

set.seed(1)
n <- 1e6
x <- sort(as.POSIXct("2024-01-01", tz = "UTC") + runif(n, 0, 3e7))
y <- sort(as.POSIXct("2024-01-01", tz = "UTC") + runif(n, 0, 3e7))
kx <- kalo(x)
ky <- kalo(y)
# kalo holds date-times to the microsecond: the peers get the same values.
x <- as.POSIXct(kx)
y <- as.POSIXct(ky)

# ---- as-of join --------------------------------------------------------------
X <- data.table(t = x)
Y <- data.table(t = y, yi = seq_len(n))
setkey(X, t)
setkey(Y, t)
stopifnot(identical(ord_match(kx, ky, roll = "backward"), Y[X, roll = TRUE]$yi))
stopifnot(identical(ord_match(kx, ky, roll = "forward"), Y[X, roll = -Inf]$yi))
# Nearest: data.table breaks exact ties in distance towards the later row,
# kalo towards the earlier; every difference must be such a tie.
a <- ord_match(kx, ky, roll = "nearest")
b <- Y[X, roll = "nearest"]$yi
w <- which(a != b)
stopifnot(!anyNA(a), !anyNA(b), identical(abs(as.numeric(x[w]) - as.numeric(y[a[w]])),
                                          abs(as.numeric(y[b[w]]) - as.numeric(x[w]))))
cat(sprintf("nearest: %d exact ties in distance, broken the other way by data.table\n", length(w)))
report("as-of join, backward, 1e6 x 1e6", best_of(ord_match(kx, ky, roll = "backward")),
       list("data.table Y[X, roll = TRUE]" = best_of(Y[X, roll = TRUE])))
report("as-of join, nearest, 1e6 x 1e6", best_of(ord_match(kx, ky, roll = "nearest")),
       list("data.table roll = nearest" = best_of(Y[X, roll = "nearest"])))

# ---- aggregation per period --------------------------------------------------
v <- round(rnorm(n), 3)
xt <- xts(v, x)
for (unit in c("hour", "day")) {
  ours <- ord_aggregate(v, kx, unit, "sum")
  ep <- endpoints(xt, paste0(unit, "s"))
  pa <- period.apply(xt, ep, sum)
  ta <- tapply(v, as.numeric(floor_to(kx, unit)), sum)
  stopifnot(isTRUE(all.equal(ours$value, as.vector(coredata(pa)))),
            isTRUE(all.equal(ours$value, as.vector(ta))),
            identical(as.numeric(ours$period), as.numeric(names(ta))))
  report(sprintf("sum per %s, 1e6 values", unit), best_of(ord_aggregate(v, kx, unit, "sum")),
         list("xts period.apply(endpoints)" = best_of(period.apply(xt, endpoints(xt, paste0(unit, "s")), sum)),
              "tapply(v, floor_to(x), sum)" = best_of(tapply(v, floor_to(kx, unit), sum))))
}
# Periods: the same boundaries as endpoints() (its positions are the ends).
kb <- in_zone(kx, "Europe/Berlin")
xb <- xts(v, as.POSIXct(kb))
for (u in c(15, 60)) {
  unit <- if (u == 15) "15 min" else "hour"
  stopifnot(identical(ord_periods(kx, unit)$end, as.integer(endpoints(xt, "minutes", u)[-1L])),
            identical(ord_periods(kb, unit)$end, as.integer(endpoints(xb, "minutes", u)[-1L])))
  peer <- sprintf("xts endpoints(x, 'minutes', %d)", u)
  report(sprintf("periods per %s (ord_periods), UTC", unit), best_of(ord_periods(kx, unit)),
         setNames(list(best_of(endpoints(xt, "minutes", u))), peer))
  report(sprintf("periods per %s (ord_periods), Berlin", unit), best_of(ord_periods(kb, unit)),
         setNames(list(best_of(endpoints(xb, "minutes", u))), peer))
}
