#!/usr/bin/env bash
# Run by ./test after the normal build and tests: the whole suite once more under AddressSanitizer
# and UndefinedBehaviorSanitizer (clang, build-asan), then every fuzzer for a bounded time.
#   tools/hardening.sh [build|check]   build: the sanitizer build alone; check: its tests and the
#                                      fuzzing on a build made before; neither: both, in turn
#   QUORVEL_FUZZ_SECONDS  seconds per fuzzer (default 15; 0 skips the fuzzing)
set -euo pipefail
QUORVEL_ROOT=${QUORVEL_ROOT:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$QUORVEL_ROOT"
. tools/deps.sh

jobs=$(quorvel_jobs)
dir=build-asan
seconds=${QUORVEL_FUZZ_SECONDS:-15}
phase=${1:-all}
case $phase in
  all | build | check) ;;
  *)
    echo "usage: $0 [build|check]" >&2
    exit 2
    ;;
esac
fuzzers=(wave profile propstream guid registry link_message onecopy_request path_file sound)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$QUORVEL_ROOT/tools/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ "$phase" != check ]; then
  echo "== sanitizer build ($dir)"
  start=$SECONDS
  # -O1 with line tables: the sanitizers' usual trade of speed for readable reports, and a quicker build.
  export CCACHE_BASEDIR="$QUORVEL_ROOT" CCACHE_NOHASHDIR=1
  quorvel_configure_args "$dir"
  CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON \
    -DQUORVEL_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" "${QUORVEL_CONFIGURE_ARGS[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "   built in $((SECONDS - start)) s"
fi
[ "$phase" != build ] || exit 0

echo "== sanitizer tests"
start=$SECONDS
ctest --test-dir "$dir" --output-on-failure -j "$(quorvel_test_jobs)" --timeout 600
echo "   ran in $((SECONDS - start)) s"

[ "$seconds" -gt 0 ] || exit 0
echo "== fuzzing, ${seconds} s each"
# Temporary files of the harnesses go to memory when it can be had: the writers sync each file.
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
[ -w /dev/shm ] && fuzz_tmp=$(mktemp -d /dev/shm/quorvel-fuzz.XXXXXX) && trap 'rm -rf "$work" "$fuzz_tmp"' EXIT
run_one() {
  local name=$1
  mkdir -p "$work/$name/corpus" "$work/$name/found"
  TMPDIR=${fuzz_tmp:-$work} "$dir/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$work/$name/found/" \
    "$work/$name/corpus" "tests/fuzz/corpus/$name" >"$work/$name/log" 2>&1
}
pids=()
running=0
for name in "${fuzzers[@]}"; do
  run_one "$name" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
status=0
for i in "${!fuzzers[@]}"; do
  name=${fuzzers[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name/log" | tail -1)
  found=$(ls "$work/$name/found" | wc -l)
  printf '   %-10s %10s executions, %s finding(s)\n' "$name" "${runs:-?}" "$found"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    echo "---- fuzz_$name failed (exit $rc); what it found is in tests/fuzz/found-$name/"
    mkdir -p "tests/fuzz/found-$name"
    cp "$work/$name/found/"* "tests/fuzz/found-$name/" 2>/dev/null || true
    grep -E 'ERROR|SUMMARY|does not hold|#[0-9]+ ' "$work/$name/log" | head -40 || true
  fi
done
exit $status
