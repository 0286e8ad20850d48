#!/bin/sh
# Builds the text reader's fuzz harness and runs it.
#   tools/fuzz/run.sh formats [seconds]   reader by format strings
#   tools/fuzz/run.sh orders  [seconds]   reader by field orders
# Needs clang with libFuzzer (Debian: apt-get install clang libclang-rt-14-dev).
# The corpus grows in tools/fuzz/corpus-<entry>/ (not committed); the seeds in
# tools/fuzz/seeds/<entry>/ start it. Findings are written to
# tools/fuzz/build/ as crash-*/timeout-* files; rerun one with
#   tools/fuzz/build/fuzz_<entry> <file>
set -eu
entry=${1:-formats}
secs=${2:-600}
here=$(cd "$(dirname "$0")" && pwd)
src="$here/../../src"
CXX=${CXX:-clang++}
case "$entry" in
  formats) def= ;;
  orders) def=-DKALO_FUZZ_ORDERS ;;
  *) echo "usage: $0 formats|orders [seconds]" >&2; exit 2 ;;
esac
mkdir -p "$here/build" "$here/corpus-$entry"
bin="$here/build/fuzz_$entry"
$CXX -std=c++17 -O1 -g $def -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$src" "$here/fuzz_parse.cpp" "$src/text_parse.cpp" -o "$bin"
cd "$here/build"
# A small quarantine keeps the run's memory modest on a shared machine.
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32} exec nice -n 19 "$bin" \
  -max_total_time="$secs" -max_len=256 -rss_limit_mb=1024 -print_final_stats=1 \
  "$here/corpus-$entry" "$here/seeds/$entry"
