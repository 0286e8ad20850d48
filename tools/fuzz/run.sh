#!/bin/sh
# Builds one of the text engine's fuzz harnesses and runs it.
#   tools/fuzz/run.sh formats   [seconds]   reader by format strings
#   tools/fuzz/run.sh orders    [seconds]   reader by field orders
#   tools/fuzz/run.sh write     [seconds]   format-directed writer
#   tools/fuzz/run.sh tdiff     [seconds]   time-difference texts, read and written
#   tools/fuzz/run.sh tinterval [seconds]   interval texts: split and laid out
# Needs clang with libFuzzer and the sanitizer runtimes (Debian 12:
# apt-get install clang-14 libclang-rt-14-dev). The compiler is $CXX when set,
# else clang++, else the newest clang++-NN on the PATH (Debian's clang-14
# package installs only the versioned name).
# The corpus grows in tools/fuzz/corpus-<entry>/ (not committed); the seeds in
# tools/fuzz/seeds/<entry>/ start it. Findings are written to
# tools/fuzz/build/ as crash-*/timeout-* files; rerun one with
#   tools/fuzz/build/fuzz_<entry> <file>
set -eu
entry=${1:-formats}
secs=${2:-600}
here=$(cd "$(dirname "$0")" && pwd)
src="$here/../../src"
if [ -z "${CXX:-}" ]; then
  if command -v clang++ >/dev/null 2>&1; then
    CXX=clang++
  else
    CXX=$(IFS=:; for d in $PATH; do ls "$d" 2>/dev/null; done | grep -E '^clang\+\+-[0-9]+$' | sort -t- -k2 -n | tail -n 1)
  fi
  if [ -z "$CXX" ]; then
    echo "$0: neither clang++ nor clang++-NN is on the PATH (Debian 12: apt-get install clang-14 libclang-rt-14-dev)" >&2
    exit 1
  fi
fi
def=
maxlen=256
case "$entry" in
  formats) harness=fuzz_parse.cpp engine=text_parse.cpp ;;
  orders) harness=fuzz_parse.cpp engine=text_parse.cpp def=-DKALO_FUZZ_ORDERS ;;
  write) harness=fuzz_write.cpp engine=text_format.cpp maxlen=512 ;;
  tdiff) harness=fuzz_tdiff.cpp engine=text_tdiff.cpp ;;
  tinterval) harness=fuzz_tinterval.cpp engine=text_tdiff.cpp maxlen=512 ;;
  *) echo "usage: $0 formats|orders|write|tdiff|tinterval [seconds]" >&2; exit 2 ;;
esac
mkdir -p "$here/build" "$here/corpus-$entry"
bin="$here/build/fuzz_$entry"
$CXX -std=c++17 -O1 -g $def -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$src" "$here/$harness" "$src/$engine" -o "$bin" || {
  echo "$0: building with $CXX failed; libFuzzer and the sanitizer runtimes come with libclang-rt-<version>-dev" >&2
  exit 1
}
cd "$here/build"
# A small quarantine keeps the run's memory modest on a shared machine.
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32} exec nice -n 19 "$bin" \
  -max_total_time="$secs" -max_len="$maxlen" -rss_limit_mb=1024 -print_final_stats=1 \
  "$here/corpus-$entry" "$here/seeds/$entry"
