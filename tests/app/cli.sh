#!/usr/bin/env bash
# vardof from the command line on a fresh demo host: exit codes and the
# lines a user reads. Usage: cli.sh PATH/TO/vardof
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

out=$("$vardof" --list)
check "--list names the thirteen exports" 13 "$(wc -l <<< "$out")"
contains "--list" ShowVardoQueryGenericaFormX "$out"

"$vardof" nonsense > /dev/null 2>&1
check "unknown command" 2 $?

out=$("$vardof" --host "$host" demo --rows 40)
check "demo" 0 $?
contains "demo" "Ambiente dimostrativo pronto" "$out"
out=$("$vardof" --host "$host" demo)
contains "demo kept when present" "già presente" "$out"

# A user the host does not know, or an archive that is not there: said, exit 1,
# and no empty archive made in the folder the command was started from.
vuota=$(mktemp -d)
for utente in 0 99; do
    out=$(cd "$vuota" && "$vardof" --host "$host" sync --utente "$utente" 2>&1)
    check "unknown user $utente: exit" 1 $?
    contains "unknown user $utente: message" "Utente $utente sconosciuto" "$out"
done
mv "$host/dati/archivio.fdb" "$host/dati/archivio.fdb.via"
out=$(cd "$vuota" && "$vardof" --host "$host" query --elenco 2>&1)
check "missing archive: exit" 1 $?
contains "missing archive: message" "inesistente" "$out"
check "missing archive: not created again" "no" "$([ -e "$host/dati/archivio.fdb" ] && echo si || echo no)"
mv "$host/dati/archivio.fdb.via" "$host/dati/archivio.fdb"
check "nothing made where the commands started" "" "$(ls -A "$vuota")"
rm -rf "$vuota"

# The examples the demo leaves in lavoro/, one command each as the README says.
out=$("$vardof" --host "$host" import "$host/lavoro/listino_fornitore.csv" --salta-prima-riga 2>/dev/null)
check "demo price list import" 0 $?
contains "demo price list import" "Record aggiunti: 40" "$out"
out=$("$vardof" --host "$host" convert "$host/lavoro/fornitore.prn" 2>&1)
check "demo fixed-length conversion" 0 $?
out=$("$vardof" --host "$host" import "$host/lavoro/fornitore.dat" 2>/dev/null)
check "demo converted file import" 0 $?
contains "demo converted file import" "Record aggiornati: 40" "$out"
out=$("$vardof" --host "$host" aggiorna 1 2>/dev/null)
check "demo update script" 0 $?
contains "demo update script" "Record aggiunti: 40" "$out"
out=$("$vardof" --host "$host" sync 2>/dev/null)
check "demo synchronisation" 0 $?
contains "demo synchronisation" "record copiati 40" "$out"
out=$("$vardof" --host "$host" sync 2>/dev/null)
contains "demo synchronisation again" "record copiati 0" "$out"

# An entry needs a screen: without one the launcher says how to get one.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$vardof" --host "$host" ShowRicalcolaIndiciFormX 1 2>&1)
check "entry without a screen" 1 $?
contains "entry without a screen" "xvfb-run" "$out"

# The library makes its own application object when the host has none: the
# classifications window opens offscreen, and SIGTERM closes it like any
# window.
QT_QPA_PLATFORM=offscreen "$vardof" --host "$host" ShowQueryClass1FormX 1 > /dev/null 2>&1 &
pid=$!
tiene_archivio "$pid"
kill -TERM "$pid"
wait "$pid"
check "entry in a process with no application object" 143 $?

# A supplier's fixed-length list converted, then imported into LISTINI.
work="$host/lavoro"
for i in $(seq 1 200); do
    printf '%-15s%12s%10s\r\n' "ART$(printf %06d "$i")" "$((i % 97)),$((i % 10))0" "01/02/2025"
done > "$work/prova.prn"
printf '[LUNGHEZZAFISSA]\r\n1;CODICELISTINO;Costante;'"'"'PROV'"'"';A;\r\n2;CODICEARTICOLO;1;15;A;\r\n3;PREZZO;16;12;N;\r\n4;DATAINIZIO;28;10;D;\r\n' > "$work/prova.conf"
out=$("$vardof" --host "$host" convert "$work/prova.prn" "$work/prova.dat" 2>&1)
check "convert" 0 $?
contains "convert" "Non sono state rilevate anomalie" "$out"
check "converted lines" 200 "$(wc -l < "$work/prova.dat")"
check "first converted line" "PROV;ART000001;1,10;01/02/2025;" "$(head -n 1 "$work/prova.dat" | tr -d '\r')"

# The last line cut short is not converted: a failed line, exit 1.
head -c -20 "$work/prova.prn" > "$work/tronco.prn"
cp "$work/prova.conf" "$work/tronco.conf"
out=$("$vardof" --host "$host" convert "$work/tronco.prn" "$work/tronco.dat" 2>&1)
check "convert with the last line cut short" 1 $?
contains "convert with the last line cut short" "1 riga non è stata convertita" "$out"
check "lines converted before the cut one" 199 "$(wc -l < "$work/tronco.dat")"

