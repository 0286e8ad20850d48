# The R functions for sorted alignment and intervals against the bare
# routines they call, and ord_merge() against a keyed data.table join, on
# 1e6 sorted dates. Run by hand: R_LIBS=.lib Rscript bench/r_ordered.R
# Each timing is the minimum elapsed time of several runs (high-resolution clock).
suppressPackageStartupMessages({
  library(kalo)
  library(data.table)
})
source("bench/helpers.R")
setDTthreads(1L)  # one thread, as ours

best_of <- function(expr, reps = 15L) {
  f <- eval(call("function", as.pairlist(alist()), substitute(expr)), parent.frame())
  f()
  min(vapply(seq_len(reps), function(i) {
    t0 <- bench::hires_time()
    f()
    bench::hires_time() - t0
  }, 0))
}

set.seed(1)
n <- 1e6
span <- 2500000L  # distinct sorted dates, so that every join pairs one row with one row
lo <- as.integer(as.Date("1900-01-01"))
xd <- new_kalo(sort(sample.int(span, n)) + lo, "date")
yd <- new_kalo(sort(sample.int(span, n)) + lo, "date")
xdup <- new_kalo(sort(sample.int(20000L, n, replace = TRUE)) + lo, "date")  # many repeats
xt <- new_kalo(sort(runif(n, 0, 1e9)), "datetime", tz = "UTC")
yt <- new_kalo(sort(runif(n, 0, 1e9)), "datetime", tz = "UTC")
pts <- new_kalo(sort(sample.int(span, n, replace = TRUE)) + lo, "date")
st <- sort(sample.int(span, 2000L)) + lo
iv <- tinterval(new_kalo(st[c(TRUE, FALSE)], "date"), new_kalo(st[c(FALSE, TRUE)] - 1L, "date"))
ive <- attr(iv, "end")

chk <- function(a) K("is_ordered", a, FALSE)
rows <- list(
  list("ord_union (dates)", quote(ord_union(xd, yd)), quote({chk(xd); chk(yd); K("union_ord", xd, yd)}),
       quote(K("union_ord", xd, yd))),
  list("ord_intersect (dates)", quote(ord_intersect(xd, yd)),
       quote({chk(xd); chk(yd); K("intersect_ord", xd, yd)}), quote(K("intersect_ord", xd, yd))),
  list("ord_setdiff (dates)", quote(ord_setdiff(xd, yd)), quote({chk(xd); chk(yd); K("setdiff_ord", xd, yd)}),
       quote(K("setdiff_ord", xd, yd))),
  list("ord_unique (repeated dates)", quote(ord_unique(xdup)), quote({chk(xdup); K("unique_ord", xdup)}),
       quote(K("unique_ord", xdup))),
  list("ord_match (dates)", quote(ord_match(xd, yd)), quote({chk(xd); chk(yd); K("match_ord", xd, yd, NA)}),
       quote(K("match_ord", xd, yd, NA))),
  list("ord_merge (dates)", quote(ord_merge(xd, yd)), quote({chk(xd); chk(yd); K("merge_in_ord", xd, yd)}),
       quote(K("merge_in_ord", xd, yd))),
  list("ord_merge all (dates)", quote(ord_merge(xd, yd, all = TRUE)),
       quote({chk(xd); chk(yd); K("merge_out_ord", xd, yd)}), quote(K("merge_out_ord", xd, yd))),
  list("ord_union (date-times)", quote(ord_union(xt, yt)), quote({chk(xt); chk(yt); K("union_ord", xt, yt)}),
       quote(K("union_ord", xt, yt))),
  list("ord_merge (date-times)", quote(ord_merge(xt, yt)), quote({chk(xt); chk(yt); K("merge_in_ord", xt, yt)}),
       quote(K("merge_in_ord", xt, yt))),
  list("%in_tint% (sorted dates, 1000 intervals)", quote(pts %in_tint% iv),
       quote({chk(pts); K("in_tint_ord", pts, iv, ive)}), quote(K("in_tint_ord", pts, iv, ive)))
)

res <- do.call(rbind, lapply(rows, function(r) {
  t_fun <- eval(call("best_of", r[[2]]))
  t_all <- eval(call("best_of", r[[3]]))
  t_op <- eval(call("best_of", r[[4]]))
  data.frame(call = r[[1]], fun_ms = 1e3 * t_fun, routines_ms = 1e3 * t_all, op_ms = 1e3 * t_op,
             fun_over_routines = t_fun / t_all, fun_over_op = t_fun / t_op)
}))
cat(sprintf("n = %g; fun = the R function, routines = the bare .Call sequence it makes (order tests + walk), op = the walk alone\n\n", n))
print(res, digits = 3, row.names = FALSE)

# ord_merge against a keyed data.table inner join (both tables keyed beforehand,
# the time of the join only).
X <- data.table(x = as.integer(xd), xi = seq_len(n), key = "x")
Y <- data.table(x = as.integer(yd), yi = seq_len(n), key = "x")
t_dt <- best_of(X[Y, nomatch = NULL])
t_ord <- best_of(ord_merge(xd, yd))
stopifnot(identical(nrow(X[Y, nomatch = NULL]), nrow(ord_merge(xd, yd))))
cat(sprintf("\nord_merge %.1f ms, keyed data.table join X[Y, nomatch = NULL] %.1f ms: ratio %.2f\n",
            1e3 * t_ord, 1e3 * t_dt, t_ord / t_dt))
