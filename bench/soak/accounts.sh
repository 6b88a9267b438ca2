#!/usr/bin/env bash
# An office's day on one machine: N accounts (8 by default) at once, each
# through the same private Firebird server (scripts/fbserver.sh, started here
# as scripts/test.sh starts it) and each on an embedded archive of its own,
# for a bounded time. Every account loops over: a query exported to CSV, an
# import by key into the same price list as the others, an update of its own
# counter row and of one counter row every account writes ("F3" on a row
# the others read, through `vardof sql`), a synchronisation, a query's
# answer made into a TMP_ table; and on its own embedded archive an XLSX
# export, its counter and a synchronisation.
#
# Afterwards: every counter equals its successful runs (nothing lost or
# doubled), the price list and the synchronised table equal those of a
# serial run of the same files on a copy of the archive, no run was left
# hanging, every work table is gone after `pulisci-tmp`. Prints the section
# for bench/RESULTS.md: operations per minute, the slowest run of each kind
# and the memory of each process.
#
# Needs root (it makes the accounts and removes them at the end).
#   bench/soak/accounts.sh [--secondi N] [--account N] [--vardof PATH]
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
name=$(basename "$0")
uso() {
    echo "uso: $name [--secondi N] [--account N] [--vardof PATH]" >&2
    exit 2
}
secondi=600
conti=8
vardof=$root/build/bin/vardof
while [ $# -gt 0 ]; do
    case $1 in
        --secondi) [ $# -ge 2 ] || uso; secondi=$2; shift 2 ;;
        --account) [ $# -ge 2 ] || uso; conti=$2; shift 2 ;;
        --vardof) [ $# -ge 2 ] || uso; vardof=$2; shift 2 ;;
        *) uso ;;
    esac
done
[[ $secondi =~ ^[0-9]+$ && $conti =~ ^[0-9]+$ && $conti -ge 1 ]] || uso
if [ "$(id -u)" -ne 0 ]; then
    echo "$name: servono i permessi di root per creare gli account" >&2
    exit 1
fi
# A run that takes longer than this is "left hanging": far beyond the lock
# time-out (10 s) times anything a run waits for in turn.
limite=300
condivise=2000
proprie=500

work=$(mktemp -d /tmp/vardof-soak.XXXXXX)
chmod 0755 "$work"
bin=$work/bin
mkdir -p "$bin"
cp -a "$(dirname "$vardof")"/vardof "$(dirname "$vardof")"/libVardoF.so* "$bin"/
chmod -R a+rX "$bin"
launcher=$bin/vardof
account=()
for k in $(seq 1 "$conti"); do account+=("vfsoak$k"); done
server_dir=$work/server
finisci() {
    "$root/scripts/fbserver.sh" stop "$server_dir" > /dev/null 2>&1
    for a in "${account[@]}"; do
        userdel -r "$a" > /dev/null 2>&1
        rm -rf "/tmp/runtime-$a"
    done
    rm -rf "$work"
}
trap finisci EXIT

# ---- the server and its host --------------------------------------------------------
port=""
for _ in $(seq 1 50); do
    port=$((3051 + RANDOM % 900))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2> /dev/null || break
