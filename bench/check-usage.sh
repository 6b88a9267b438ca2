#!/usr/bin/env bash
# A runner asked for --help, or given an option it does not know, prints its
# usage line ("uso: NAME ...") on standard error, nothing on standard output,
# and exits 2 without measuring anything. So does a count of its usage line
# ("--rows N", "--rounds R") given a value that is no number, or 0: the
# option is named on standard error before the usage.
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

usage=$(QT_QPA_PLATFORM=offscreen timeout 20 "$runner" --help 2>&1 >/dev/null | grep "^uso: ")
# What the runner cannot start without (outside brackets), given a dummy value
# so that only the count is wrong.
required=$(echo "$usage" | sed 's/\[[^]]*\]//g' | grep -o -- '--[a-z-]* [A-Z]*' | sed 's/ .*/ x/' | tr '\n' ' ')
for option in $(echo "$usage" | grep -o -- '\[--[a-z-]* [NR]\]' | sed 's/^\[//; s/ .*//'); do
    for value in abc 12x 0; do
        out=$(mktemp) err=$(mktemp)
        # shellcheck disable=SC2086 # the words of $required are separate arguments
        QT_QPA_PLATFORM=offscreen timeout 20 "$runner" $required "$option" "$value" > "$out" 2> "$err"
        rc=$?
        if [ "$rc" != 2 ]; then
            echo "$name $option $value: exit $rc, expected 2"
            status=1
        fi
        if ! grep -q -- "per $option:" "$err" || ! grep -q "^uso: $name " "$err"; then
            echo "$name $option $value: option or usage line not on standard error:"
            cat "$err"
            status=1
        fi
        if [ -s "$out" ]; then
            echo "$name $option $value: printed on standard output:"
            cat "$out"
            status=1
        fi
        rm -f "$out" "$err"
    done
done
exit $status
