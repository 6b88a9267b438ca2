# Sourced by the launcher's script tests: $1 is the vardof to try; a fresh
# host folder (removed on exit), the counters and the two checks.
set -u
vardof=$1
host=$(mktemp -d)
trap 'rm -rf "$host"' EXIT
passed=0
failed=0

check() { # description, expected, actual
    if [ "$2" == "$3" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FALLITO: $1: atteso [$2], ottenuto [$3]"
    fi
}
contains() { # description, needle, haystack
    if grep -qF -- "$2" <<< "$3"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FALLITO: $1: manca [$2] in:"
        echo "$3"
    fi
}

# Waits until process $1 holds the host's archive open: the window or the
# command is at its work, so a signal now meets it there. At most a minute;
# false when the process ended or never opened it.
tiene_archivio() { # pid
    local _
    for _ in $(seq 1 600); do
        ls -l "/proc/$1/fd" 2> /dev/null | grep -qF -- "$host/dati/archivio.fdb" && return 0
        kill -0 "$1" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Waits until process $1 has read part of file $2: a run reading its rows is
# past its start, so a signal now meets it among them. At most a minute;
# false when the process ended first.
legge_file() { # pid file
    local _ fd pos
    for _ in $(seq 1 600); do
        for fd in /proc/"$1"/fd/*; do
            [ "$(readlink "$fd" 2> /dev/null)" = "$2" ] || continue
            pos=$(awk '/^pos:/ { print $2 }' "/proc/$1/fdinfo/${fd##*/}" 2> /dev/null)
            [ "${pos:-0}" -gt 0 ] && return 0
        done
        kill -0 "$1" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}
