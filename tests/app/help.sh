#!/usr/bin/env bash
# What vardof says about itself: --version, --help, each command's --help,
# a wrong option, and the man page against the help (the same usage lines,
# options and environment variables). Usage: help.sh PATH/TO/vardof MANPAGE VERSION
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
man_page=$2
version=$3

versione=$("$vardof" --version)
check "--version" "vardof $version" "$(head -n 1 <<< "$versione")"
check "--version names the library of the same version" "libreria: $(dirname "$vardof")/libVardoF.so.$version" \
    "$(sed -n 2p <<< "$versione")"

aiuto=$("$vardof" --help)
check "--help exit" 0 $?
# The usage lines of the commands, "vardof NAME ...", as --help lists them.
usi=$(sed -n 's/^  \(vardof [^ ].*\)$/\1/p' <<< "$aiuto")
comandi=$(awk '{print $2}' <<< "$usi" | sort -u)
for atteso in FUNZIONE demo import convert sync aggiorna pulisci-tmp query sql importa-tabella; do
    contains "--help lists $atteso" "$atteso" "$comandi"
done
for verbo in "--elenco" "--sql" "--importa FILE" "--esporta FORMATO FILE" "--esporta tabella NOME" \
    "--sovrascrivi" "--stampa PDF FILE"; do
    contains "--help lists query $verbo" "$verbo" "$aiuto"
done

# Each command's own help: its usage, its options, its exit codes.
for comando in $comandi; do
    [ "$comando" == FUNZIONE ] && comando=ShowVardoQueryGenericaFormX
    out=$("$vardof" --host "$host/nessuno" "$comando" --help)
    check "$comando --help exit" 0 $?
    contains "$comando --help usage" "uso: vardof" "$out"
    contains "$comando --help exit codes" "Codici di uscita:" "$out"
    contains "$comando --help bad usage" "  2 " "$out"
done
check "--help creates no host folder" no "$([ -e "$host/nessuno" ] && echo si || echo no)"

# A wrong option is named, with the command's usage; exit 2. So is an
# option without the words it needs.
while IFS='|' read -r nome argomenti atteso; do
    out=$("$vardof" --host "$host" $argomenti 2>&1 > /dev/null)
    check "$nome: exit" 2 $?
    contains "$nome: message" "$atteso" "$out"
done <<'CASI'
import|import dati.csv --salta-prima-rig|vardof import: opzione sconosciuta --salta-prima-rig
query|query 2 --esporta csv x.csv --sovrascrivere|vardof query: opzione sconosciuta --sovrascrivere
query usage|query 2 --sovrascrivere|uso: vardof query --elenco
demo|demo --righe 5|vardof demo: opzione sconosciuta --righe
entry|ShowVardoSQLFormX 1 --utente 2|vardof ShowVardoSQLFormX: opzione sconosciuta --utente
argument|import dati.csv --scarti|vardof import: manca FILE dopo --scarti
general|--versione|vardof: opzione sconosciuta --versione
host|--host|vardof: manca CARTELLA dopo --host
command|sincronizza|vardof: comando sconosciuto sincronizza
CASI

# A bad value or a word too many: said in Italian, naming the option or the
# argument and why, then the command's usage; exit 2. Nothing is opened
# first: not the archive, not the screen (there is none here), not the
# library.
while IFS='|' read -r nome argomenti atteso uso; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$vardof" --host "$host/nessuno" $argomenti 2>&1 > /dev/null)
    check "$nome: exit" 2 $?
    contains "$nome: why" "$atteso" "$out"
    contains "$nome: usage" "uso: vardof $uso" "$out"
    check "$nome: FUNZIONE not printed as a name" "" "$(grep -F 'vardof FUNZIONE' <<< "$out")"
done <<'CASI'
demo rows|demo --rows abc|--rows vuole un numero intero maggiore di 0: "abc"|demo
demo rows 0|demo --rows 0|--rows vuole un numero intero maggiore di 0: "0"|demo
demo rows negative|demo --rows -5|--rows vuole un numero intero maggiore di 0: "-5"|demo
demo word|demo 5|argomento in più: "5"|demo
import max-errori|import dati.csv --max-errori -1|--max-errori vuole un numero intero maggiore o uguale a 0: "-1"|import
import max-errori word|import dati.csv --max-errori molti|--max-errori vuole un numero intero maggiore o uguale a 0: "molti"|import
import short option|import -x file|vardof import: opzione sconosciuta -x|import
import two files|import a.csv b.csv|argomento in più: "b.csv"|import
import no file|import --salta-prima-riga|manca FILEDATI|import
import scarti twice|import a.csv --scarti s1 --scarti s2|--scarti indicato due volte|import
sync user|sync --utente abc|--utente vuole un numero intero: "abc"|sync
sync user too big|sync --utente 99999999999|--utente vuole un numero intero fino a 2147483647: "99999999999"|sync
sync word|sync adesso|argomento in più: "adesso"|sync
convert three|convert a b c|argomento in più: "c"|convert
convert none|convert --intestazione|manca ORIGINE|convert
aggiorna code|aggiorna uno|CODICE vuole un numero intero: "uno"|aggiorna
aggiorna none|aggiorna --utente 2|manca CODICE|aggiorna
aggiorna two|aggiorna 1 2|argomento in più: "2"|aggiorna
pulisci-tmp word|pulisci-tmp tutte|argomento in più: "tutte"|pulisci-tmp
query code|query abc --sql|CODICE vuole un numero intero: "abc"|query
query two operations|query --elenco --sql|non vanno insieme: una operazione per volta|query
query no operation|query 2|manca l'operazione|query
query no code|query --sql|manca CODICE|query
query list word|query --elenco 3|argomento in più: "3"|query
query user|query --elenco --utente primo|--utente vuole un numero intero: "primo"|query
sql code|sql uno|CODICE vuole un numero intero: "uno"|sql
sql list word|sql --elenco 3|argomento in più: "3"|sql
sql nothing|sql --tutte-le-righe|manca CODICE|sql
importa-tabella three|importa-tabella ARTICOLI a.csv b.csv|argomento in più: "b.csv"|importa-tabella
importa-tabella none|importa-tabella --salta-prima-riga|manca TABELLA FILE|importa-tabella
entry user|ShowVardoSQLFormX abc|UTENTE vuole un numero intero: "abc"|ShowVardoSQLFormX [UTENTE [IDFINESTRA]]
entry window|ShowVardoSQLFormX 1 finestra|IDFINESTRA vuole un numero intero: "finestra"|ShowVardoSQLFormX
entry word|ShowVardoSQLFormX 1 2 3|argomento in più: "3"|ShowVardoSQLFormX
entry option|ShowVardoSQLFormX 1 --utente 2|opzione sconosciuta --utente|ShowVardoSQLFormX
CASI
check "bad usage opens nothing" no "$([ -e "$host/nessuno/user" ] && echo si || echo no)"
check "bad usage leaves no host folder behind" no "$([ -e "$host/nessuno" ] && echo si || echo no)"

