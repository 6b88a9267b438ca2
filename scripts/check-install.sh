#!/usr/bin/env bash
# The installation and the Debian packages, tried away from the build tree:
# cmake --install into a temporary prefix, then the three packages checked
# by lintian and unpacked into a temporary root, and, as root, installed with
# apt; each launcher runs from there with a clean environment (no
# LD_LIBRARY_PATH, no HOME) and must find its own library. Run after the
# build; exits 1 naming what failed.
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

# The Debian packages, as Debian splits them: the library (named after its
# soname), the launcher, the header and link. lintian finds no error and no
# warning in any of them; unpacked together into a temporary root, the
# launcher runs from there.
(cd "$build" && cpack -G DEB) > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
arch=$(dpkg --print-architecture)
lib_package=libvardof${version%%.*}
debs=()
for package in "$lib_package" vardof libvardof-dev; do
    deb="$build/${package}_${version}_$arch.deb"
    if [ -f "$deb" ]; then
        debs+=("$deb")
        dpkg-deb -x "$deb" "$work/root"
    else
        fail "cpack non ha fatto $deb"
    fi
done
field() { # package, field
    dpkg-deb -f "$build/${1}_${version}_$arch.deb" "$2" 2> /dev/null
}
contents() { # package
    dpkg-deb -c "$build/${1}_${version}_$arch.deb" 2> /dev/null | awk '{print $6}' | sed 's|^\./|/|'
}
if [ ${#debs[@]} == 3 ]; then
    grep -qE '\blibfbclient2\b' <<< "$(field "$lib_package" Depends)" || fail "$lib_package non dipende da libfbclient2"
    grep -qE '^libreoffice-calc' <<< "$(field "$lib_package" Recommends)" || fail "$lib_package non raccomanda LibreOffice Calc"
    grep -qF "$lib_package (= $version)" <<< "$(field vardof Depends)" || fail "vardof non dipende da $lib_package (= $version)"
    grep -qF "$lib_package (= $version)" <<< "$(field libvardof-dev Depends)" || fail "libvardof-dev non dipende da $lib_package"
    grep -qx "/usr/$libdir/libVardoF.so" <<< "$(contents libvardof-dev)" || fail "libvardof-dev senza libVardoF.so"
    grep -qx "/usr/include/vardof/VardoF.h" <<< "$(contents libvardof-dev)" || fail "libvardof-dev senza VardoF.h"
    grep -q "libVardoF\.so$" <<< "$(contents "$lib_package")" && fail "$lib_package contiene il collegamento di sviluppo libVardoF.so"
    grep -qx "/usr/bin/vardof" <<< "$(contents vardof)" || fail "vardof senza /usr/bin/vardof"
    [ "$(dpkg-deb --ctrl-tarfile "$build/${lib_package}_${version}_$arch.deb" | tar -xOf - ./triggers 2> /dev/null)" \
        == "activate-noawait ldconfig" ] || fail "$lib_package senza il trigger di ldconfig"
    try_launcher "$work/root/usr" "pacchetti"
    if command -v lintian > /dev/null; then
        lintian --fail-on error,warning "${debs[@]}" > "$work/lintian.log" 2>&1 \
            || { cat "$work/lintian.log" >&2; fail "lintian trova errori o avvisi nei pacchetti"; }
    else
        fail "lintian non installato (scripts/install-deps.sh)"
    fi
fi

# As root (CI), the packages installed on this machine with apt, as a user
# installs them, run from /usr, then removed again unless they were already
# installed before.
installed_with_apt=""
if [ ${#debs[@]} == 3 ] && [ "$(id -u)" == 0 ]; then
    already=$(dpkg-query -W -f='${db:Status-Status} ' "$lib_package" vardof libvardof-dev 2> /dev/null || true)
    if grep -qE '(^| )installed( |$)' <<< "$already"; then
        echo "pacchetti VardoF già installati: la prova d'installazione con apt è saltata" >&2
    elif DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${debs[@]}" \
        > "$work/apt.log" 2>&1; then
        try_launcher /usr "pacchetti installati"
        installed_with_apt=" e installati con apt"
        cc -std=c99 -Wall -Werror "$work/ospite.c" -lVardoF -o "$work/ospite-installato" \
            || fail "l'intestazione installata da libvardof-dev non si compila o la libreria non si collega"
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$lib_package" vardof libvardof-dev > "$work/apt.log" 2>&1 \
            || { cat "$work/apt.log" >&2; fail "apt-get purge dei pacchetti non riuscito"; }
    else
        cat "$work/apt.log" >&2
        fail "apt-get install dei pacchetti non riuscito"
    fi
fi

[ "$status" == 0 ] && echo "installazione e pacchetti $version: verificati, con lintian${installed_with_apt:-}"
exit $status
