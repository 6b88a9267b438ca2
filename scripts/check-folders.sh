#!/usr/bin/env bash
# The folders of src/ include one another one way, as ARCHITECTURE.md draws
# them: a folder includes only the folders listed for it below (and itself),
# and no engine file (outside a ui/ folder) includes a window header (from
# any ui/ folder); the exports, above every window, are the exception. Prints every include that breaks the map and fails.
#   check-folders.sh [ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root/src"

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
    [grid]="$base"
    [output]="$base grid"
    [qbe]="$base grid output"
    [storedqueries]="$base grid output qbe"
    [tabletools]="$base grid output qbe storedqueries"
    [import]="$base"
    [convert]="$base"
    [maintenance]="$base"
    [exports]="$base grid output qbe storedqueries tabletools import convert maintenance"
)

failures=0
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    [[ "${rest#*:}" =~ \"([^\"]*)\" ]] || continue
    target=${BASH_REMATCH[1]}
    from=${file%%/*}
    to=${target%%/*}
    [ -d "$to" ] || continue          # a header beside the file, Qt, the public include
    if [ -z "${allowed[$from]+set}" ]; then
        echo "$file:$line: la cartella $from non è nella mappa delle cartelle"
        failures=$((failures + 1))
        continue
    fi
    if [ "$to" != "$from" ] && [[ " ${allowed[$from]} " != *" $to "* ]]; then
        echo "$file:$line: $from non può includere $target"
        failures=$((failures + 1))
        continue
    fi
    if [[ "$from" != exports && "$file" != */ui/* && "$target" == */ui/* ]]; then
        echo "$file:$line: un motore non include finestre: $target"
        failures=$((failures + 1))
    fi
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . | sed 's|^\./||')

if [ "$failures" -gt 0 ]; then
    echo "check-folders: $failures inclusioni fuori dalla mappa delle cartelle" >&2
    exit 1
fi
echo "check-folders: ogni inclusione segue la mappa delle cartelle"