"$vardof" --host "$host" convert "$work/manca.prn" > /dev/null 2>&1
check "convert without a definition" 1 $?
"$vardof" --host "$host" convert > /dev/null 2>&1
check "convert without a source" 2 $?

"$vardof" --host "$host" import "$work/prova.dat" > /dev/null 2>&1
check "import without a script" 1 $?
printf '[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\nAGGIUNGI=SI\r\nAGGIORNA=SI\r\n' > "$work/prova.txt"
out=$("$vardof" --host "$host" import "$work/prova.dat" 2>/dev/null)
check "import" 0 $?
contains "import adds" "Record aggiunti: 200" "$out"
out=$("$vardof" --host "$host" import "$work/prova.dat" 2>/dev/null)
contains "import again updates" "Record aggiornati: 200" "$out"
"$vardof" --host "$host" import "$work/prova.dat" --utente x > /dev/null 2>&1
check "import with a bad user" 2 $?

out=$("$vardof" --host "$host" sync 2>&1)
check "sync with nothing stored" 0 $?
out=$("$vardof" --host "$host" pulisci-tmp 2>&1)
check "pulisci-tmp" 0 $?
"$vardof" --host "$host" aggiorna > /dev/null 2>&1
check "aggiorna without a code" 2 $?

# Bad input to import: a picture, a script with a NUL byte, failed rows,
# the failed-line limit and the rejects file.
printf '\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00' > "$work/foto.png"
printf '[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\n' > "$work/foto.txt"
out=$("$vardof" --host "$host" import "$work/foto.png" 2>&1)
check "import of a picture" 1 $?
contains "import of a picture" "non è un file di testo" "$out"
printf 'X;Y;1;01/01/2026\r\n' > "$work/nul.csv"
printf '[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\nAGGIORNAPERS=CODICELISTINO\x00\r\n' > "$work/nul.txt"
out=$(timeout 20 "$vardof" --host "$host" import "$work/nul.csv" 2>&1)
check "script with a NUL byte" 1 $?
contains "script with a NUL byte" "Irregolarità nello script" "$out"
# Every row fails: a price that does not fit NUMERIC(15,2).
printf 'ERR;E1;1,00;01/01/2026\r\nERR;E2;99999999999999999999,00;01/01/2026\r\nERR;E3;2,00;01/01/2026\r\n' > "$work/errati.csv"
printf '[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\nAGGIUNGI=SI\r\nAGGIORNA=NO\r\n' > "$work/errati.txt"
out=$("$vardof" --host "$host" import "$work/errati.csv" --scarti "$work/scarti.csv" 2>/dev/null)
check "import with a failed row" 1 $?
contains "import with a failed row" "Record falliti: 1" "$out"
check "rejects file holds the failed line" "ERR;E2;99999999999999999999,00;01/01/2026" "$(tr -d '\r' < "$work/scarti.csv")"
contains "rejects log names the line" "2" "$(cat "$work/scarti.csv.log")"
printf 'LIM;L1;1,00;01/01/2026\r\nLIM;L2;99999999999999999999,00;01/01/2026\r\nLIM;L3;2,00;01/01/2026\r\n' > "$work/limite.csv"
cp "$work/errati.txt" "$work/limite.txt"
"$vardof" --host "$host" import "$work/limite.csv" --max-errori 0 > /dev/null 2>&1
check "failed-line limit" 1 $?
out=$("$vardof" --host "$host" import "$work/limite.csv" --max-errori 5 2>/dev/null)
contains "nothing kept past the limit" "Record aggiunti: 2" "$out"
"$vardof" --host "$host" import "$work/limite.csv" --max-errori > /dev/null 2>&1
check "failed-line limit without a number" 2 $?

# Ctrl+C during an import: the run stops at the next row along its own
# interruption path (nothing of it committed), exit 130; no line per
# remaining row about a shut connection.
awk 'BEGIN { for (i = 1; i <= 300000; i++) printf "GR;S%07d;%d,%02d;01/03/2026\r\n", i, i % 500, i % 100 }' \
    > "$work/grande.csv"
printf '[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\nAGGIUNGI=SI\r\nAGGIORNA=SI\r\n' > "$work/grande.txt"
"$vardof" --host "$host" import "$work/grande.csv" > "$host/interrotto.out" 2>&1 &
pid=$!
legge_file "$pid" "$(readlink -f "$work/grande.csv")"
check "import reading its rows before Ctrl+C" 0 $?
kill -INT "$pid"
wait "$pid"
check "import interrupted by Ctrl+C" 130 $?
out=$(cat "$host/interrotto.out")
check "no line per row after Ctrl+C" 0 "$(grep -c 'connection shutdown' <<< "$out")"
out=$("$vardof" --host "$host" import "$work/grande.csv" 2>/dev/null)
contains "nothing kept of the interrupted run" "Record aggiunti: 300.000" "$out"

# SIGTERM closes a window process; a second signal is not needed.
QT_QPA_PLATFORM=offscreen "$vardof" --host "$host" ShowConversioniFormX 1 > /dev/null 2>&1 &
pid=$!
tiene_archivio "$pid"
kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
    kill -KILL "$pid"
    check "window process closes on SIGTERM" closed "still running"
