# First input: the lines of targets.awk. Second: "file<TAB>included path"
# for every include of the tree. A target links what its files include of
# other targets, and nothing more: prints every include of another target
# without a link to it, and every link without an include behind it.
FNR == NR {
    split($0, m, " ")
    if (m[1] == "T") { target[m[2]] = 1 }
    else if (m[1] == "S") owner[m[3]] = m[2]
    else if (m[1] == "L" && m[3] ~ /^vardof/) link[m[2] SUBSEP m[3]] = 1
    next
}
function dirname(p) { sub(/\/[^\/]*$/, "", p); return p }
{
    split($0, f, "\t"); file = f[1]; inc = f[2]
    from = owner[file]; if (from == "") next
    cand[1] = dirname(file) "/" inc; cand[2] = "src/" inc; cand[3] = "app/" inc
    to = ""
    for (c = 1; c <= 3; c++) {
        p = cand[c]
        # "./" and "dir/../" folded
        while (sub(/\/\.\//, "/", p)) {}
        while (match(p, /[^\/]+\/\.\.\//)) p = substr(p, 1, RSTART - 1) substr(p, RSTART + RLENGTH)
        if (p in owner) { to = owner[p]; break }
        if ((getline junk < p) >= 0) { close(p); unowned[p] = file; break }
    }
    if (to == "" || to == from) next
    used[from SUBSEP to] = 1
    if (!((from SUBSEP to) in link) && !((from SUBSEP to) in said)) {
        said[from SUBSEP to] = 1
        print file ": " from " include " inc " senza collegare " to
        bad++
    }
}
END {
    for (k in link) if (!(k in used)) { split(k, kk, SUBSEP); print "collegamento senza inclusione: " kk[1] " -> " kk[2]; bad++ }
    for (u in unowned) print "intestazione di nessun target: " u " (inclusa da " unowned[u] ")"
    exit bad > 0
}
