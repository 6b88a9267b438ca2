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
if command -v groff > /dev/null; then
    check "man page without warnings" "" "$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$man_page" 2>&1)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
