#!/usr/bin/env bash
# Runs a QtTest executable (through its other wrappers) and tells what it skipped, so that a skip
# is never counted as a pass. A case ("Class::function(row)") is skipped when some run printed
# SKIP for it and none printed PASS (the keyring wrapper runs a test twice, each run covering the
# cases the other skips). When the test passed and every case it ran skipped, it exits with
# SkipCode, which CTest counts as skipped (SKIP_RETURN_CODE); a test that ran something and
# skipped some cases passes, and its skipped cases are written, one "<test>: <case> <reason>"
# a line, to the record file, which `make test` lists at its end. No skip leaves no record file.
# Usage: report-skips.sh <record file> <test executable or wrapper> [arguments]
set -u
SkipCode=77
[ $# -ge 2 ] || { echo "usage: $0 record-file command [args...]" >&2; exit 2; }
record=$1
shift
name=$(basename "$record" .skipped)
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
rm -f "$record"

"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
# A test that failed 77 times is still a failure, never a skip.
[ "$status" -eq "$SkipCode" ] && status=1

# Prints "ran <n>" (cases other than initTestCase and cleanupTestCase that passed somewhere),
# then each skipped case with its reason.
summary=$(awk '
    /^PASS   : / {
        c = substr($0, 10)
        passed[c] = 1
        if (c !~ /::(initTestCase|cleanupTestCase)\(\)$/)
            ran++
    }
    /^SKIP   : / { skips[++n] = substr($0, 10) }
    END {
        print "ran " ran + 0
        for (i = 1; i <= n; i++) {
            covered = 0
            for (c in passed)
                if (skips[i] == c || index(skips[i], c " ") == 1)
                    covered = 1
            if (!covered && !seen[skips[i]]++)
                print skips[i]
        }
    }' "$output")
ran=$(printf '%s\n' "$summary" | sed -n '1s/^ran //p')
skipped=$(printf '%s\n' "$summary" | sed '1d')

if [ -n "$skipped" ]; then
    mkdir -p "$(dirname "$record")"
    printf '%s\n' "$skipped" | sed "s|^|$name: |" >"$record"
    if [ "$status" -eq 0 ] && [ "$ran" -eq 0 ]; then
        echo "report-skips: every case of $name skipped" >&2
        exit "$SkipCode"
    fi
fi
exit "$status"
