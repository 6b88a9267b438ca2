#!/usr/bin/env bash
# vardof query CODICE --esporta on a fresh demo host: each format writes its
# file (read back and checked), failures exit 1 with the reason and leave
# no file, bad usage exits 2. Usage: query_esporta.sh PATH/TO/vardof
source "$(dirname "${BASH_SOURCE[0]}")/../app/checks.sh"

"$vardof" --host "$host" demo > /dev/null || { echo "demo fallita"; exit 1; }
out="$host/out"
mkdir -p "$out"

# ---- each format: exit code and the file ------------------------------------------
# format | file | exit
cases=(
    "csv|$out/clienti.csv|0"
    "testo|$out/clienti.txt|0"
    "xlsx|$out/clienti.xlsx|0"
    "tabella|TMP_CLIENTI_CLI|0"
)
if command -v soffice > /dev/null; then
    cases+=("xls|$out/clienti.xls|0")
fi
for c in "${cases[@]}"; do
    IFS='|' read -r formato file atteso <<< "$c"
    err=$("$vardof" --host "$host" query 1 --esporta "$formato" "$file" 2>&1 > /dev/null)
    check "esporta $formato: uscita" "$atteso" $?
    check "esporta $formato: nessun messaggio" "" "$err"
done

# The CSV: one line per row with CR LF, ";" between the five shown columns,
# a header naming them, numbers with the decimal comma and no grouping, CP1252.
csv="$out/clienti.csv"
righe=$(($(wc -l < "$csv") - 1))
check "csv: tutte le righe finiscono con CR LF" "$((righe + 1))" "$(grep -c $'\r$' "$csv")"
check "csv: cinque campi per riga" "0" "$(awk -F';' 'NF != 5' "$csv" | wc -l)"
check "csv: intestazione" "CODICE;RAGIONESOCIALE;CITTA;PROVINCIA;FIDO" "$(head -1 "$csv" | tr -d '\r')"
contains "csv: importi con la virgola, senza punti" "42300,00" "$(cat "$csv")"
check "csv: nessun importo raggruppato" "0" "$(grep -cE ';[ ]+[0-9]|[0-9]\.[0-9]{3},' "$csv")"
# The text export: the same rows under a header, grouped as the query shows them.
testo="$out/clienti.txt"
check "testo: intestazione e righe" "$((righe + 1))" "$(wc -l < "$testo")"
contains "testo: intestazione" "CODICE;RAGIONESOCIALE;CITTA;PROVINCIA;FIDO" "$(head -1 "$testo")"
contains "testo: importi raggruppati" "42.300,00" "$(cat "$testo")"
# The order the stored query keeps (city, then name) is the file's order.
check "csv: ordine della query" "$(tail -n +2 "$csv" | cut -d';' -f3,2 | awk -F';' '{print $2";"$1}' | LC_ALL=C sort -t';' -k1,1 -k2,2 -s | md5sum)" \
    "$(tail -n +2 "$csv" | cut -d';' -f3,2 | awk -F';' '{print $2";"$1}' | md5sum)"

# The XLSX read back by LibreOffice gives the CSV's rows under a header.
if command -v soffice > /dev/null; then
    back="$host/back"
    soffice -env:UserInstallation=file://"$host"/lo --headless --convert-to \
        "csv:Text - txt - csv (StarCalc):59,34,76,1,,1040,false,true,false" --outdir "$back" "$out/clienti.xlsx" > /dev/null 2>&1
    check "xlsx: righe lette" "$((righe + 1))" "$(wc -l < "$back/clienti.csv")"
    check "xlsx: prima riga di dati" "$(sed -n 2p "$csv" | tr -d '\r' | iconv -f CP1252 -t UTF-8 | cut -d';' -f1-4)" \
        "$(sed -n 2p "$back/clienti.csv" | tr -d '\r' | cut -d';' -f1-4)"
    soffice -env:UserInstallation=file://"$host"/lo --headless --convert-to \
        "csv:Text - txt - csv (StarCalc):59,34,76,1,,1040,false,true,false" --outdir "$back/xls" "$out/clienti.xls" > /dev/null 2>&1
    check "xls: righe lette" "$((righe + 1))" "$(wc -l < "$back/xls/clienti.csv")"
