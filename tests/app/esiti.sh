#!/usr/bin/env bash
# What a command stores is what the file says, and what its exit says is
# what happened: a table of cases on a fresh demo host, each tried through
# the commands a user runs. Signals come at named points of a run
# (VARDOF_PROVA_SEGNALE), never after a guessed time.
# Usage: esiti.sh PATH/TO/vardof
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

"$vardof" --host "$host" demo --rows 40 > /dev/null 2>&1 || { echo "demo non creata"; exit 1; }
work=$host/lavoro
listini() { printf '[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\nAGGIUNGI=SI\r\nAGGIORNA=SI\r\n' > "$1"; }

# No silent rounding: a price with more decimals than its column is refused
# by every tool, with the reason, counted, in the rejects; exit 1.
printf 'ARR;R1;1,995;01/01/2026\r\nARR;R2;1234,567;01/01/2026\r\nARR;R3;0,004;01/01/2026\r\nARR;R4;2,500;01/01/2026\r\n' \
    > "$work/arrotonda.csv"
listini "$work/arrotonda.txt"
out=$("$vardof" --host "$host" import "$work/arrotonda.csv" --scarti "$work/arrotonda.scarti" 2>&1)
check "import of too many decimals: exit" 1 $?
for valore in 1,995 1234,567 0,004; do
    contains "import of $valore: the reason" "il valore \"$valore\" ha più di 2 decimali" "$out"
done
contains "import of too many decimals: counted" "Record falliti: 3" "$out"
contains "import of too many decimals: the rest stored" "Record aggiunti: 1" "$out"
check "import of too many decimals: the rejects" \
    "$(printf 'ARR;R1;1,995;01/01/2026\nARR;R2;1234,567;01/01/2026\nARR;R3;0,004;01/01/2026')" \
    "$(tr -d '\r' < "$work/arrotonda.scarti")"
contains "import of too many decimals: the rejects' log" "ha più di 2 decimali" \
    "$(iconv -f CP1252 -t UTF-8 "$work/arrotonda.scarti.log")"
out=$("$vardof" --host "$host" importa-tabella LISTINI "$work/arrotonda.csv" 2>&1)
check "table import of too many decimals: exit" 1 $?
contains "table import of too many decimals: the reason" "ha più di 2 decimali" "$out"
contains "table import of too many decimals: counted" "Righe non importate: 4" "$out"

# The rejects' log names a character CP1252 cannot hold by its code.
printf 'UNI;U1;1,00;01/01/2026\r\n\xe6\xbc\xa2;U2;1,00;01/01/2026\r\n' > "$work/unicode.csv"
listini "$work/unicode.txt"
"$vardof" --host "$host" import "$work/unicode.csv" --scarti "$work/unicode.scarti" > /dev/null 2>&1
check "a character outside CP1252: exit" 1 $?
contains "a character outside CP1252: named in the log" "il valore \"[U+6F22]\" contiene il carattere «[U+6F22]» (U+6F22)" \
    "$(iconv -f CP1252 -t UTF-8 "$work/unicode.scarti.log")"

# Only text is imported as text: a UTF-16 file and one holding NUL bytes.
printf '\xff\xfeA\x00R\x00;\x00X\x001\x00;\x001\x00,\x000\x000\x00\r\x00\n\x00' > "$work/utf16.csv"
printf 'TAB;N1;1,00;01/01/2026\r\nTAB;N\x002;1,00;01/01/2026\r\n' > "$work/nul.csv"
printf '*A5_CODICE;N2_PREZZO\r\n\x00\x00\r\n' > "$work/nultmp.csv"
for caso in "LISTINI $work/utf16.csv" "LISTINI $work/nul.csv" "$work/nultmp.csv --crea-tmp"; do
    # shellcheck disable=SC2086
    out=$("$vardof" --host "$host" importa-tabella $caso 2>&1)
    check "table import of no text [$caso]: exit" 1 $?
    contains "table import of no text [$caso]: the reason" "non è un file di testo" "$out"
done
out=$("$vardof" --host "$host" importa-tabella "$work/nultmp.csv" --crea-tmp 2>&1)
check "no work table made from no text" 0 "$(grep -c 'Creata la tabella' <<< "$out")"

# Line ends are the file's: a lone CR in a value of a CR LF file is data.
printf 'E5;A\rB;PZ;1,00;22,00;0,000;01/01/2026;\r\nE6;C;PZ;2,00;22,00;0,000;01/01/2026;\r\n' > "$work/cr.csv"
printf '[SCRIPT]\r\nTABELLADESTINAZIONE=ARTICOLI\r\nAGGIUNGI=SI\r\nAGGIORNA=SI\r\n' > "$work/cr.txt"
out=$("$vardof" --host "$host" import "$work/cr.csv" 2>&1)
check "a lone CR in a value: exit" 0 $?
contains "a lone CR in a value: two records" "Individuati 2 record nel file" "$out"
contains "a lone CR in a value: both stored" "Record aggiunti: 2" "$out"
check "a lone CR in a value: no value refused" 0 "$(grep -c 'non valido' <<< "$out")"

# A last line cut inside its date is incomplete, not the year 2020.
printf 'TGL;T1;1,00;01/01/2026\r\nTGL;T2;2,00;01/01/20' > "$work/tagliato.csv"
listini "$work/tagliato.txt"
out=$("$vardof" --host "$host" import "$work/tagliato.csv" 2>&1)
check "a last line cut inside its date: exit" 1 $?
contains "a last line cut inside its date: the reason" "riga incompleta" "$out"
contains "a last line cut inside its date: the rest stored" "Record aggiunti: 1" "$out"

