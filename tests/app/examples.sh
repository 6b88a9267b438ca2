#!/usr/bin/env bash
# Every example of the commands' help runs as a user would type it: on a
# fresh demo environment, from its host folder, in the order --help lists
# the commands, each ending with exit 0. The windows' examples (FUNZIONE)
# are left to the window tests. Usage: examples.sh PATH/TO/vardof
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
export VARDOF_HOST_DIR=$host
cd "$host"

comandi=$("$vardof" --help | sed -n 's/^  vardof \([^ ]*\).*$/\1/p' | awk '!seen[$0]++')
contains "demo first" demo "$(head -n 1 <<< "$(grep -v FUNZIONE <<< "$comandi")")"
for comando in $comandi; do
    [ "$comando" == FUNZIONE ] && continue
    esempi=$("$vardof" "$comando" --help | sed -n '/^Esempi/,$p' | sed -n 's/^  vardof \(.*\)$/\1/p')
    check "$comando: examples" yes "$([ -n "$esempi" ] && echo yes || echo no)"
    while IFS= read -r esempio; do
        # shellcheck disable=SC2086
        err=$("$vardof" $esempio 2>&1 > "$host/esempio.out")
        stato=$?
        check "vardof $esempio" 0 "$stato"
        [ "$stato" == 0 ] || { cat "$host/esempio.out"; echo "$err"; }
        # A command asks nothing: its confirmation is not printed.
        check "vardof $esempio: no question" "" "$(grep -F '[Conferma]' <<< "$err")"
    done <<< "$esempi"
done

# The general options may follow the command.
out=$(cd / && env -u VARDOF_HOST_DIR "$vardof" query --elenco --host "$host" 2>&1)
check "--host after the command: exit" 0 $?
contains "--host after the command: the demo's queries" "Ordini del primo semestre 2024" "$out"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