fi
wait "$pid"
check "window process exit status after SIGTERM" 143 $?

# Stored queries: the demo's list, the statement one runs, a definition file
# read into the registry (its new code last), and what is refused.
out=$("$vardof" --host "$host" query --elenco 2>&1)
check "query list of the demo" 0 $?
check "query list: one line per stored query" 3 "$(wc -l <<< "$out")"
contains "query list starts with the code" "$(printf '2\tOrdini del primo semestre 2024\tORDINI\tVendite\tSemestrali')" "$out"
out=$("$vardof" --host "$host" query 2 --sql 2>&1)
check "query statement" 0 $?
contains "query statement: dates turned around, quotes as composed" "((XX.DATAORDINE BETWEEN '01/01/2024' AND '06/30/2024'))" "$out"
contains "query statement: the saved order" "ORDER BY" "$out"
check "query statement starts with SELECT" SELECT "$(head -1 <<< "$out")"
definizione=$host/lavoro/roma.txt
printf 'Definizione query.\r\nFile generato il 01/02/2024 alle 10:00:00\r\n\r\n<TESTAFILE>\r\n\r\n<TESTAQUERY>\r\n<query=9;Clienti di Roma;CLIENTI;;Anagrafiche;;roma.csv;>\r\n\r\n<TESTAPASSO>\r\n\r\n<TESTATABELLA>\r\n<tabdb=CLIENTI;;11;0;0;0;0;0;>\r\n<FINETABELLA>\r\n\r\n<TESTAINTERROGAZIONE>\r\n<campo=0;9;1;CODICE;1;>\r\n\r\n<campo=0;9;2;CITTA;1;>\r\nROMA\r\n<campo=0;9;3;PROVINCIA;0;>\r\n(PROVINCIA = '"'"'RM'"'"')\r\n<FINEINTERROGAZIONE>\r\n\r\n<TESTAASPETTO>\r\n<campo=0;9;0;CODICE;8;1;0;0;>\r\n<campo=0;9;1;CITTA;20;1;1;100;>\r\n<FINEASPETTO>\r\n\r\n<FINEPASSO>\r\n\r\n<FINEQUERY>\r\n\r\n<FINEFILE>\r\n' > "$definizione"
out=$("$vardof" --host "$host" query --importa "$definizione" 2>&1)
check "query import" 0 $?
check "query import: the new code last" 4 "$(tail -1 <<< "$out")"
out=$("$vardof" --host "$host" query 4 --sql 2>&1)
check "imported query statement" 0 $?
contains "imported query: plain search" "LIKE UPPER('%ROMA%')" "$out"
contains "imported query: raw condition kept, quotes not doubled" "(XX.PROVINCIA = 'RM')" "$out"
head -c 400 "$definizione" > "$host/lavoro/troncato.txt"
out=$("$vardof" --host "$host" query --importa "$host/lavoro/troncato.txt" 2>&1)
check "truncated definition refused" 1 $?
contains "truncated definition message" "File di importazione query non completo." "$out"
out=$("$vardof" --host "$host" query --elenco 2>&1)
check "nothing stored of the truncated definition" 4 "$(wc -l <<< "$out")"
sed 's/^ROMA\r$/(CITTA ==)\r/' "$definizione" > "$host/lavoro/sbagliata.txt"
"$vardof" --host "$host" query --importa "$host/lavoro/sbagliata.txt" > /dev/null 2>&1
check "a definition with a bad condition is read" 0 $?
out=$("$vardof" --host "$host" query 5 --sql 2>&1)
check "a bad statement" 1 $?
contains "a bad statement: the message" "Si prega di verificare la sintassi delle condizioni o dei collegamenti" "$out"
# What is sent stands on standard output all the same, the reason apart.
out=$("$vardof" --host "$host" query 5 --sql 2> /dev/null)
check "a bad statement: the statement on standard output" SELECT "$(head -1 <<< "$out")"
contains "a bad statement: the condition as composed" "((XX.CITTA ==)) and" "$out"
out=$("$vardof" --host "$host" query 99 --sql 2>&1)
check "a missing query" 1 $?
contains "a missing query: the message" "99 non trovata" "$out"
"$vardof" --host "$host" query --importa "$host/lavoro/manca.txt" > /dev/null 2>&1
check "a missing definition file" 1 $?
# Definitions the registry cannot take: what is wrong is named by line and
# field, a file that is no text or names no archive is refused whole, and
# nothing of any of them is stored.
prima=$("$vardof" --host "$host" query --elenco 2>/dev/null | wc -l)
lungo=$(head -c 70000 /dev/zero | tr '\0' T)
sed "s/<query=9;Clienti di Roma;/<query=9;$lungo;/" "$definizione" > "$host/lavoro/lungo.txt"
out=$("$vardof" --host "$host" query --importa "$host/lavoro/lungo.txt" 2>&1)
check "a title too long" 1 $?
contains "a title too long: line and field" "Riga 7: titolo troppo lungo (70.000 caratteri, al massimo 40)" "$out"
check "a title too long: the file is complete, refused whole" 0 "$(grep -c 'non completo' <<< "$out")"
contains "a title too long: nothing stored" "nessuna query è stata memorizzata" "$out"
printf 'non sono un archivio\r\n' > "$host/lavoro/appunti.fdb"
sed "s|<query=9;Clienti di Roma;CLIENTI;;|<query=9;Clienti di Roma;CLIENTI;$host/lavoro/appunti.fdb;|" "$definizione" \
    > "$host/lavoro/appunti.txt"
