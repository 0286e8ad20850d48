#!/usr/bin/env bash
# Runs the gctorture subset of the suite under valgrind's memcheck against a
# build without optimisation, and fails on any invalid read or write or use of
# uninitialised memory. Slow (minutes); run by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
lib="$PWD/.lib-vg"
mkdir -p "$lib"
cat > "$lib/Makevars" <<'MK'
CXX17FLAGS = -g -O0
MK
R_MAKEVARS_USER="$lib/Makevars" R CMD INSTALL --preclean --no-multiarch -l "$lib" . > "$lib/install.log" 2>&1 \
  || { cat "$lib/install.log"; exit 1; }
R_LIBS="$lib" R -d "valgrind --error-exitcode=1 --track-origins=yes --log-file=$lib/valgrind.log" \
  --vanilla --quiet -f tools/torture-subset.R --args "${1:-gctorture}"
grep -E 'ERROR SUMMARY|Invalid (read|write)|uninitialised' "$lib/valgrind.log" | sort | uniq -c
grep -q 'ERROR SUMMARY: 0 errors' "$lib/valgrind.log"
