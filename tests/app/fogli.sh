#!/usr/bin/env bash
# Spreadsheets from the command line on a fresh demo host: the demo's CSV
# files saved by LibreOffice as XLSX, ODS and XLS store the same rows as
# the CSV itself (import and importa-tabella); the XLSX export of every
# demo query imported back into a TMP table gives the same rows and types;
# a damaged, encrypted or mislabelled workbook is refused with nothing
# imported. Usage: fogli.sh PATH/TO/vardof
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

"$vardof" --host "$host" demo --rows 40 > /dev/null 2>&1
check "demo" 0 $?
lavoro=$host/lavoro
archivio=$host/dati/archivio.fdb
fogli=$host/fogli
mkdir -p "$fogli"

sql() { # the rows of a statement as isql prints them, sorted
    isql-fb -q -user SYSDBA -password masterkey "$archivio" <<< "SET HEADING OFF; $1;" | sed '/^$/d' | sort
}
esegui() {
    isql-fb -q -user SYSDBA -password masterkey "$archivio" <<< "$1; COMMIT;" > /dev/null
}
# LibreOffice with a profile of its own, the CSV read with Italian settings.
converti() { # csv, format, column formats
    soffice -env:UserInstallation="file://$host/profilo" --headless \
        --infilter="CSV:59,34,76,1,$3,1040" --convert-to "$2" --outdir "$fogli" "$1" > /dev/null 2>&1
}

# The supplier's price list: the import run with its script, from the CSV
# and from each workbook LibreOffice saved it as, each on the demo made
# anew (the demo's rows are the same every time).
cp "$lavoro/listino_fornitore.csv" "$lavoro/listino_fornitore.txt" "$fogli/"
for formato in xlsx ods xls; do
    converti "$fogli/listino_fornitore.csv" $formato "1/2/2/2/3/1/4/4"
    check "LibreOffice saved the list as $formato" yes "$([ -s "$fogli/listino_fornitore.$formato" ] && echo yes || echo no)"
done
"$vardof" --host "$host" import "$fogli/listino_fornitore.csv" --salta-prima-riga > /dev/null 2>&1
check "import of the CSV" 0 $?
dal_csv=$(sql "SELECT * FROM LISTINI")
for formato in xlsx ods xls; do
    "$vardof" --host "$host" demo --ricrea --rows 40 > /dev/null 2>&1
    "$vardof" --host "$host" import "$fogli/listino_fornitore.$formato" --salta-prima-riga > "$fogli/out.txt" 2>&1
    check "import of the $formato" 0 $?
    contains "import of the $formato: the rows counted" "Individuati 40 record nel file" "$(cat "$fogli/out.txt")"
    check "import of the $formato: the table as after the CSV" "$dal_csv" "$(sql "SELECT * FROM LISTINI")"
done

# The new articles into their work table, from the CSV and from an XLSX.
"$vardof" --host "$host" importa-tabella "$lavoro/nuovi_articoli.csv" --crea-tmp > /dev/null 2>&1
check "importa-tabella of the CSV" 0 $?
dal_csv=$(sql "SELECT * FROM TMP_NUOVI_ARTICOLI")
esegui "DELETE FROM TMP_NUOVI_ARTICOLI"
converti "$lavoro/nuovi_articoli.csv" xlsx "1/2/2/2/3/1/4/4"
"$vardof" --host "$host" importa-tabella TMP_NUOVI_ARTICOLI "$fogli/nuovi_articoli.xlsx" --salta-prima-riga > "$fogli/out.txt" 2>&1
check "importa-tabella of the xlsx" 0 $?
contains "importa-tabella of the xlsx: the rows" "Righe importate: 10" "$(cat "$fogli/out.txt")"
check "importa-tabella of the xlsx: the rows of the CSV" "$dal_csv" "$(sql "SELECT * FROM TMP_NUOVI_ARTICOLI")"

# Every demo query: its answer as a table, and its XLSX export imported
# back into an empty table of the same columns.
while IFS=$'\t' read -r codice _; do
    [ -n "$codice" ] || continue
    "$vardof" --host "$host" query "$codice" --esporta tabella "TMP_RIF$codice" > /dev/null 2>&1
    check "query $codice as a table" 0 $?
    "$vardof" --host "$host" query "$codice" --esporta tabella "TMP_DAFOGLIO$codice" > /dev/null 2>&1
    esegui "DELETE FROM TMP_DAFOGLIO$codice"
    "$vardof" --host "$host" query "$codice" --esporta xlsx "$fogli/q$codice.xlsx" > /dev/null 2>&1
    check "query $codice as XLSX" 0 $?
    "$vardof" --host "$host" importa-tabella "TMP_DAFOGLIO$codice" "$fogli/q$codice.xlsx" --salta-prima-riga > "$fogli/out.txt" 2>&1
    check "query $codice: its XLSX imported back" 0 $?
    rif=$(sql "SELECT * FROM TMP_RIF$codice")
    check "query $codice: the rows are there" yes "$([ -n "$rif" ] && echo yes || echo no)"
    check "query $codice: the same rows and values" "$rif" "$(sql "SELECT * FROM TMP_DAFOGLIO$codice")"
done <<< "$("$vardof" --host "$host" query --elenco 2> /dev/null)"

# Refused whole, nothing imported: mislabelled, encrypted, damaged.
conta() { sql "SELECT COUNT(*) FROM TMP_NUOVI_ARTICOLI" | tr -d ' '; }
esegui "DELETE FROM TMP_NUOVI_ARTICOLI"
cp "$lavoro/nuovi_articoli.csv" "$fogli/finto.xlsx"
out=$("$vardof" --host "$host" importa-tabella TMP_NUOVI_ARTICOLI "$fogli/finto.xlsx" --salta-prima-riga 2>&1)
check "a CSV named xlsx: exit" 1 $?
contains "a CSV named xlsx: the reason" "non è un file XLSX: il contenuto non corrisponde all'estensione" "$out"
printf '\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' > "$fogli/cifrato.xlsx"
printf 'E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0' >> "$fogli/cifrato.xlsx"
out=$("$vardof" --host "$host" importa-tabella TMP_NUOVI_ARTICOLI "$fogli/cifrato.xlsx" --salta-prima-riga 2>&1)
check "an encrypted workbook: exit" 1 $?
contains "an encrypted workbook: the reason" "è protetto da password" "$out"
head -c 1500 "$fogli/nuovi_articoli.xlsx" > "$fogli/tagliato.xlsx"
out=$("$vardof" --host "$host" importa-tabella TMP_NUOVI_ARTICOLI "$fogli/tagliato.xlsx" --salta-prima-riga 2>&1)
check "a workbook cut short: exit" 1 $?
contains "a workbook cut short: the reason" "è danneggiato o incompleto" "$out"
check "nothing imported from them" 0 "$(conta)"
out=$("$vardof" --host "$host" importa-tabella TMP_NUOVI_ARTICOLI "$fogli/nuovi_articoli.xlsx" --foglio Altro 2>&1)
check "a sheet that is not there: exit" 1 $?
contains "a sheet that is not there: the sheets named" "Il foglio \"Altro\" non c'è nel file" "$out"

echo "fogli: $passed controlli superati, $failed falliti"
[ "$failed" -eq 0 ]
