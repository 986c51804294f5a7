#!/usr/bin/env bash
# Lists the cases the tests skipped, from the records report-skips.sh left in a folder: the end
# of `make test`, so that a skip is seen, not taken for a pass. Always exits 0.
# Usage: list-skips.sh <records folder>
set -u
folder=${1:?usage: list-skips.sh records-folder}
shopt -s nullglob
records=("$folder"/*.skipped)
if [ ${#records[@]} -eq 0 ]; then
    echo "Skipped: none"
    exit 0
fi
echo "Skipped, not passed (test: case reason):"
cat "${records[@]}" | sed 's/^/  /'
echo "Skipped: $(cat "${records[@]}" | wc -l) cases in ${#records[@]} tests"
exit 0
