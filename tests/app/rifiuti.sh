#!/usr/bin/env bash
# A connection that fails names its cause on the first line, in Italian,
# then the server's words; every command says the same, exits 1 and makes
# no archive anywhere. Needs the private server of scripts/test.sh
# (VARDOF_TEST_FB_PORT, _PASSWORD, _DIR): otherwise skipped.
# Usage: rifiuti.sh PATH/TO/vardof
if [ -z "${VARDOF_TEST_FB_PORT:-}" ] || [ -z "${VARDOF_TEST_FB_DIR:-}" ]; then
    echo "SALTATO: nessun server Firebird privato (scripts/test.sh lo avvia)"
    exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
"$vardof" --host "$host" demo --rows 20 > /dev/null || { echo "demo fallita"; exit 1; }

# The demo's archive, handed to the server.
remoto=$VARDOF_TEST_FB_DIR/rifiuti-$$.fdb
cp "$host/dati/archivio.fdb" "$remoto"
chmod 0666 "$remoto"
trap 'rm -rf "$host" "$remoto" "$vuota" "$cartella"' EXIT
server=127.0.0.1/$VARDOF_TEST_FB_PORT
# The same archive in a folder whose dati.ini sends it to the server.
cartella=$VARDOF_TEST_FB_DIR/rifiuti-$$
mkdir -p "$cartella"
cp "$host/dati/archivio.fdb" "$cartella/archivio.fdb"
chmod 0777 "$cartella"
chmod 0666 "$cartella/archivio.fdb"
printf '[CONFIG]\r\nNome Server=%s\r\nAlias=%s\r\n' "$server" "$cartella/archivio.fdb" > "$cartella/dati.ini"
imposta_archivio() { # the demo user's "Archivio"
    isql-fb -q -user SYSDBA "$host/user/user.fdb" > /dev/null <<SQL
UPDATE TABOSTREL SET VALORE='$1' WHERE PARAMETRO='Archivio';
COMMIT;
SQL
}
bloccata=$host/non-una-cartella
touch "$bloccata"
vuota=$(mktemp -d)

# description | archive | password | lock folder | first line of stderr
casi=(
    "password errata|$server:$remoto|sbagliata||[Errore] Accesso al server negato per l'utente SYSDBA: password errata o utente non definito sul server (archivio \"$server:$remoto\")."
    "porta senza server|127.0.0.1/1:$remoto|$VARDOF_TEST_FB_PASSWORD||[Errore] Server non raggiungibile: nessuna risposta dal server dell'archivio \"127.0.0.1/1:$remoto\"."
    "file assente sul server|$server:$VARDOF_TEST_FB_DIR/manca-$$.fdb|$VARDOF_TEST_FB_PASSWORD||[Errore] Archivio inesistente o non leggibile sul server: \"$server:$VARDOF_TEST_FB_DIR/manca-$$.fdb\"."
    "file locale assente|$host/dati/manca.fdb|||[Errore] Archivio inesistente: \"$host/dati/manca.fdb\"."
    "cartella dei blocchi non scrivibile|$host/dati/archivio.fdb||$bloccata|[Errore] Cartella dei blocchi del motore Firebird non scrivibile: \"$bloccata\" (archivio \"$host/user/user.fdb\")."
    "password errata, dati.ini verso il server|$cartella/archivio.fdb|sbagliata||[Errore] Accesso al server negato per l'utente SYSDBA: password errata o utente non definito sul server (archivio \"$server:$cartella/archivio.fdb\")."
    "archivio raggiungibile|$server:$remoto|$VARDOF_TEST_FB_PASSWORD||"
    "dati.ini verso il server, il server lo apre ancora|$cartella/archivio.fdb|$VARDOF_TEST_FB_PASSWORD||"
)
for c in "${casi[@]}"; do
    IFS='|' read -r descr archivio password blocchi prima <<< "$c"
    imposta_archivio "$archivio"
    for comando in "query --elenco" "sql --elenco" "sync" "pulisci-tmp"; do
        # shellcheck disable=SC2086
        err=$(cd "$vuota" && env ${password:+VARDOF_DB_PASSWORD=$password} ${blocchi:+FIREBIRD_LOCK=$blocchi} \
            "$vardof" --host "$host" $comando 2>&1 > /dev/null)
        status=$?
        if [ -z "$prima" ]; then
            check "$descr, $comando: uscita" 0 "$status"
            continue
        fi
        check "$descr, $comando: uscita" 1 "$status"
        check "$descr, $comando: la causa per prima" "$prima" "$(head -n 1 <<< "$err")"
        # The server's own words follow the Italian ones (a local file that is
        # not there is seen before any server is asked).
        [ "$descr" = "file locale assente" ] && continue
        check "$descr, $comando: il testo del server dopo" "si" "$([ "$(wc -l <<< "$err")" -ge 2 ] && echo si || echo no)"
    done
done
check "nessun archivio creato dove partono i comandi" "" "$(ls -A "$vuota")"
check "nessun archivio creato sul server" "no" "$([ -e "$VARDOF_TEST_FB_DIR/manca-$$.fdb" ] && echo si || echo no)"
check "nessun archivio locale creato" "no" "$([ -e "$host/dati/manca.fdb" ] && echo si || echo no)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