# SIGTERM into importa-tabella --crea-tmp once the work table is made:
# nothing of the run stays, the table neither (the next run makes it again).
printf '*A10_SELECT;N2_PREZZO;D_DATE\r\nX1;1,50;01/01/2026\r\nX2;2,50;02/01/2026\r\n' > "$work/lavoro_tmp.csv"
for giro in 1 2 3; do
    out=$(VARDOF_PROVA_SEGNALE=tabella-creata "$vardof" --host "$host" importa-tabella "$work/lavoro_tmp.csv" --crea-tmp 2>&1)
    check "work table import stopped by SIGTERM ($giro): exit" 143 $?
    contains "work table import stopped by SIGTERM ($giro): made" "Creata la tabella TMP_LAVORO_TMP" "$out"
    contains "work table import stopped by SIGTERM ($giro): undone" "sono state annullate" "$out"
done
out=$("$vardof" --host "$host" importa-tabella "$work/lavoro_tmp.csv" --crea-tmp 2>&1)
check "work table import after the stopped ones" 0 $?
contains "work table import after the stopped ones: made again" "Creata la tabella TMP_LAVORO_TMP" "$out"
contains "work table import after the stopped ones: the rows" "Righe importate: 2" "$out"
printf '*A10_CODICE;A5_X;a20_codice\r\nX1;a;b\r\n' > "$work/doppio.csv"
out=$("$vardof" --host "$host" importa-tabella "$work/doppio.csv" --crea-tmp 2>&1)
check "a header naming a column twice: exit" 1 $?
contains "a header naming a column twice: said" "3° campo: il nome \"CODICE\" è già quello del 1° campo" "$out"

# SIGTERM at the end of an export never contradicts the file on disk: a
# signal while the rows are written leaves the older file and says so
# (143); one that comes once the new file is in place is too late to undo
# it (0). Every format that writes a file, three times over.
awk 'BEGIN { for (i = 1; i <= 60000; i++) printf "ESP;E%07d;%d,%02d;01/03/2026\r\n", i, i % 500, i % 100 }' > "$work/esporta.csv"
listini "$work/esporta.txt"
"$vardof" --host "$host" import "$work/esporta.csv" > /dev/null 2>&1
printf 'Definizione query.\r\n\r\n<TESTAFILE>\r\n<TESTAQUERY>\r\n<query=9;Tutti i listini;LISTINI;;;;listini.csv;>\r\n<TESTAPASSO>\r\n<TESTATABELLA>\r\n<tabdb=LISTINI;;4;0;0;0;0;0;>\r\n<FINETABELLA>\r\n<TESTAINTERROGAZIONE>\r\n<campo=0;9;1;CODICELISTINO;1;>\r\n\r\n<campo=0;9;2;CODICEARTICOLO;1;>\r\n\r\n<campo=0;9;3;PREZZO;1;>\r\n\r\n<campo=0;9;4;DATAINIZIO;1;>\r\n\r\n<FINEINTERROGAZIONE>\r\n<TESTAASPETTO>\r\n<FINEASPETTO>\r\n<FINEPASSO>\r\n<FINEQUERY>\r\n<FINEFILE>\r\n' > "$work/tutti.txt"
codice=$("$vardof" --host "$host" query --importa "$work/tutti.txt" 2>/dev/null | tail -1)
esportazioni=$host/esportazioni
mkdir -p "$esportazioni"
for giro in 1 2 3; do
    for formato in csv testo xlsx; do
        bersaglio=$esportazioni/listini.$formato
        for punto in esportazione-avviata esportato; do
            echo vecchio > "$bersaglio"
            out=$(VARDOF_PROVA_SEGNALE=$punto "$vardof" --host "$host" query "$codice" --esporta "$formato" "$bersaglio" 2>&1)
            stato=$?
            contenuto=$(printf 'vecchio\n' | cmp -s - "$bersaglio" && echo vecchio || echo nuovo)
            if [ "$punto" == esportato ]; then
                check "export $formato, signal once in place ($giro): exit" 0 $stato
                check "export $formato, signal once in place ($giro): the new file" nuovo "$contenuto"
                check "export $formato, signal once in place ($giro): nothing undone" 0 "$(grep -c 'annullate' <<< "$out")"
            else
                check "export $formato, signal while written ($giro): exit" 143 $stato
                check "export $formato, signal while written ($giro): the older file" vecchio "$contenuto"
            fi
            check "export $formato at $punto ($giro): nothing else left" "listini.$formato" "$(ls -A "$esportazioni")"
        done
        rm -f "$bersaglio"
    done
done

# A signal once the synchronisation's last copy is committed is too late to
# undo it: the run ends as it went (0), and the next run finds nothing left
# to copy.
out=$(VARDOF_PROVA_SEGNALE=sincronizzato "$vardof" --host "$host" sync 2>&1)
check "sync, signal once committed: exit" 0 $?
contains "sync, signal once committed: the rows" "record copiati" "$out"
check "sync, signal once committed: nothing undone" 0 "$(grep -c 'annullat' <<< "$out")"
out=$("$vardof" --host "$host" sync 2> /dev/null)
contains "sync after the signal: nothing left to copy" "record copiati 0" "$out"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
