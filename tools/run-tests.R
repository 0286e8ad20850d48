# Runs the testthat suite against the installed package and ends with a
# "N passed, N failed" line; exits non-zero when anything failed.
suppressPackageStartupMessages(library(testthat))
# One line per file and every failure in full, also when the output goes to a
# file: no spinner frames (no status updates before a file is done) and no
# stop after the first few failures. The tests run in an environment whose
# parent is the installed package's namespace, as under R CMD check.
reporter <- ProgressReporter$new(show_praise = FALSE, max_failures = Inf, update_interval = Inf)
res <- as.data.frame(test_dir("tests/testthat", package = "kalo", reporter = reporter, stop_on_failure = FALSE,
                              load_package = "installed"))
failed <- sum(res$failed) + sum(res$error)
passed <- sum(res$nb) - sum(res$failed) - sum(res$skipped) - sum(res$warning)
cat(sprintf("tests: %d passed, %d failed, %d skipped\n", passed, failed, sum(res$skipped)))
quit(status = if (failed > 0) 1 else 0)