fi

# ---- what fails, and leaves nothing behind ----------------------------------------
# description | arguments | exit | message
errors=(
    "formato sconosciuto|1 --esporta pdf $out/x.pdf|2|Formato \"pdf\" sconosciuto"
    "uso senza file|1 --esporta csv|2|uso: vardof query"
    "query inesistente|99 --esporta csv $out/x.csv|1|Query n° 99 non trovata"
    "cartella inesistente|1 --esporta csv $host/manca/x.csv|1|Impossibile scrivere il file"
    "tabella esistente non TMP|1 --esporta tabella CLIENTI|1|La tabella esiste già: impossibile procedere."
    "tabella TMP non sovrascritta senza consenso|1 --esporta tabella TMP_CLIENTI_CLI|1|La tabella TMP_CLIENTI_CLI esiste già: per sostituirla aggiungere --sovrascrivi"
    "tabella TMP in minuscolo letta come nella finestra|1 --esporta tabella tmp_clienti_cli|1|La tabella TMP_CLIENTI_CLI esiste già: per sostituirla aggiungere --sovrascrivi"
    "tabella esistente in minuscolo|1 --esporta tabella clienti|1|La tabella esiste già: impossibile procedere."
    "sovrascrivi con un file|1 --esporta csv $out/x.csv --sovrascrivi|2|--sovrascrivi vale solo per --esporta tabella"
)
for e in "${errors[@]}"; do
    IFS='|' read -r descr argomenti atteso messaggio <<< "$e"
    # shellcheck disable=SC2086
    err=$("$vardof" --host "$host" query $argomenti 2>&1 > /dev/null)
    check "$descr: uscita" "$atteso" $?
    contains "$descr: messaggio" "$messaggio" "$err"
done
# A table name that is not a plain identifier is a bad usage, told before
# the query runs, and makes no table. name | reason
nomi=(
    "MIA TABELLA|contiene uno spazio"
    "TMP_X;DROP|contiene il carattere «;»"
    'A""B|contiene il carattere «"»'
    "TMP_RSUCC0001_0000|è riservato alle risposte delle query concatenate"
    "|Nome della tabella non indicato"
)
for n in "${nomi[@]}"; do
    IFS='|' read -r nome motivo <<< "$n"
    err=$("$vardof" --host "$host" query 1 --esporta tabella "$nome" 2>&1 > /dev/null)
    check "nome di tabella rifiutato [$nome]: uscita" "2" $?
    contains "nome di tabella rifiutato [$nome]: motivo" "$motivo" "$err"
done
# With --sovrascrivi the TMP table is replaced by the answer, without a question.
err=$("$vardof" --host "$host" query 1 --esporta tabella TMP_CLIENTI_CLI --sovrascrivi 2>&1 > /dev/null)
check "tabella TMP sovrascritta con --sovrascrivi: uscita" "0" $?
check "tabella TMP sovrascritta con --sovrascrivi: nessun messaggio" "" "$err"
# A file another program keeps with an exclusive flock() is refused as one
# LibreOffice has open, and stays as it was.
if command -v flock > /dev/null; then
    for formato in xlsx csv; do
        prima=$(md5sum < "$out/clienti.$formato")
        err=$(flock -x "$out/clienti.$formato" "$vardof" --host "$host" query 1 --esporta "$formato" "$out/clienti.$formato" 2>&1 > /dev/null)
        check "file tenuto con flock ($formato): uscita" "1" $?
        contains "file tenuto con flock ($formato): messaggio" "aperto in un'altra sessione" "$err"
        check "file tenuto con flock ($formato): file intatto" "$prima" "$(md5sum < "$out/clienti.$formato")"
    done
fi
check "nessun file lasciato dai fallimenti" "" "$(ls "$out" | grep -v '^clienti\.' )"
check "nessun file nella cartella mancante" "no" "$( [ -e "$host/manca" ] && echo si || echo no)"

echo "query --esporta: $passed controlli superati, $failed falliti"
[ "$failed" -eq 0 ]