out=$("$vardof" --host "$host" query --importa "$host/lavoro/appunti.txt" 2>&1 < /dev/null)
check "a path that is no archive" 1 $?
contains "a path that is no archive: the reason" "non si apre come database: nessuna query importata" "$out"
check "a path that is no archive: not complete" 0 "$(grep -c 'Importazione completa' <<< "$out")"
check "a path that is no archive: no attempt to open it" 0 "$(grep -c 'Apertura / creazione' <<< "$out")"
tr '\n' '\0' < "$definizione" > "$host/lavoro/nul.txt"
out=$("$vardof" --host "$host" query --importa "$host/lavoro/nul.txt" 2>&1)
check "a definition with NUL bytes" 1 $?
contains "a definition with NUL bytes: the reason" "byte nulli" "$out"
check "a definition with NUL bytes: opened, not unopenable" 0 "$(grep -c 'Impossibile aprire' <<< "$out")"
check "nothing stored of the refused definitions" "$prima" "$("$vardof" --host "$host" query --elenco 2>/dev/null | wc -l)"
sed 's/Clienti di Roma/Clienti della città/; s/^ROMA\r$/FORLÌ\r/' "$definizione" > "$host/lavoro/utf8.txt"
out=$("$vardof" --host "$host" query --importa "$host/lavoro/utf8.txt" 2>&1)
check "a UTF-8 definition" 0 $?
codice=$(tail -1 <<< "$out")
contains "a UTF-8 definition: the title as written" "Clienti della città" "$("$vardof" --host "$host" query --elenco 2>&1)"
contains "a UTF-8 definition: the condition as written" "LIKE UPPER('%FORLÌ%')" "$("$vardof" --host "$host" query "$codice" --sql 2>&1)"

# SIGTERM while a long definition is read: stopped, 143, nothing stored.
prima=$("$vardof" --host "$host" query --elenco 2>/dev/null | wc -l)
{
    printf 'Definizione query.\r\n\r\n<TESTAFILE>\r\n<TESTAQUERY>\r\n<query=9;Lunga;CLIENTI;;;;;>\r\n<TESTAPASSO>\r\n'
    printf '<TESTATABELLA>\r\n<FINETABELLA>\r\n<TESTAINTERROGAZIONE>\r\n'
    awk 'BEGIN { for (i = 1; i <= 200000; i++) printf "<campo=0;9;%d;CAMPO%d;0;>\r\n(CAMPO%d > %d)\r\n", i, i, i, i }'
    printf '<FINEINTERROGAZIONE>\r\n<TESTAASPETTO>\r\n<FINEASPETTO>\r\n<FINEPASSO>\r\n<FINEQUERY>\r\n<FINEFILE>\r\n'
} > "$host/lavoro/lunga.txt"
"$vardof" --host "$host" query --importa "$host/lavoro/lunga.txt" > "$host/lunga.out" 2>&1 &
pid=$!
tiene_archivio "$pid"
kill -TERM "$pid"
wait "$pid"
check "definition import stopped by SIGTERM" 143 $?
contains "definition import stopped: said" "Importazione interrotta: nessuna query è stata memorizzata." "$(cat "$host/lunga.out")"
check "nothing stored of the stopped import" "$prima" "$("$vardof" --host "$host" query --elenco 2>/dev/null | wc -l)"

for usage in "" "--sql" "1 --sql --elenco" "uno --sql" "--importa" "1 --esporta csv" "--elenco 3"; do
    # shellcheck disable=SC2086
    "$vardof" --host "$host" query $usage > /dev/null 2>&1
    check "query usage [$usage]" 2 $?
done

# The print of a stored query to PDF, without a screen: a real PDF with its
# pages, nothing on standard error; refusals exit 1 with the reason and
# leave no file; bad usage exits 2.
stampe=$host/stampe
mkdir -p "$stampe"
err=$(cd "$stampe" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR \
    "$vardof" --host "$host" query 2 --stampa pdf "$stampe/ordini.pdf" 2>&1 > /dev/null)
