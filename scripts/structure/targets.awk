# Reads the CMakeLists.txt files of src/ and app/ (names relative to the
# root) and prints one line per fact:
#   T target folder      a target (vardof_add_module, the launcher)
#   S target file        a source or header listed for it
#   L target other       a target it links
# The shared library is left out: it links every window by design.
function flush(   i, n, toks, kw, name) {
    if (cmd == "") return
    gsub(/#[^\n]*/, "", buf)
    n = split(buf, toks, /[ \t\n]+/)
    kw = ""; name = ""
    for (i = 1; i <= n; i++) {
        t = toks[i]; if (t == "") continue
        if (name == "") { name = t; if (cmd != "set") print "T", name, dir; continue }
        if (t == "SOURCES" || t == "LINK" || t == "PUBLIC" || t == "PRIVATE" || t == "SHARED" || t == "INTERFACE") { kw = t; continue }
        if (cmd == "set") { vars[name] = vars[name] " " t; continue }
        if (cmd == "add_executable") {
            if (t ~ /^\$\{/) { v = substr(t, 3, length(t) - 3); m = split(vars[v], vs, " "); for (j = 1; j <= m; j++) if (vs[j] != "") print "S", name, dir "/" vs[j] }
            else print "S", name, dir "/" t
            continue
        }
        if (cmd == "vardof_add_module" && kw == "SOURCES") print "S", name, dir "/" t
        else if (kw == "LINK" || kw == "PUBLIC" || kw == "PRIVATE") print "L", name, t
    }
    cmd = ""; buf = ""
}
FNR == 1 { flush(); dir = FILENAME; sub(/\/?CMakeLists\.txt$/, "", dir); if (dir == "") dir = "." }
{
    line = $0
    if (cmd == "" && match(line, /^[ \t]*(vardof_add_module|add_executable|target_link_libraries|set)\(/)) {
        cmd = line; sub(/^[ \t]*/, "", cmd); sub(/\(.*/, "", cmd)
        buf = substr(line, index(line, "(") + 1)
        if (cmd == "set" && buf !~ /^VARDOF_APP_SOURCES/) { cmd = ""; buf = ""; next }
        if (cmd == "add_executable" && buf !~ /^vardof /) { cmd = ""; buf = ""; next }
        if (cmd == "target_link_libraries" && buf ~ /^VardoF /) { cmd = ""; buf = ""; next }
    } else if (cmd != "") buf = buf "\n" line
    else next
    # A call ends at the parenthesis that closes it (no nested parentheses but ${...}).
    tmp = buf; gsub(/\$\{[^}]*\}/, "", tmp)
    if (index(tmp, ")")) { sub(/\)[^)]*$/, "", buf); flush() }
}
END { flush() }
