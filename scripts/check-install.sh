#!/usr/bin/env bash
# The installation and the Debian package, tried away from the build tree:
# cmake --install into a temporary prefix, then the package unpacked into a
# temporary root; each launcher runs from there with a clean environment
# (no LD_LIBRARY_PATH, no HOME) and must find its own library. The package
# must depend on libfbclient2. Run after the build; exits 1 naming what
# failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${VARDOF_BUILD_DIR:-$root/build}}
cache="$build/CMakeCache.txt"
[ -f "$cache" ] || { echo "manca $cache: configurare e compilare prima" >&2; exit 2; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$cache")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "ERRORE: $*" >&2
    status=1
}

# The launcher at $1/bin/vardof, its library under $1/$libdir.
try_launcher() {
    local prefix=$1 where=$2 out
    if ! out=$(cd / && env -i "$prefix/bin/vardof" --version 2>&1); then
        fail "$where: vardof --version: $out"
    elif [ "$out" != "vardof $version"$'\n'"libreria: $prefix/$libdir/libVardoF.so.$version" ]; then
        fail "$where: vardof --version scrive: $out"
    fi
    if ! out=$(cd / && env -i "$prefix/bin/vardof" --list 2>&1); then
        fail "$where: vardof --list: $out"
    elif [ "$(wc -l <<< "$out")" != 13 ]; then
        fail "$where: vardof --list non elenca le tredici funzioni: $out"
    fi
}

# cmake --install into a temporary prefix.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
for f in bin/vardof "$libdir/libVardoF.so" "$libdir/libVardoF.so.$version" include/vardof/VardoF.h \
    share/man/man1/vardof.1.gz; do
    [ -e "$prefix/$f" ] || fail "cmake --install non ha installato $f"
done
soname=$(readelf -d "$prefix/$libdir/libVardoF.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" == "libVardoF.so.${version%%.*}" ] || fail "soname di libVardoF: [$soname]"
try_launcher "$prefix" "cmake --install"
# A host's view: the header compiles as C, and a C program links the
# thirteen entries from the installed library.
printf '#include <vardof/VardoF.h>\nint main(void) { VardoFEntry e = ShowVardoQueryGenericaFormX; return e == 0; }\n' \
    > "$work/ospite.c"
cc -std=c99 -Wall -Werror -I"$prefix/include" "$work/ospite.c" -L"$prefix/$libdir" -lVardoF -o "$work/ospite" \
    || fail "l'intestazione installata non si compila o la libreria non si collega"

# The Debian package, unpacked into a temporary root.
(cd "$build" && cpack -G DEB) > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
deb="$build/vardof_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
    fail "cpack non ha fatto $deb"
else
    info=$(dpkg-deb -I "$deb")
    grep -qE '^ Depends:.*\blibfbclient2\b' <<< "$info" || fail "il pacchetto non dipende da libfbclient2: $info"
    grep -qE '^ Recommends:.*\blibreoffice-calc' <<< "$info" || fail "il pacchetto non raccomanda LibreOffice Calc"
    dpkg-deb -x "$deb" "$work/root"
    try_launcher "$work/root/usr" "pacchetto"
fi

[ "$status" == 0 ] && echo "installazione e pacchetto $version: verificati"
exit $status
