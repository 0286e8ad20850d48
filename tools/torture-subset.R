# Runs, from every test file, the tests that use gctorture
# (the small-input subset of each family), plus any test named on the command
# line by a pattern. Top-level definitions of each file are evaluated first.
# Used by tools/valgrind.sh; also runs on its own against an installed build.
suppressPackageStartupMessages(library(testthat))
# The torture tests belong to the long tier of the suite.
Sys.setenv(KALO_TEST_FULL = "true")
args <- commandArgs(trailingOnly = TRUE)
pattern <- if (length(args)) args[[1]] else "gctorture"
env <- new.env()
sys.source("tests/testthat/helper-kalo.R", envir = env)
local_edition(3)
n <- 0L
failed <- 0L
for (f in sort(list.files("tests/testthat", pattern = "^test-.*[.]R$", full.names = TRUE))) {
  fenv <- new.env(parent = env)
  for (e in parse(f)) {
    is_test <- is.call(e) && identical(e[[1]], as.name("test_that"))
    if (!is_test) {
      eval(e, fenv)
    } else if (grepl(pattern, paste(deparse(e), collapse = "\n"))) {
      n <- n + 1L
      cat(basename(f), ":", e[[2]], "\n")
      # A failed expectation is reported and the run goes on: under valgrind
      # the point is memory errors, which valgrind itself counts.
      tryCatch(eval(e, fenv), error = function(err) {
        failed <<- failed + 1L
        cat("FAILED:", conditionMessage(err), "\n")
      })
    }
  }
}
cat(sprintf("torture subset: %d tests run, %d failed\n", n, failed))