check "query print" 0 $?
check "query print: nothing on standard error" "" "$err"
check "query print: a PDF file" "%PDF" "$(head -c 4 "$stampe/ordini.pdf")"
pagine=$(pdfinfo "$stampe/ordini.pdf" 2> /dev/null | awk '/^Pages:/ { print $2 }')
check "query print: pages in the PDF" yes "$([ "${pagine:-0}" -gt 0 ] && echo yes || echo no)"
check "query print: nothing else left" "ordini.pdf" "$(ls -A "$stampe")"
out=$("$vardof" --host "$host" query 2 --stampa PDF "$stampe/maiuscolo.pdf" 2>&1)
check "query print, format in capitals" 0 $?
rm -f "$stampe/maiuscolo.pdf"
out=$("$vardof" --host "$host" query 99 --stampa pdf "$stampe/manca.pdf" 2>&1)
check "query print of a missing query" 1 $?
contains "query print of a missing query: the message" "99 non trovata" "$out"
out=$("$vardof" --host "$host" query 2 --stampa pdf "$stampe/cartella/manca.pdf" 2>&1)
check "query print into a missing folder" 1 $?
contains "query print into a missing folder: Italian lead-in" "Stampa non eseguita:" "$out"
contains "query print into a missing folder: the system's reason" "No such file or directory" "$out"
out=$("$vardof" --host "$host" query 2 --stampa pdf "$stampe" 2>&1)
check "query print onto a folder" 1 $?
contains "query print onto a folder: the reason" "directory" "$out"
check "refused prints leave no file" "ordini.pdf" "$(ls -A "$stampe")"
out=$("$vardof" --host "$host" query 2 --stampa doc "$stampe/x.pdf" 2>&1)
check "query print in an unknown format" 2 $?
contains "query print in an unknown format: the message" "Formato di stampa \"doc\" sconosciuto: usare PDF" "$out"
for usage in "2 --stampa" "2 --stampa pdf" "--stampa pdf $stampe/x.pdf" "uno --stampa pdf $stampe/x.pdf" \
    "2 --stampa pdf $stampe/x.pdf --sql"; do
    # shellcheck disable=SC2086
    "$vardof" --host "$host" query $usage > /dev/null 2>&1
    check "query print usage [$usage]" 2 $?
done
check "bad usage leaves no file" "ordini.pdf" "$(ls -A "$stampe")"

# Stored SQL statements of the demo: the list, a query by zone, a change by
# zone read back, a date, what is refused, and a change of every row.
out=$("$vardof" --host "$host" sql --elenco 2>&1)
check "sql list" 0 $?
check "sql list: one line per statement" 4 "$(wc -l <<< "$out")"
check "sql list: code and title" "$(printf '1\tClienti di una zona')" "$(head -1 <<< "$out")"
prima=$("$vardof" --host "$host" sql 1 --param ZONA=SU 2>&1)
check "sql query" 0 $?
check "sql query: the header" "CODICE;RAGIONESOCIALE;CITTA;FIDO" "$(head -1 <<< "$prima" | tr -d '\r')"
sud=$(($(wc -l <<< "$prima") - 1))
check "sql query: customers of the zone" yes "$([ "$sud" -gt 0 ] && echo yes || echo no)"
out=$("$vardof" --host "$host" sql 3 --param ZONA=SU 2>&1)
check "sql update by zone" 0 $?
check "sql update by zone: rows changed" "Righe interessate: $sud" "$out"
dopo=$("$vardof" --host "$host" sql 1 --param zona=SU 2>&1)
atteso=$(awk -F';' 'NR > 1 { gsub(/\r/, ""); v = $4; sub(",", ".", v); x = sprintf("%.2f", v * 1.1); sub("\\.", ",", x); print x }' <<< "$prima")
check "sql update by zone: the credit raised by 10% in the archive" "$atteso" "$(awk -F';' 'NR > 1 { gsub(/\r/, ""); print $4 }' <<< "$dopo")"
out=$("$vardof" --host "$host" sql 1 --param ZONA=XX 2>&1)
check "sql query without rows: the header alone" "CODICE;RAGIONESOCIALE;CITTA;FIDO" "$(tr -d '\r' <<< "$out")"
out=$("$vardof" --host "$host" sql 2 --param DAL=1/7/24 2>&1)
check "sql query with a date" 0 $?
check "sql query with a date: no order before it" "" \
    "$(awk -F';' 'NR > 1 { split($2, d, "/"); if (d[3] d[2] d[1] < "20240701") print }' <<< "$(tr -d '\r' <<< "$out")")"
out=$("$vardof" --host "$host" sql 2 --param DAL=31/02/2024 2>&1)
check "sql parameter that is no date" 2 $?
contains "sql parameter that is no date: the reason" "Parametro DAL:" "$out"
out=$("$vardof" --host "$host" sql 3 2>&1)
check "sql missing parameter" 2 $?
contains "sql missing parameter: named" "Manca il valore del parametro :ZONA" "$out"
"$vardof" --host "$host" sql 1 --param ZONA=SU --param ALTRO=1 > /dev/null 2>&1
check "sql parameter the statement does not have" 2 $?
out=$("$vardof" --host "$host" sql 4 2>&1)
check "sql change of every row refused" 1 $?
contains "sql change of every row: the table and its rows" \
    "Il comando modifica tutte le righe della tabella ARTICOLI (40)" "$out"
