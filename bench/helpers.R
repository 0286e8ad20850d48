# Helpers the benchmark scripts share; each script sources this file (they
# are run from the package root, as `R_LIBS=.lib Rscript bench/<script>.R`).
# Sourced alone it only defines them.

# A registered routine by name.
K <- function(name, ...) .Call(name, ..., PACKAGE = "kalo")

# The best (least) time in seconds of calls of f: bench's timer when it is
# installed (at least `reps` calls and half a second), else system.time()
# of `reps` calls, each after a collection.
best <- function(f, reps = 5) {
  if (requireNamespace("bench", quietly = TRUE)) {
    return(as.numeric(bench::mark(f(), min_iterations = reps, max_iterations = 50, min_time = 0.5,
                                  check = FALSE, filter_gc = FALSE, memory = FALSE)$min))
  }
  min(vapply(seq_len(reps), function(i) { gc(FALSE); system.time(f())[["elapsed"]] }, 0))
}

# The least elapsed time in seconds of `reps` evaluations of expr (in the
# caller's frame), after one warm-up; each line starts from a collected heap,
# so no line pays for the garbage an earlier one left.
best_of <- function(expr, reps = 7L) {
  f <- eval(call("function", as.pairlist(alist()), substitute(expr)), parent.frame())
  invisible(gc())
  f()
  min(vapply(seq_len(reps), function(i) {
    t0 <- bench::hires_time()
    f()
    bench::hires_time() - t0
  }, 0))
}

# One line per peer: kalo's time, the peer's and their ratio.
report <- function(task, ours, peers, width = 46L) {
  for (p in names(peers)) {
    cat(sprintf("%-*s kalo %7.1f ms  %-34s %7.1f ms  ratio %.2f\n", width, task, 1e3 * ours, p, 1e3 * peers[[p]],
                ours / peers[[p]]))
  }
}
