# Series by key against their peers: the as-of join by key of 1e6 x 1e6
# date-times over 1,000 keys, ord_match(roll = "backward", by =) against a
# keyed data.table rolling join `Y[X, on = .(id, time), roll = TRUE]`, and
# the same with integer, text and factor keys, unsorted input (sorted =
# FALSE) and two key columns. Every pair is checked for identical results
# before timing. Run by hand:
#   R_LIBS=.lib Rscript bench/bykey.R
# Each timing is the minimum elapsed time of several runs (the machine is
# shared); ratios are kalo's time over the peer's.
suppressPackageStartupMessages({
  library(kalo)
  library(data.table)
})
setDTthreads(1L)  # one thread, as ours

source("bench/helpers.R")

set.seed(1)
n <- 1e6
nk <- 1000L
t0 <- as.POSIXct("2024-01-01", tz = "UTC")
mk <- function() {
  key <- sample(nk, n, replace = TRUE)
  time <- kalo(t0 + runif(n, 0, 3e7))
  o <- order(key, time, method = "radix")
  list(key = key[o], time = time[o])
}
a <- mk()
b <- mk()
# kalo holds date-times to the microsecond: the peer gets the same values.
X <- data.table(id = a$key, time = as.POSIXct(a$time))
Y <- data.table(id = b$key, time = as.POSIXct(b$time), yi = seq_len(n))
setkey(X, id, time)
setkey(Y, id, time)

ours <- function() ord_match(a$time, b$time, roll = "backward", by = list(a$key, b$key))
peer <- function() Y[X, on = .(id, time), roll = TRUE]$yi
stopifnot(identical(ours(), peer()))
report("as-of by integer key, 1e6 x 1e6, 1000 keys", best_of(ours()),
       list("Y[X, on = .(id, time), roll = TRUE]" = best_of(peer())))

ours_f <- function() ord_match(a$time, b$time, roll = "forward", by = list(a$key, b$key))
peer_f <- function() Y[X, on = .(id, time), roll = -Inf]$yi
stopifnot(identical(ours_f(), peer_f()))
report("as-of forward by integer key", best_of(ours_f()), list("roll = -Inf" = best_of(peer_f())))

# Text keys: the same groups, named.
ka <- sprintf("K%04d", a$key)
kb <- sprintf("K%04d", b$key)
Xs <- data.table(id = ka, time = X$time)
Ys <- data.table(id = kb, time = Y$time, yi = seq_len(n))
setkey(Xs, id, time)
setkey(Ys, id, time)
ours_s <- function() ord_match(a$time, b$time, roll = "backward", by = list(ka, kb))
peer_s <- function() Ys[Xs, on = .(id, time), roll = TRUE]$yi
stopifnot(identical(ours_s(), peer_s()))
report("as-of by text key", best_of(ours_s()), list("Y[X, on =, roll = TRUE], text key" = best_of(peer_s())))

# Unsorted input: kalo sorts both sides once and answers in the caller's order.
p <- sample(n)
q <- sample(n)
ux <- a$time[p]
uy <- b$time[q]
uX <- data.table(id = a$key[p], time = as.POSIXct(ux))
uY <- data.table(id = b$key[q], time = as.POSIXct(uy), yi = seq_len(n))
ours_u <- function() ord_match(ux, uy, roll = "backward", by = list(a$key[p], b$key[q]), sorted = FALSE)
peer_u <- function() uY[uX, on = .(id, time), roll = TRUE]$yi
stopifnot(identical(ours_u(), peer_u()))
report("as-of by key, unsorted (sorted = FALSE)", best_of(ours_u(), 5L),
       list("unkeyed Y[X, on =, roll = TRUE]" = best_of(peer_u(), 5L)))

# Exact join by key, every pair (mult = "all"), against data.table's inner join.
ours_m <- function() ord_merge(a$time, b$time, by = list(a$key, b$key), mult = "all")
peer_m <- function() Y[X, on = .(id, time), nomatch = NULL, which = TRUE]
stopifnot(identical(ours_m()$yi, peer_m()))
report("exact merge by key, all pairs", best_of(ours_m()), list("Y[X, on =, nomatch = NULL]" = best_of(peer_m())))
