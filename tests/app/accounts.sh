#!/usr/bin/env bash
# Several accounts of one machine: each works on its own host through the
# embedded engine whatever another account (root included) did before, and
# two accounts on one archive never both write it: the second is told the
# archive is in use, and the file checks clean. Nothing from Qt on stderr.
# Needs root (it makes two accounts and removes them): otherwise skipped.
# Usage: accounts.sh PATH/TO/vardof
if [ "$(id -u)" -ne 0 ] || ! command -v useradd > /dev/null; then
    echo "SALTATO: servono root e useradd per creare gli account di prova"
    exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
chmod 0755 "$host"

# The launcher and its library where every account reaches them (a build
# tree under a private home is not).
bin=$(mktemp -d)
chmod 0755 "$bin"
cp -a "$(dirname "$vardof")"/vardof "$(dirname "$vardof")"/libVardoF.so* "$bin"/
launcher=$bin/vardof

# Under the sanitizers (test.sh --sanitize) their settings go with the
# accounts too, since su - starts from a clean environment, and their
# suppression files beside the launcher, where every account reads them.
sanitizers=""
for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    value=${!variable:-}
    [ -n "$value" ] || continue
    supp=$(sed -nE 's/(^|.*:)suppressions=([^:]*).*/\2/p' <<< "$value")
    if [ -n "$supp" ] && [ -f "$supp" ]; then
        cp "$supp" "$bin/$variable.supp"
        chmod 0644 "$bin/$variable.supp"
        value=${value/suppressions=$supp/suppressions=$bin/$variable.supp}
    fi
    sanitizers+="export $variable='$value'; "
done

suffix=$$
uno=vfuno$suffix
due=vfdue$suffix
tenuto=""
cleanup() {
    [ -n "$tenuto" ] && kill -TERM "$tenuto" 2> /dev/null
    userdel -r "$uno" > /dev/null 2>&1
    userdel -r "$due" > /dev/null 2>&1
    rm -rf "$bin" "$host" "/tmp/runtime-$uno" "/tmp/runtime-$due"
}
trap cleanup EXIT
useradd -m "$uno" && useradd -m "$due" || { echo "FALLITO: useradd"; exit 1; }

# As `account`, without a session (no XDG_RUNTIME_DIR); stdout and stderr
# apart, the status last: "out|err|status" in the globals.
come() { # account, command line
    local f
    f=$(mktemp -d)
    chmod 0777 "$f"
    su - "$1" -s /bin/bash -c "unset XDG_RUNTIME_DIR FIREBIRD_LOCK; $sanitizers cd ~ && $2 > $f/out 2> $f/err; echo \$? > $f/rc"
    out=$(cat "$f/out")
    err=$(cat "$f/err")
    rc=$(cat "$f/rc")
    rm -rf "$f"
}

# ---- one after the other, root in between ------------------------------------------
come "$uno" "$launcher --host ~/host demo --rows 20"
check "$uno: demo" 0 "$rc"
check "$uno: demo, nothing on stderr" "" "$err"
"$launcher" --host "$host/root" demo --rows 20 > /dev/null 2>&1
check "root: demo between the two" 0 $?
come "$due" "$launcher --host ~/host demo --rows 20"
check "$due: demo after $uno and root" 0 "$rc"
check "$due: demo, nothing on stderr" "" "$err"
for account in "$uno" "$due"; do
    come "$account" "$launcher --host ~/host query --elenco"
    check "$account: query list" 0 "$rc"
    contains "$account: query list" "Clienti per città" "$out"
    come "$account" "$launcher --host ~/host sync"
    check "$account: sync" 0 "$rc"
    "$launcher" --host "$host/root" query --elenco > /dev/null 2>&1
    check "root: query list after $account" 0 $?
done

# Each account's engine kept its lock files in a folder of its own.
for account in "$uno" "$due"; do
    check "$account: its own lock folder" "700 $account" "$(stat -c '%a %U' "/tmp/runtime-$account/firebird" 2>&1)"
done

# ---- two accounts on one archive at once ---------------------------------------------
shared=$host/condiviso
"$launcher" --host "$shared" demo --rows 20 > /dev/null 2>&1
chmod -R a+rwX "$shared"
archive=$shared/dati/archivio.fdb
logs=$(mktemp -d)
chmod 0777 "$logs"
# The first account keeps the archive open in a window (closed by SIGTERM).
su - "$uno" -s /bin/bash -c "unset XDG_RUNTIME_DIR FIREBIRD_LOCK; $sanitizers cd ~; QT_QPA_PLATFORM=offscreen \
    $launcher --host $shared ShowVardoSQLFormX 1 > $logs/out 2> $logs/err & echo \$! > $logs/pid"
tenuto=$(cat "$logs/pid")
for _ in $(seq 1 600); do
    ls -l "/proc/$tenuto/fd" 2> /dev/null | grep -q "$archive" && break
    kill -0 "$tenuto" 2> /dev/null || break
    sleep 0.1
done
check "$uno holds the shared archive" "si" "$(ls -l "/proc/$tenuto/fd" 2> /dev/null | grep -q "$archive" && echo si || echo no)"
come "$due" "$launcher --host $shared query --elenco"
check "$due on the held archive: exit" 1 "$rc"
contains "$due on the held archive: told it is in use" \
    "Impossibile aprire l'archivio \"$archive\": è in uso da un altro programma o utente." "$err"
check "$due on the held archive: one message" 1 "$(grep -c '^\[Errore\]' <<< "$err")"
come "$due" "$launcher --host $shared query --importa /nessuno.txt"
check "$due imports nothing into the held archive" 1 "$rc"
kill -TERM "$tenuto"
for _ in $(seq 1 600); do
    kill -0 "$tenuto" 2> /dev/null || break
    sleep 0.1
done
tenuto=""
check "the held archive checks clean" "" "$(gfix -v -full -user SYSDBA "$archive" 2>&1)"
come "$due" "$launcher --host $shared query --elenco"
check "$due once the archive is free" 0 "$rc"
check "no XDG_RUNTIME_DIR line from the window" "" "$(grep XDG_RUNTIME_DIR "$logs/err")"
rm -rf "$logs"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
