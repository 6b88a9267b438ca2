#!/usr/bin/env bash
# Every C++ source of the project laid out as .clang-format says: prints the
# files that are not and exits 1. With --fix, lays them out in place.
#
#   check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format > /dev/null; then
    echo "check-format: clang-format non trovato (scripts/install-deps.sh lo installa)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = --fix ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i --style=file
    exit 0
fi
bad=()
for f in "${files[@]}"; do
    if ! clang-format --style=file --dry-run -Werror "$f" > /dev/null 2>&1; then
        bad+=("$f")
    fi
done
if [ ${#bad[@]} -gt 0 ]; then
    echo "check-format: ${#bad[@]} file non impaginati come da .clang-format (scripts/check-format.sh --fix):"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
echo "check-format: ${#files[@]} file impaginati come da .clang-format"
