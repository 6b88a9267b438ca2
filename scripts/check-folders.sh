#!/usr/bin/env bash
# The folders include one another one way, as ARCHITECTURE.md draws them,
# and every target links exactly what its files include.
#  - A folder of src/ includes only the folders listed for it below (and
#    itself); no engine file (outside a ui/ folder) includes a window header
#    (from any ui/ folder); the exports, above every window, are the
#    exception. Includes are read in both forms, "qbe/X.h" and <qbe/X.h>:
#    every target has src/ on its path, so both compile.
#  - The launcher (app/) reaches the windows only through the library it
#    loads: it includes no ui/ header.
#  - A target links the targets whose headers its files include, and no
#    other (scripts/structure/links.awk).
# Prints every break of the map and fails.
#   check-folders.sh [ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
structure=$(cd "$(dirname "$0")/structure" && pwd)
cd "$root"

base="core db platform context params entry locks querystore"
declare -A allowed=(
    [core]=""
    [db]="core"
    [platform]="core"
    [context]="core db platform"
    [params]="core db platform context"
    [entry]="core db platform context params"
    [locks]="core db"
    [querystore]="core db platform context"
    [sheets]="core"
    [grid]="$base"
    [output]="$base grid"
    [qbe]="$base grid output"
    [storedqueries]="$base grid output qbe"
    [tabletools]="$base sheets grid output qbe storedqueries"
    [import]="$base sheets"
    [convert]="$base"
    [maintenance]="$base"
    [exports]="$base sheets grid output qbe storedqueries tabletools import convert maintenance"
)

# Every include of src/ and app/ as "file<TAB>path": the quoted ones, and
# the angle-bracket ones that name a path (a system or Qt header has no
# folder of ours in front).
includes=$(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' src app \
    | sed -nE 's/^([^:]*):[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1\t\2/p')

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

while IFS=$'\t' read -r file target; do
    [ -n "$file" ] || continue
    to=${target%%/*}
    [ "$to" != "$target" ] || continue   # a header beside the file, Qt, the standard library
    [ -d "src/$to" ] || continue         # a system header (<sys/stat.h>), the public include
    case "$file" in
    app/*)
        [[ "$target" == */ui/* ]] && fail "$file: il programma apre le finestre dalla libreria, non include $target"
        continue
        ;;
    esac
    from=${file#src/}
    from=${from%%/*}
    if [ -z "${allowed[$from]+set}" ]; then
        fail "$file: la cartella $from non è nella mappa delle cartelle"
        continue
    fi
    if [ "$to" != "$from" ] && [[ " ${allowed[$from]} " != *" $to "* ]]; then
        fail "$file: $from non può includere $target"
        continue
    fi
    if [[ "$from" != exports && "$file" != */ui/* && "$target" == */ui/* ]]; then
        fail "$file: un motore non include finestre: $target"
    fi
done <<< "$includes"

mapfile -t cmakelists < <(find src app -name CMakeLists.txt | sort)
if ! links=$(gawk -f "$structure/targets.awk" "${cmakelists[@]}" \
        | gawk -F'\t' -f "$structure/links.awk" - <(printf '%s\n' "$includes")); then
    while IFS= read -r line; do
        fail "$line"
    done <<< "$links"
fi

if [ "$failures" -gt 0 ]; then
    echo "check-folders: $failures inclusioni o collegamenti fuori dalla mappa delle cartelle" >&2
    exit 1
fi
echo "check-folders: ogni inclusione segue la mappa delle cartelle e ogni target collega ciò che include"
