# Sorted-vector set operations, matching and merges against base R and
# data.table, on two sorted vectors of 1e7 random dates (many duplicates), as
# integer and as double storage. Run by hand: R_LIBS=.lib Rscript bench/ordered.R
# Each timing is the median CPU time of a few runs of one call; ratios are
# ours / theirs.
suppressPackageStartupMessages({
  loadNamespace("kalo")
  library(data.table)
})
source("bench/helpers.R")
setDTthreads(1L)  # the same single thread as ours

# CPU time (user + system) of one call, the median of a few runs: the machine
# is shared, and CPU time is what both sides spend whatever else is running.
time_of <- function(expr, reps = 3L) {
  f <- eval(call("function", as.pairlist(alist()), substitute(expr)), parent.frame())
  median(vapply(seq_len(reps), function(i) {
    t <- system.time(f(), gcFirst = FALSE)
    t[["user.self"]] + t[["sys.self"]]
  }, 0))
}

set.seed(1)
n <- 1e7
lo <- as.integer(as.Date("1990-01-01")); hi <- as.integer(as.Date("2030-12-31"))
# `+ 0L` drops R's sortedness metadata so base R cannot take a shortcut.
xi <- sort(sample.int(hi - lo + 1L, n, replace = TRUE) + (lo - 1L)) + 0L
yi <- sort(sample.int(hi - lo + 1L, n, replace = TRUE) + (lo - 1L)) + 0L
cat(sprintf("n = %g per vector, %d distinct dates in x\n\n", n, length(unique(xi))))

rows <- list()
row <- function(what, ours, theirs, target) {
  rows[[length(rows) + 1L]] <<- data.frame(operation = what, ours_s = ours, baseline_s = theirs,
                                           ratio = ours / theirs, target = target)
}

for (storage in c("integer", "double")) {
  x <- if (storage == "integer") xi else as.double(xi) + 0
  y <- if (storage == "integer") yi else as.double(yi) + 0
  class(x) <- class(y) <- "Date"
  ux <- unclass(x); uy <- unclass(y)
  row(paste(storage, "match"),     time_of(K("match_ord", x, y, NA_integer_)), time_of(match(ux, uy)), 0.1)
  row(paste(storage, "intersect"), time_of(K("intersect_ord", x, y)), time_of(intersect(x, y)), 0.1)
  row(paste(storage, "union"),     time_of(K("union_ord", x, y)), time_of(union(x, y)), 0.1)
  row(paste(storage, "setdiff"),   time_of(K("setdiff_ord", x, y)), time_of(setdiff(x, y)), 0.1)
  row(paste(storage, "unique"),    time_of(K("unique_ord", x)), time_of(unique(x)), 0.25)
}

# Joins against data.table on unique keys (data.table would form a cross
# product of duplicate keys, while the merges pair copies in order): minute
# time stamps as doubles, 1e7 of 1.5e7 possible ones on each side, and dates
# as integers, 2.5e6 of the 3.65e6 valid dates on each side.
t0 <- as.numeric(as.POSIXct("2000-01-01", tz = "UTC"))
keys <- list(
  "double time stamps" = list(sort(sample.int(1.5e7, n)) * 60 + t0, sort(sample.int(1.5e7, n)) * 60 + t0),
  "integer dates" = list(sort(sample.int(3652425L, 2.5e6)) - 719529L, sort(sample.int(3652425L, 2.5e6)) - 719529L)
)
for (k in names(keys)) {
  kx <- keys[[k]][[1]] + 0L; ky <- keys[[k]][[2]] + 0L
  dx <- data.table(d = kx, a = seq_along(kx), key = "d")
  dy <- data.table(d = ky, b = seq_along(ky), key = "d")
  row(paste(k, "merge_in vs keyed join"), time_of(K("merge_in_ord", kx, ky)), time_of(dx[dy, nomatch = NULL]), 0.5)
  row(paste(k, "merge_out vs merge(all = TRUE)"), time_of(K("merge_out_ord", kx, ky)), time_of(merge(dx, dy, all = TRUE)), 0.2)
}

res <- do.call(rbind, rows)
res$ok <- ifelse(res$ratio <= res$target, "yes", "NO")
print(res, digits = 3, row.names = FALSE)