out=$("$vardof" --host "$host" sql 4 --tutte-le-righe 2>&1)
check "sql change of every row accepted" 0 $?
check "sql change of every row: rows changed" "Righe interessate: 40" "$out"
csv=$host/lavoro/sud.csv
"$vardof" --host "$host" sql 1 --param ZONA=SU --esporta csv "$csv" > /dev/null 2>&1
check "sql query to a CSV file" 0 $?
check "sql query to a CSV file: what it prints" "$(tr -d '\r' <<< "$dopo")" "$(tr -d '\r' < "$csv")"
out=$("$vardof" --host "$host" sql 99 2>&1)
check "sql missing statement" 1 $?
contains "sql missing statement: the message" "Istruzione SQL n° 99 non trovata" "$out"
# What a statement is the server says, not its words: a SELECT with a
# command word in an alias or a literal gives its rows, lower-case commands
# and an EXECUTE BLOCK run, a lower-case change of every row is refused.
isql-fb -q -user SYSDBA "$host/dati/archivio.fdb" <<'SQL'
INSERT INTO STOSQL (CODICE, TITOLO, SQL) VALUES (5, 'Alias',
  'SELECT CODICE AS CODICE_UPDATED, ''UPDATE'' AS K FROM CLIENTI WHERE ZONA = ''SU'' ORDER BY CODICE');
INSERT INTO STOSQL (CODICE, TITOLO, SQL) VALUES (6, 'Minuscole', 'update clienti set fido = fido where zona = ''SU''');
INSERT INTO STOSQL (CODICE, TITOLO, SQL) VALUES (7, 'Blocco',
  'EXECUTE BLOCK AS DECLARE N INTEGER; BEGIN SELECT COUNT(*) FROM CLIENTI INTO :N; UPDATE CLIENTI SET FIDO = FIDO WHERE CODICE = :N; END');
INSERT INTO STOSQL (CODICE, TITOLO, SQL) VALUES (8, 'Tutte minuscole', 'delete from righeordine');
INSERT INTO STOSQL (CODICE, TITOLO, SQL) VALUES (9, 'Errata', 'update clienti set nessuno = 1 where codice = 1');
COMMIT;
SQL
conta_righe() {
    isql-fb -q -user SYSDBA "$host/dati/archivio.fdb" <<< "SELECT COUNT(*) FROM RIGHEORDINE;" |
        awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }'
}
out=$("$vardof" --host "$host" sql 5 2>&1)
check "sql select with CODICE_UPDATED" 0 $?
check "sql select with CODICE_UPDATED: the header" "CODICE_UPDATED;K" "$(head -1 <<< "$out" | tr -d '\r')"
check "sql select with CODICE_UPDATED: its rows" "$sud" "$(($(wc -l <<< "$out") - 1))"
"$vardof" --host "$host" sql 5 --esporta csv "$csv" > /dev/null 2>&1
check "sql select with CODICE_UPDATED to a CSV file" 0 $?
check "sql select with CODICE_UPDATED to a CSV file: the rows" "$(tr -d '\r' <<< "$out")" "$(tr -d '\r' < "$csv")"
out=$("$vardof" --host "$host" sql 6 2>&1)
check "sql lower-case update" 0 $?
check "sql lower-case update: rows changed" "Righe interessate: $sud" "$out"
"$vardof" --host "$host" sql 7 > /dev/null 2>&1
check "sql execute block" 0 $?
righe=$(conta_righe)
out=$("$vardof" --host "$host" sql 8 2>&1)
check "sql lower-case delete of every row refused" 1 $?
contains "sql lower-case delete of every row: the table and its rows" \
    "Il comando modifica tutte le righe della tabella RIGHEORDINE ($righe)" "$out"
check "sql lower-case delete of every row: nothing deleted" "$righe" "$(conta_righe)"
out=$("$vardof" --host "$host" sql 9 2>&1)
check "sql refused by the server" 1 $?
check "sql refused by the server: the lead-in" "Esecuzione fallita:" "$(head -1 <<< "$out")"
for usage in "" "uno" "1 2" "--elenco 1" "1 --param" "1 --param ZONA" "1 --esporta xlsx $csv" "1 --boh"; do
    # shellcheck disable=SC2086
    "$vardof" --host "$host" sql $usage > /dev/null 2>&1
    check "sql usage [$usage]" 2 $?
done

# The table editor's import: a refused line and its rejects, a work table
# declared by the file's header, a missing table.
work=$host/lavoro
printf 'Listino;Articolo;Prezzo;Dal\r\nTAB;T1;1,50;01/02/2026\r\nTAB;T2;non so;01/02/2026\r\nTAB;T3;2.500,00;01/02/2026\r\n' > "$work/tabella.csv"
out=$("$vardof" --host "$host" importa-tabella LISTINI "$work/tabella.csv" --salta-prima-riga --scarti "$work/tabella.scarti" 2>&1)
check "table import with a refused line" 1 $?
contains "table import: lines stored" "Righe importate: 2" "$out"
contains "table import: lines refused" "Righe non importate: 1" "$out"
contains "table import: the reason" "Errore nella riga 3" "$out"
check "table import: the rejects file" "TAB;T2;non so;01/02/2026" "$(tr -d '\r' < "$work/tabella.scarti")"
check "table import: the rejects log" "3" "$(cut -f1 "$work/tabella.scarti.log" | head -1)"
out=$("$vardof" --host "$host" importa-tabella LISTINI "$work/tabella.csv" --salta-prima-riga 2>&1)
contains "table import again: every key there" "Righe non importate: 3" "$out"
out=$("$vardof" --host "$host" importa-tabella "$work/nuovi_articoli.csv" --crea-tmp 2>&1)
check "table import into a new work table" 0 $?
contains "table import into a new work table: made" "Creata la tabella TMP_NUOVI_ARTICOLI" "$out"
contains "table import into a new work table: its lines" "Righe importate: 10" "$out"
"$vardof" --host "$host" importa-tabella TMP_ALTRO "$work/nuovi_articoli.csv" --crea-tmp > /dev/null 2>&1
check "table import: a work table named otherwise" 2 $?
out=$("$vardof" --host "$host" importa-tabella NESSUNA "$work/tabella.csv" 2>&1)
check "table import into a missing table" 1 $?
contains "table import into a missing table: the message" "Tabella \"NESSUNA\" inesistente" "$out"
for usage in "" "LISTINI" "LISTINI $work/tabella.csv altro" "LISTINI $work/tabella.csv --scarti"; do
    # shellcheck disable=SC2086
    "$vardof" --host "$host" importa-tabella $usage > /dev/null 2>&1
    check "table import usage [$usage]" 2 $?
