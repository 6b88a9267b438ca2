#!/usr/bin/env bash
# Configures and builds VardoF in build/ (or $VARDOF_BUILD_DIR).
# VARDOF_WERROR=ON in the environment (CI) makes every compiler warning an
# error, in a new tree or an existing one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARDOF_BUILD_DIR:-$root/build}
generator=()
command -v ninja > /dev/null && generator=(-G Ninja)
werror=()
[ -n "${VARDOF_WERROR:-}" ] && werror=(-DVARDOF_WERROR="$VARDOF_WERROR")
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" "$@"
elif [ ${#werror[@]} -gt 0 ]; then
    cmake "$build" "${werror[@]}" > /dev/null
fi
cmake --build "$build" -j "$(nproc)"
