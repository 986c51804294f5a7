#!/usr/bin/env bash
# Checks the leak check's rerun with stand-in tests that print what a real one prints and count
# their runs: only LeakSanitizer's own crash after passing tests earns a second run.
set -u
rerun="$(dirname "${BASH_SOURCE[0]}")/rerun-if-leak-check-crashed.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case <name> <expected runs> <expected status> <first run's output> <first run's status>
# The stand-in prints the given output and status on its first run, and passes on any later one.
check() {
    local name=$1 runs=$2 expected=$3 output=$4 first=$5
    printf '%s' "$output" >"$work/$name.out"
    cat >"$work/$name.sh" <<STANDIN
#!/usr/bin/env bash
echo run >>"$work/$name.count"
if [ "\$(wc -l <"$work/$name.count")" -eq 1 ]; then cat "$work/$name.out"; exit $first; fi
echo "Totals: 1 passed, 0 failed"
STANDIN
    chmod +x "$work/$name.sh"
    "$rerun" "$work/$name.sh" >/dev/null 2>&1
    local status=$? counted
    counted=$(wc -l <"$work/$name.count")
    if [ "$counted" -ne "$runs" ] || [ "$status" -ne "$expected" ]; then
        echo "FAIL $name: $counted runs, status $status (expected $runs runs, status $expected)"
        failures=$((failures + 1))
    fi
}

crash='Tracer caught signal 11: addr=0x190000aeb0 pc=0x561c9648bb3a sp=0x7f5b521ffd40
==9044==LeakSanitizer has encountered a fatal error.
'
check passes 1 0 $'PASS   : T::a()\nTotals: 1 passed, 0 failed\n' 0
check fails 1 1 $'FAIL!  : T::a() compared values differ\n' 1
check crashAfterPassing 2 0 $'PASS   : T::a()\nTotals: 1 passed, 0 failed\n'"$crash" 1
check crashAfterFailing 1 1 $'FAIL!  : T::a() compared values differ\n'"$crash" 1
check leakReport 1 1 $'==1==ERROR: LeakSanitizer: detected memory leaks\n'"$crash" 1
check addressReport 1 1 $'==1==ERROR: AddressSanitizer: heap-use-after-free\n'"$crash" 1
check undefinedBehaviour 1 1 $'x.cpp:3:5: runtime error: signed integer overflow\n'"$crash" 1
check qtFatal 1 134 $'QFATAL : T::a() boom\n'"$crash" 134
check crashWithoutMessage 1 139 '' 139

[ "$failures" -eq 0 ] && echo "all cases pass"
exit "$failures"
