#!/usr/bin/env bash
# Runs every libFuzzer target of a REELCAST_FUZZ build for a bounded time, several at once, then
# prints executions and coverage per target. Usage:
#   run-fuzzers.sh <build folder> [seconds per target] [targets at once] [target names…]
# Inputs found are kept in <build>/fuzz-work/<Name>/ (the committed seeds in fuzz/corpus/<Name>/
# are only read); a crashing input is written to <build>/fuzz-artifacts/ and fails the run.
set -uo pipefail

build=$(realpath "$1")
seconds=${2:-600}
jobs=${3:-4}
shift $(( $# < 3 ? $# : 3 ))
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do targets+=("$build/fuzz/fuzz_$name"); done
else
  for exe in "$build"/fuzz/fuzz_*; do
    [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$exe")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz (build the fuzz_all target first)" >&2; exit 1; }

logs="$build/fuzz-logs"
mkdir -p "$logs" "$build/fuzz-work" "$build/fuzz-artifacts"

export QT_QPA_PLATFORM=offscreen LANG=C
# The targets keep their files in a temporary data root; the stores sync every write to disk,
# which on tmpfs costs nothing.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="alloc_dealloc_mismatch=0:detect_leaks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local exe=$1 seconds=$2 build=$3 here=$4
  local name=${exe##*/fuzz_}
  mkdir -p "$build/fuzz-work/$name"
  "$exe" "$build/fuzz-work/$name" "$here/corpus/$name" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$name-" >"$build/fuzz-logs/$name.log" 2>&1
  echo $? >"$build/fuzz-logs/$name.rc"
}
export -f run_one

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at once; logs in $logs"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" "$here"

failed=0
printf '\n%-16s %6s %12s %8s %8s %8s\n' target result executions cov ft corpus
for exe in "${targets[@]}"; do
  name=${exe##*/fuzz_}
  log="$logs/$name.log"
  rc=$(cat "$logs/$name.rc" 2>/dev/null || echo '?')
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  status=$(grep -E '#[0-9]+.*cov: [0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status")
  corpus=$(sed -n 's/.* corp: \([0-9]*\/[0-9A-Za-z]*\).*/\1/p' <<<"$status")
  result=ok
  if [ "$rc" != 0 ]; then result=FAILED; failed=1; fi
  printf '%-16s %6s %12s %8s %8s %8s\n' "$name" "$result" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}"
done
if [ $failed -ne 0 ]; then
  echo "some targets failed: see $logs and the inputs in $build/fuzz-artifacts" >&2
fi
exit $failed