done

# Import scripts: one saved as UTF-8 with its byte-order mark; a name list of
# 300,000 names refused at the check, fast, and the same names repeated
# taken once each.
printf 'BOM;B1;1,00;01/01/2026\r\n' > "$work/bom.csv"
printf '\xef\xbb\xbf[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\nAGGIUNGI=SI\r\nAGGIORNA=SI\r\n' > "$work/bom.txt"
out=$("$vardof" --host "$host" import "$work/bom.csv" 2>&1)
check "script with a byte-order mark" 0 $?
contains "script with a byte-order mark: stored" "Record aggiunti: 1" "$out"
awk 'BEGIN { printf "[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\nAGGIORNAPERS=CODICELISTINO"
             for (i = 1; i < 300000; i++) printf ";N%06d", i; printf "\r\n" }' > "$work/bom.txt"
inizio=$SECONDS
out=$(timeout 60 "$vardof" --host "$host" import "$work/bom.csv" 2>&1)
check "300,000 names: refused" 1 $?
contains "300,000 names: the reason" \
    "Sezione \"CAMPI PERS. PER IL CONTROLLO AGGIORNAMENTO\" non compilata in modo corretto: elenca 300.000 campi, la tabella di destinazione ne ha 4" "$out"
contains "300,000 names: the check's end" "Irregolarità nello script" "$out"
check "300,000 names: refused fast" yes "$([ $((SECONDS - inizio)) -lt 15 ] && echo yes || echo no)"
awk 'BEGIN { printf "[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\nAGGIORNAPERS=CODICELISTINO"
             for (i = 1; i < 150000; i++) printf ";CODICEARTICOLO;CODICELISTINO"; printf "\r\n" }' > "$work/bom.txt"
inizio=$SECONDS
out=$(timeout 60 "$vardof" --host "$host" import "$work/bom.csv" 2> /dev/null)
check "300,000 names, two of them: run" 0 $?
contains "300,000 names, two of them: updated" "Record aggiornati: 1" "$out"
check "300,000 names, two of them: fast" yes "$([ $((SECONDS - inizio)) -lt 15 ] && echo yes || echo no)"

# SIGTERM in the middle of a run: the run stops at a row, exit 143, and
# nothing of it is kept (the same run afterwards does everything again).
# The run's first line says it started; then the database file it writes
# growing says rows are going in. Both are waited for in short steps, with
# a bound, and the signal is sent as soon as they are seen.
cresciuto() { # file, size before: true once the file is 1 MB larger
    local dimensione
    dimensione=$(stat -c %s "$1" 2> /dev/null || echo 0)
    [ "$dimensione" -gt $(($2 + 1048576)) ]
}
termina_a_meta() { # pid, output file, first line, database file, its size before
    local pid=$1
    for _ in $(seq 1 600); do
        grep -qF -- "$3" "$2" && break
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.05
    done
    for _ in $(seq 1 100); do
        cresciuto "$4" "$5" && break
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.05
    done
    kill -TERM "$pid" 2> /dev/null
    wait "$pid"
}
filiale=$host/dati/filiale.fdb
archivio=$host/dati/archivio.fdb
awk 'BEGIN { for (i = 1; i <= 80000; i++)
                 printf "AX%07d;Articolo %d;PZ;%d,%02d;22,00;0,000;01/01/2026;\r\n", i, i, i % 900, i % 100 }' \
    > "$work/articoli.csv"
printf '[SCRIPT]\r\nTABELLADESTINAZIONE=ARTICOLI\r\nAGGIUNGI=SI\r\nAGGIORNA=SI\r\n' > "$work/articoli.txt"
out=$("$vardof" --host "$host" import "$work/articoli.csv" 2>/dev/null)
contains "articles for the update script" "Record aggiunti: 80.000" "$out"
prima=$(stat -c %s "$filiale")
"$vardof" --host "$host" aggiorna 1 > "$host/aggiorna.out" 2>&1 &
termina_a_meta $! "$host/aggiorna.out" "Inizio controllo" "$filiale" "$prima"
check "update script interrupted by SIGTERM" 143 $?
contains "update script interrupted: said" "le modifiche dell'elaborazione sono state annullate" "$(cat "$host/aggiorna.out")"
out=$("$vardof" --host "$host" aggiorna 1 2>/dev/null)
contains "nothing kept of the interrupted update script" "Record aggiunti: 80.000" "$out"

