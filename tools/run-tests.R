# Runs the testthat suite against the installed package and ends with a
# "N passed, N failed" line; exits non-zero when anything failed.
suppressPackageStartupMessages(library(testthat))
# One line per file and every failure in full, also when the output goes to a
# file: no spinner frames (no status updates before a file is done) and no
# stop after the first few failures. The tests run in an environment whose
# parent is the installed package's namespace, as under R CMD check.
# An optional argument runs only the test files whose names (without test-
# and .R) match a regular expression; with a leading "!", all others.
args <- commandArgs(trailingOnly = TRUE)
filter <- if (length(args)) sub("^!", "", args[[1]]) else NULL
invert <- length(args) > 0 && startsWith(args[[1]], "!")
reporter <- ProgressReporter$new(show_praise = FALSE, max_failures = Inf, update_interval = Inf)
res <- as.data.frame(test_dir("tests/testthat", package = "kalo", reporter = reporter, stop_on_failure = FALSE,
                              load_package = "installed", filter = filter, invert = invert))
failed <- sum(res$failed) + sum(res$error)
passed <- sum(res$nb) - sum(res$failed) - sum(res$skipped) - sum(res$warning)
cat(sprintf("tests: %d passed, %d failed, %d skipped\n", passed, failed, sum(res$skipped)))
quit(status = if (failed > 0) 1 else 0)
