#!/usr/bin/env bash
# Checks report-skips.sh with stand-in tests that print what a real one prints: a test whose
# every case skipped exits with the skip code, and a case is recorded as skipped only when no
# run passed it.
set -u
report="$(dirname "${BASH_SOURCE[0]}")/report-skips.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# check <name> <expected status> <expected record ("" for none)> <output> <status>
check() {
    local name=$1 expected=$2 wanted=$3 output=$4 exitWith=$5
    printf '%s' "$output" >"$work/$name.out"
    printf '#!/usr/bin/env bash\ncat "%s"\nexit %s\n' "$work/$name.out" "$exitWith" >"$work/$name.sh"
    chmod +x "$work/$name.sh"
    "$report" "$work/records/$name.skipped" "$work/$name.sh" >/dev/null 2>&1
    local status=$? got=""
    [ -f "$work/records/$name.skipped" ] && got=$(cat "$work/records/$name.skipped")
    if [ "$status" -ne "$expected" ] || [ "$got" != "$wanted" ]; then
        echo "FAIL $name: status $status, record '$got' (expected $expected, '$wanted')"
        failures=$((failures + 1))
    fi
}

init=$'PASS   : T::initTestCase()\n'
end=$'PASS   : T::cleanupTestCase()\n'
check passes 0 "" "${init}PASS   : T::a()"$'\n'"$end" 0
check initSkips 77 "initSkips: T::initTestCase() no lab here" $'SKIP   : T::initTestCase() no lab here\n   Loc: [t.cpp(4)]\n' 0
check everyCaseSkips 77 $'everyCaseSkips: T::a() one\neveryCaseSkips: T::b() two' \
    "${init}"$'SKIP   : T::a() one\nSKIP   : T::b() two\n'"$end" 0
check someSkip 0 "someSkip: T::b() no disk here" "${init}"$'PASS   : T::a()\nSKIP   : T::b() no disk here\n'"$end" 0
check rowSkips 0 "rowSkips: T::c(two) row two" "${init}"$'PASS   : T::c(one)\nSKIP   : T::c(two) row two\n'"$end" 0
# Two runs (the keyring wrapper): each covers what the other skipped.
check otherRunPasses 0 "" "${init}"$'SKIP   : T::a() needs the keyring\nPASS   : T::b()\n'"$end${init}"$'PASS   : T::a()\nSKIP   : T::b() needs no keyring\n'"$end" 0
check failsWithSkips 1 "failsWithSkips: T::b() skipped" "${init}"$'FAIL!  : T::a() wrong\nSKIP   : T::b() skipped\n'"$end" 1
check failedSeventySevenTimes 1 "" "${init}"$'FAIL!  : T::a() wrong\n'"$end" 77
check crashes 139 "" "${init}" 139

[ "$failures" -eq 0 ] && echo "all cases pass"
exit "$failures"
