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
