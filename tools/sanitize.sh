#!/usr/bin/env bash
# Builds the package with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./.lib-san and runs the whole test suite against it, with the sanitizer
# runtime preloaded into R. Any report stops the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
lib="$PWD/.lib-san"
mkdir -p "$lib"
R_MAKEVARS_USER="$PWD/tools/Makevars.sanitize" R CMD INSTALL --preclean --no-multiarch --no-test-load \
  -l "$lib" . > "$lib/install.log" 2>&1 || { cat "$lib/install.log"; exit 1; }
asan=$(g++ -print-file-name=libasan.so)
ubsan=$(g++ -print-file-name=libubsan.so)
# R itself keeps memory until exit by design: leak reports would be R's, not ours.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The suite in two halves at once, one a core: the rounding properties, the
# longest file, beside all the others. Both halves must pass.
run() { LD_PRELOAD="$asan:$ubsan" R_LIBS="$lib" KALO_SANITIZE=1 Rscript tools/run-tests.R "$1"; }
run '^r-round$' > "$lib/round.log" 2>&1 &
round=$!
status=0
run '!^r-round$' || status=1
wait "$round" || status=1
cat "$lib/round.log"
exit "$status"
