#!/usr/bin/env bash
# A runner asked for --help, or given an option it does not know, prints its
# usage line ("uso: NAME ...") on standard error, nothing on standard output,
# and exits 2 without measuring anything.
#
#   check-usage.sh RUNNER
set -u
runner=$1
name=$(basename "$runner")
status=0
for args in --help --opzione-sconosciuta "--rounds 1 --help"; do
    out=$(mktemp) err=$(mktemp)
    # shellcheck disable=SC2086 # the words of $args are separate arguments
    QT_QPA_PLATFORM=offscreen timeout 20 "$runner" $args > "$out" 2> "$err"
    rc=$?
    if [ "$rc" != 2 ]; then
        echo "$name $args: exit $rc, expected 2"
        status=1
    fi
    if ! grep -q "^uso: $name " "$err"; then
        echo "$name $args: no usage line on standard error:"
        cat "$err"
        status=1
    fi
    if [ -s "$out" ]; then
        echo "$name $args: printed on standard output:"
        cat "$out"
        status=1
    fi
    rm -f "$out" "$err"
done
exit $status
