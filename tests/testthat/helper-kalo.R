# Shared helpers for the suite. Routines are called by their registered name.
library(kalo)
K <- function(name, ...) .Call(name, ..., PACKAGE = "kalo")

# Registered routines and their argument counts.
registry <- utils::read.csv(system.file("routines.csv", package = "kalo"), stringsAsFactors = FALSE)
registered <- function() {
  r <- getDLLRegisteredRoutines("kalo")$.Call
  stats::setNames(vapply(r, function(x) x$numParameters, 1L), names(r))
}

# Limits of the index kinds.
DATE_MIN <- -719528L; DATE_MAX <- 2932896L
WEEK_MIN <- -102789L; WEEK_MAX <- 418985L
ALL_DATES <- seq.int(DATE_MIN, DATE_MAX)

# Loading some peers asks the system for its zone, which warns on machines
# without a time service.
has_pkg <- function(p) suppressWarnings(requireNamespace(p, quietly = TRUE))

# Evaluates expr with gctorture on and returns its value; checks are made
# afterwards, outside the torture, since testthat's own allocations would make
# them very slow there.
under_gctorture <- function(expr) {
  gctorture(TRUE)
  on.exit(gctorture(FALSE))
  expr
}

# The kind of a kalo vector and its raw values (names kept) for checks of
# the R interface.
kind_of_r <- function(x) sub("^kalo_", "", class(x)[1])
unclass_all <- function(x) {
  nm <- names(x)
  attributes(x) <- NULL
  names(x) <- nm
  x
}

# Two tiers. `make test` runs the quick tier; long sweeps, torture loops and
# long property runs also run when KALO_TEST_FULL=true (.ci/run sets it).
full_tier <- function() identical(Sys.getenv("KALO_TEST_FULL"), "true")
skip_unless_full <- function() skip_if_not(full_tier(), "long test: set KALO_TEST_FULL=true to run it")

# A sorted vector of n values drawn from k distinct ones (many duplicates),
# integer or double (quarters, to hold fractions), crossing zero.
sorted_sample <- function(n, k, dbl) {
  v <- sort(sample.int(k, n, replace = TRUE)) - k %/% 2L
  if (dbl) v / 4 else v
}