awk 'BEGIN { for (i = 1; i <= 80000; i++)
                 printf "%d;Cliente %d;Via Roma %d;20121;Milano;MI;NO;X%010d;1000,00;01/01/2026;\r\n", 100000 + i, i, i, i }' \
    > "$work/clienti.csv"
printf '[SCRIPT]\r\nTABELLADESTINAZIONE=CLIENTI\r\nAGGIUNGI=SI\r\nAGGIORNA=SI\r\n' > "$work/clienti.txt"
out=$("$vardof" --host "$host" import "$work/clienti.csv" 2>/dev/null)
contains "customers for the synchronisation" "Record aggiunti: 80.000" "$out"
prima=$(stat -c %s "$filiale")
"$vardof" --host "$host" sync > "$host/sync.out" 2>&1 &
termina_a_meta $! "$host/sync.out" "Elaborazione 1 di 1" "$filiale" "$prima"
check "synchronisation interrupted by SIGTERM" 143 $?
contains "synchronisation interrupted: said" "interrotta" "$(cat "$host/sync.out")"
out=$("$vardof" --host "$host" sync 2>/dev/null)
contains "nothing kept of the interrupted synchronisation" "record copiati 80000" "$out"

# An export stopped by SIGTERM once its file is being written (the file it
# writes, unnamed in the target's folder, has rows in it): the older file
# stays as it was and nothing else is left beside it.
scritto() { # pid, folder: bytes written so far to an unnamed file of the folder
    local fd
    for fd in /proc/"$1"/fd/*; do
        case $(readlink "$fd" 2> /dev/null) in
            "$2"/*" (deleted)") stat -L -c %s "$fd" 2> /dev/null && return ;;
        esac
    done
    echo 0
}
printf 'Definizione query.\r\nFile generato il 01/02/2024 alle 10:00:00\r\n\r\n<TESTAFILE>\r\n\r\n<TESTAQUERY>\r\n<query=9;Tutti i listini;LISTINI;;Anagrafiche;;listini.csv;>\r\n\r\n<TESTAPASSO>\r\n\r\n<TESTATABELLA>\r\n<tabdb=LISTINI;;4;0;0;0;0;0;>\r\n<FINETABELLA>\r\n\r\n<TESTAINTERROGAZIONE>\r\n<campo=0;9;1;CODICELISTINO;1;>\r\n\r\n<campo=0;9;2;CODICEARTICOLO;1;>\r\n\r\n<campo=0;9;3;PREZZO;1;>\r\n\r\n<campo=0;9;4;DATAINIZIO;1;>\r\n\r\n<FINEINTERROGAZIONE>\r\n\r\n<TESTAASPETTO>\r\n<campo=0;9;0;CODICELISTINO;5;1;0;0;>\r\n<campo=0;9;1;CODICEARTICOLO;15;1;1;0;>\r\n<campo=0;9;2;PREZZO;12;1;2;0;>\r\n<campo=0;9;3;DATAINIZIO;10;1;3;0;>\r\n<FINEASPETTO>\r\n\r\n<FINEPASSO>\r\n\r\n<FINEQUERY>\r\n\r\n<FINEFILE>\r\n' > "$work/listini.txt"
out=$("$vardof" --host "$host" query --importa "$work/listini.txt" 2>&1)
check "query of every price list" 0 $?
codice=$(tail -1 <<< "$out")
esportazioni=$host/esportazioni
mkdir -p "$esportazioni"
echo vecchio > "$esportazioni/listini.csv"
"$vardof" --host "$host" query "$codice" --esporta csv "$esportazioni/listini.csv" > /dev/null 2>&1 &
pid=$!
for _ in $(seq 1 1200); do
    [ "$(scritto "$pid" "$esportazioni")" -gt 65536 ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.02
done
kill -TERM "$pid" 2> /dev/null
wait "$pid"
check "export interrupted by SIGTERM" 143 $?
check "export interrupted: the older file as it was" vecchio "$(cat "$esportazioni/listini.csv")"
check "export interrupted: nothing else left" listini.csv "$(ls -A "$esportazioni")"

# The table import stopped by SIGTERM while it writes: nothing of it kept.
awk 'BEGIN { for (i = 1; i <= 80000; i++) printf "TT;T%07d;%d,%02d;01/03/2026\r\n", i, i % 500, i % 100 }' \
    > "$work/tabella_grande.csv"
prima=$(stat -c %s "$archivio")
"$vardof" --host "$host" importa-tabella LISTINI "$work/tabella_grande.csv" > "$host/tabella.out" 2>&1 &
termina_a_meta $! "$host/tabella.out" "Inizio " "$archivio" "$prima"
check "table import interrupted by SIGTERM" 143 $?
contains "table import interrupted: said" "le modifiche dell'elaborazione sono state annullate" "$(cat "$host/tabella.out")"
out=$("$vardof" --host "$host" importa-tabella LISTINI "$work/tabella_grande.csv" 2>&1)
check "nothing kept of the interrupted table import" 0 $?
contains "nothing kept of the interrupted table import: every line" "Righe importate: 80.000" "$out"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
