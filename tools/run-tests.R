# Runs the testthat suite against the installed package and ends with a
# "N passed, N failed" line; exits non-zero when anything failed.
suppressPackageStartupMessages(library(testthat))
res <- as.data.frame(test_dir("tests/testthat", reporter = ProgressReporter$new(show_praise = FALSE),
                              stop_on_failure = FALSE, load_package = "none"))
failed <- sum(res$failed) + sum(res$error)
passed <- sum(res$nb) - sum(res$failed) - sum(res$skipped)
cat(sprintf("tests: %d passed, %d failed, %d skipped\n", passed, failed, sum(res$skipped)))
quit(status = if (failed > 0) 1 else 0)