# The general options anywhere on the line.
out=$("$vardof" import --help --host "$host/nessuno")
check "--host after the command" 0 $?
contains "--host after the command" "uso: vardof import" "$out"

# The placeholder FUNZIONE is never shown as if it were a name to type.
out=$("$vardof" 2>&1)
check "launcher usage: exit" 2 $?
contains "launcher usage: the exports" "le tredici funzioni di vardof --list" "$out"
check "launcher usage: no FUNZIONE" "" "$(grep -F FUNZIONE <<< "$out")"
out=$("$vardof" --host "$host/nessuno" FUNZIONE 2>&1)
check "FUNZIONE typed: exit" 2 $?
contains "FUNZIONE typed: pointed at the list" "vardof --list" "$out"
check "FUNZIONE typed: not a command" "" "$(grep -F 'non è ancora disponibile' <<< "$out")"

# Without its library the launcher says, in Italian, what it looked for and where.
if ! /sbin/ldconfig -p 2> /dev/null | grep -q 'libVardoF\.so'; then
    solo=$(mktemp -d)
    cp "$vardof" "$solo/vardof"
    out=$(cd / && env -i "$solo/vardof" --version 2>&1)
    check "missing library: exit" 1 $?
    contains "missing library: what" "Libreria VardoF non trovata: libVardoF.so." "$out"
    contains "missing library: where" "cercata in $solo" "$out"
    check "missing library: no English" "" "$(grep -F 'Cannot load' <<< "$out")"
    rm -rf "$solo"
fi

# The man page says the same: every usage line and option of --help, and
# the environment variables, once its fonts and escapes are read as text.
testo=$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' "$man_page")
while IFS= read -r uso; do
    contains "man page usage" "$uso" "$testo"
done <<< "$usi"
opzioni=$(grep -E '^ +--' <<< "$aiuto" | sed -E 's/^ +//; s/  .*//' | sort -u)
while IFS= read -r opzione; do
    contains "man page option" "$opzione" "$testo"
done <<< "$opzioni"
for variabile in VARDOF_HOST_DIR VARDOF_DB_PASSWORD VARDOF_LOCK_TIMEOUT VARDOF_WINDOWS_DIR; do
    contains "--help names $variabile" "$variabile" "$aiuto"
    contains "man page names $variabile" "$variabile" "$testo"
done
# Each command's exit codes say the same in the man page, and its examples
# are there too.
piatto() { # the text on one line, single spaces
    tr '\n' ' ' | tr -s ' '
}
manuale=$(grep -v '^\.' <<< "$testo" | piatto)
for comando in $comandi; do
    [ "$comando" == FUNZIONE ] && comando=ShowVardoQueryGenericaFormX
    aiuto_comando=$("$vardof" "$comando" --help)
    # "  0         text", continued on lines indented by 12.
    uscite=$(sed -n '/^Codici di uscita:/,/^$/p' <<< "$aiuto_comando" | sed '1d;/^$/d' \
        | awk '/^  [0-9]/ { if (r != "") print r; sub(/^  /, ""); r = $0; next } { sub(/^ +/, ""); r = r " " $0 } END { print r }')
    while IFS= read -r uscita; do
        codici=$(sed -E 's/^([0-9]+(, [0-9]+)*) +.*/\1/' <<< "$uscita")
        spiegazione=$(sed -E 's/^[0-9]+(, [0-9]+)* +//' <<< "$uscita" | piatto)
        atteso="$codici ${spiegazione% }"
        check "man page: $comando exit $codici: $atteso" yes "$(grep -qF -- "$atteso" <<< "$manuale" && echo yes || echo no)"
    done <<< "$uscite"
    esempi=$(sed -n 's/^  \(vardof .*\)$/\1/p' <<< "$(sed -n '/^Esempi/,$p' <<< "$aiuto_comando")")
    check "$comando --help has an example" yes "$([ -n "$esempi" ] && echo yes || echo no)"
    while IFS= read -r esempio; do
        check "man page example: $esempio" yes "$(grep -qF -- "$esempio" <<< "$testo" && echo yes || echo no)"
    done <<< "$esempi"
done
check "man page date" yes "$(grep -qE '^\.TH VARDOF 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}"' "$man_page" && echo yes || echo no)"

if command -v groff > /dev/null; then
    check "man page without warnings" "" "$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$man_page" 2>&1)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