done
password="s$(date +%s%N | sha256sum | cut -c1-7)"
"$root/scripts/fbserver.sh" start "$server_dir" "$port" "$password" > /dev/null || exit 1
data=$server_dir/data
host=$data/host
"$launcher" --host "$host" demo --rows 200 > /dev/null || exit 1
mkdir -p "$host/filiale"
mv "$host/dati/filiale.fdb" "$host/filiale/filiale.fdb"
sql() { # database, statements (embedded, as root)
    isql-fb -q -user SYSDBA "$1" > /dev/null <<< "$2"
}
prepara_archivio() { # archive, branch
    local utenti=""
    for k in $(seq 1 "$conti"); do utenti="$utenti INSERT INTO SOAKCONTI VALUES ('U$k', 0);"; done
    sql "$1" "UPDATE STOAGGFDBFDB SET ARCHIVIOTABELLAFDB2='$2';
UPDATE STOAGGSINCRODBFAST SET DBDESTINAZIONE='$2';
CREATE TABLE SOAKCONTI (CONTO VARCHAR(20) NOT NULL PRIMARY KEY, N INTEGER NOT NULL);
COMMIT;
INSERT INTO SOAKCONTI VALUES ('COMUNE', 0); INSERT INTO SOAKCONTI VALUES ('LOCALE', 0); $utenti
INSERT INTO STOSQL (CODICE, TITOLO, SQL) VALUES (11, 'Conto proprio +1', 'UPDATE SOAKCONTI SET N = N + 1 WHERE CONTO = :CONTO');
INSERT INTO STOSQL (CODICE, TITOLO, SQL) VALUES (12, 'Conto comune +1', 'UPDATE SOAKCONTI SET N = N + 1 WHERE CONTO = ''COMUNE''');
COMMIT;"
    # The branch starts without customers: the synchronisations have work.
    sql "$2" "DELETE FROM CLIENTI; COMMIT;"
}
prepara_archivio "$host/dati/archivio.fdb" "$host/filiale/filiale.fdb"
# The serial run's host: the same files, embedded, before anyone wrote.
serie=$work/serie
cp -a "$host" "$serie"
sql "$serie/dati/archivio.fdb" "UPDATE STOAGGSINCRODBFAST SET DBORIGINE = REPLACE(DBORIGINE, '$host', '$serie'),
DBDESTINAZIONE = REPLACE(DBDESTINAZIONE, '$host', '$serie'); COMMIT;"
sql "$serie/user/user.fdb" "UPDATE TABOSTREL SET VALORE = REPLACE(VALORE, '$host', '$serie'); COMMIT;"
for cartella in user dati filiale; do
    file=$(cd "$host/$cartella" && ls ./*.fdb | head -n 1)
    printf '[CONFIG]\r\nNome Server=127.0.0.1/%s\r\nAlias=%s\r\n' "$port" "$host/$cartella/${file#./}" \
        > "$host/$cartella/dati.ini"
done
chmod -R a+rwX "$host"

# ---- the accounts ------------------------------------------------------------------------
listino() { # k, folder: the account's price list and its import script
    local k=$1 f=$2 i
    {
        for i in $(seq 1 "$condivise"); do printf 'SOAK;C%07d;%d,00;01/03/2026\r\n' "$i" "$k"; done
        for i in $(seq 1 "$proprie"); do printf 'SOAK;P%d-%06d;%d,00;01/03/2026\r\n' "$k" "$i" "$i"; done
    } > "$f/soak$k.csv"
    printf '[SCRIPT]\r\nTABELLADESTINAZIONE=LISTINI\r\nAGGIUNGI=SI\r\nAGGIORNA=SI\r\n' > "$f/soak$k.txt"
}
cat > "$bin/giro.sh" <<'GIRO'
#!/usr/bin/env bash
# One account's loop: giro.sh LAUNCHER HOST K SECONDI LIMITE
launcher=$1 host=$2 k=$3 fine=$(($(date +%s) + $4)) limite=$5
cd ~ || exit 1
mkdir -p out
: > soak.log
corsa() { # kind, arguments...: one line "kind status ms kB" in soak.log
    local tipo=$1
    shift
    local inizio=$(date +%s%N)
    timeout "$limite" /usr/bin/time -f "%M" -o out/tempo "$launcher" "$@" > out/ultima.out 2> out/ultima.err
    local rc=$?
    local ms=$((($(date +%s%N) - inizio) / 1000000))
    echo "$tipo $rc $ms $(tail -n 1 out/tempo 2> /dev/null)" >> soak.log
    [ "$rc" -ne 0 ] && { echo "== $tipo $rc"; head -n 3 out/ultima.err; } >> soak.err
}
while [ "$(date +%s)" -lt "$fine" ]; do
    corsa query-csv --host "$host" query 1 --esporta csv out/clienti.csv
    corsa import --host "$host" import "$HOME/soak$k.csv"
    corsa conto --host "$host" sql 11 --param "CONTO=U$k"
    corsa comune --host "$host" sql 12
    corsa sync --host "$host" sync
    corsa tabella --host "$host" query 3 --esporta tabella "TMP_SOAK$k" --sovrascrivi
    corsa locale-xlsx --host "$HOME/host" query 1 --esporta xlsx out/clienti.xlsx
    corsa locale-conto --host "$HOME/host" sql 11 --param CONTO=LOCALE
    corsa locale-sync --host "$HOME/host" sync
done
GIRO
chmod 0755 "$bin/giro.sh"
for k in $(seq 1 "$conti"); do
    a=${account[$((k - 1))]}
    useradd -m "$a" || exit 1
    h=$(eval echo "~$a")
    listino "$k" "$h"
    listino "$k" "$serie/lavoro"
    chown "$a:" "$h"/soak*
    su - "$a" -s /bin/bash -c "$launcher --host ~/host demo --rows 200 > /dev/null" || exit 1
    mkdir -p "$h/host/filiale"
    mv "$h/host/dati/filiale.fdb" "$h/host/filiale/filiale.fdb"
    prepara_archivio "$h/host/dati/archivio.fdb" "$h/host/filiale/filiale.fdb"
    chown -R "$a:" "$h/host"
done

# ---- the day ----------------------------------------------------------------------------
carico_prima=$(cut -d' ' -f1-3 /proc/loadavg)
inizio=$(date +%s)
pids=()
for k in $(seq 1 "$conti"); do
    su - "${account[$((k - 1))]}" -s /bin/bash \
        -c "unset XDG_RUNTIME_DIR FIREBIRD_LOCK; VARDOF_DB_PASSWORD=$password $bin/giro.sh $launcher $host $k $secondi $limite" &
    pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
durata=$(($(date +%s) - inizio))
carico_dopo=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- what it left -----------------------------------------------------------------------
problemi=()
valore() { # database, SELECT of one value (through the server when given a server name)
    isql-fb -q -user SYSDBA -password "$password" "$1" <<< "SET HEADING OFF; $2;" | tr -d ' \n'
}
remoto() { echo "127.0.0.1/$port:$host/$1"; }
log_tutti=$(for a in "${account[@]}"; do cat "$(eval echo "~$a")/soak.log"; done)
riuscite() { # kind [account]
    if [ $# -gt 1 ]; then
        awk -v t="$1" '$1 == t && $2 == 0' "$(eval echo "~$2")/soak.log" | wc -l
    else
        awk -v t="$1" '$1 == t && $2 == 0' <<< "$log_tutti" | wc -l
    fi
}
for k in $(seq 1 "$conti"); do
    a=${account[$((k - 1))]}
    atteso=$(riuscite conto "$a")
    trovato=$(valore "$(remoto dati/archivio.fdb)" "SELECT N FROM SOAKCONTI WHERE CONTO = 'U$k'")
    [ "$atteso" = "$trovato" ] || problemi+=("conto U$k: $trovato nel database, $atteso esecuzioni riuscite")
    atteso=$(riuscite locale-conto "$a")
    trovato=$(valore "$(eval echo "~$a")/host/dati/archivio.fdb" "SELECT N FROM SOAKCONTI WHERE CONTO = 'LOCALE'")
    [ "$atteso" = "$trovato" ] || problemi+=("conto locale di $a: $trovato nel database, $atteso esecuzioni riuscite")
    h=$(eval echo "~$a")/host
    for t in CLIENTI; do
        o=$(valore "$h/dati/archivio.fdb" "SELECT COUNT(*) || '/' || SUM(CODICE) FROM $t")
        d=$(valore "$h/filiale/filiale.fdb" "SELECT COUNT(*) || '/' || SUM(CODICE) FROM $t")
        [ "$o" = "$d" ] || problemi+=("sincronizzazione locale di $a: archivio $o, filiale $d")
    done
done
atteso=$(riuscite comune)
trovato=$(valore "$(remoto dati/archivio.fdb)" "SELECT N FROM SOAKCONTI WHERE CONTO = 'COMUNE'")
[ "$atteso" = "$trovato" ] || problemi+=("conto comune: $trovato nel database, $atteso esecuzioni riuscite")

# The serial run: the same price lists one after the other, one synchronisation.
for k in $(seq 1 "$conti"); do
    "$launcher" --host "$serie" import "$serie/lavoro/soak$k.csv" > /dev/null 2>&1 || problemi+=("serie: import $k fallito")
done
"$launcher" --host "$serie" sync > /dev/null 2>&1 || problemi+=("serie: sincronizzazione fallita")
# One last synchronisation brings the soak's branch level, as the serial one is.
VARDOF_DB_PASSWORD=$password "$launcher" --host "$host" sync > /dev/null 2>&1 || problemi+=("sincronizzazione finale fallita")
confronta() { # description, query; soak and serial run must agree
    local s r
    s=$(valore "$(remoto "$3")" "$2")
    r=$(valore "$serie/$3" "$2")
    [ "$s" = "$r" ] || problemi+=("$1: $s nel giro, $r nella serie")
}
confronta "listino, righe SOAK" "SELECT COUNT(*) FROM LISTINI WHERE CODICELISTINO = 'SOAK'" dati/archivio.fdb
confronta "listino, chiavi proprie" \
    "SELECT COUNT(*) || '/' || SUM(PREZZO) FROM LISTINI WHERE CODICELISTINO = 'SOAK' AND CODICEARTICOLO LIKE 'P%'" \
    dati/archivio.fdb
confronta "listino, il resto" \
    "SELECT COUNT(*) || '/' || SUM(PREZZO) FROM LISTINI WHERE CODICELISTINO <> 'SOAK'" dati/archivio.fdb
fuori=$(valore "$(remoto dati/archivio.fdb)" \
    "SELECT COUNT(*) FROM LISTINI WHERE CODICELISTINO = 'SOAK' AND CODICEARTICOLO LIKE 'C%' AND (PREZZO < 1 OR PREZZO > $conti OR PREZZO <> CAST(PREZZO AS INTEGER))")
[ "$fuori" = 0 ] || problemi+=("listino: $fuori chiavi comuni con un prezzo che nessuno ha scritto")
confronta "filiale, clienti" "SELECT COUNT(*) || '/' || SUM(CODICE) FROM CLIENTI" filiale/filiale.fdb

# Every work table goes with pulisci-tmp.
tmp_prima=$(valore "$(remoto dati/archivio.fdb)" "SELECT COUNT(*) FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME STARTING WITH 'TMP_'")
su - "${account[0]}" -s /bin/bash -c "VARDOF_DB_PASSWORD=$password $launcher --host $host pulisci-tmp > /dev/null 2>&1" \
    || problemi+=("pulisci-tmp fallito")
tmp_dopo=$(valore "$(remoto dati/archivio.fdb)" "SELECT COUNT(*) FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME STARTING WITH 'TMP_'")
[ "$tmp_dopo" = 0 ] || problemi+=("$tmp_dopo tabelle TMP_ rimaste dopo pulisci-tmp")
appese=$(awk '$2 == 124' <<< "$log_tutti" | wc -l)
[ "$appese" = 0 ] || problemi+=("$appese esecuzioni oltre $limite s")
gfix_out=$(gfix -v -full -user SYSDBA -password "$password" "$(remoto dati/archivio.fdb)" 2>&1)
[ -z "$gfix_out" ] || problemi+=("gfix: $gfix_out")

# ---- the section ------------------------------------------------------------------------
totale=$(wc -l <<< "$log_tutti")
echo "## $conti accounts of one machine at once (bench/soak/accounts.sh)"
echo
echo "Machine: $(. /etc/os-release && echo "$PRETTY_NAME"), $(nproc) cores, shared with other sessions. $conti accounts made for the run, each through the private Firebird 3 server (SuperServer, 127.0.0.1) on one demo host (200 rows; user database, archive and branch on the server) and on an embedded demo host of its own, for $durata s (\`--secondi $secondi\`); lock time-out 10 s. Load average $carico_prima before, $carico_dopo after. Run: \`sudo bench/soak/accounts.sh --secondi $secondi --account $conti\` ($(date -u '+%d %B %Y at %H:%M UTC'))."
echo
echo "| run | runs | failed (exit 1) | runs/min | median s | slowest s | memory kB, median / max |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for t in query-csv import conto comune sync tabella locale-xlsx locale-conto locale-sync; do
    awk -v t="$t" -v d="$durata" '
        $1 == t { n++; if ($2 != 0) ko++; ms[n] = $3; kb[n] = $4 }
        END {
            if (n == 0) { printf "| %s | 0 | | | | | |\n", t; exit }
            asort(ms); asort(kb)
            printf "| %s | %d | %d | %.1f | %.2f | %.2f | %d / %d |\n", t, n, ko, n * 60 / d, ms[int((n + 1) / 2)] / 1000, ms[n] / 1000, kb[int((n + 1) / 2)], kb[n]
        }' <<< "$log_tutti"
done
echo
echo "All runs: $totale in $durata s, $(awk -v n="$totale" -v d="$durata" 'BEGIN { printf "%.1f", n * 60 / d }') a minute across the $conti accounts."
rifiuti=$(for a in "${account[@]}"; do cat "$(eval echo "~$a")/soak.err" 2> /dev/null; done | grep -v '^==' | sed 's/^\[[A-Za-z]*\] //' | cut -c1-60 | sort | uniq -c | sort -rn | head -n 6)
if [ -n "$rifiuti" ]; then
    echo
    echo "First lines of the failed runs' messages (count, first 60 characters):"
    echo
    echo '```'
    echo "$rifiuti"
    echo '```'
fi
echo
if [ ${#problemi[@]} -eq 0 ]; then
    echo "Outcome: every counter equals its successful runs (own rows, the shared row, the embedded archives), the price list and the branch equal those of a serial run of the same files, no run went past $limite s, $tmp_prima work tables gone after \`pulisci-tmp\`, \`gfix -v -full\` clean."
else
    echo "Outcome: PROBLEMS"
    for p in "${problemi[@]}"; do echo "- $p"; done
    exit 1
fi
