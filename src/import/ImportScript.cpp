/*
 * Reads an import script and turns it into parameters, then back into the summary lines the window
 * shows. leggiRigheScript checks the file and its "[SCRIPT]" header and returns only the directive
 * lines. analizzaScript finds one keyword from kParole in each line, removes it and lets
 * applicaDirettiva set one field of a fresh TParametriScript. Scalar fields take the value of the
 * last line that sets them, while percent increases and constants add one entry per line.
 * riepilogoScript shows every name through testoVisibile, so control characters read from the file
 * appear as \xNN.
 */
#include "import/ImportScript.h"

#include "import/ImportValues.h"

#include "platform/Formats.h"
#include "platform/TextFile.h"

#include <QFileInfo>

namespace vardof::importcsv {

// TipoTesto breaks out to the empty label, and so does any value outside the enum.
QString etichettaTipo(TipoCampo tipo)
{
    switch (tipo) {
    case TipoDecimale: return QStringLiteral("Decimale");
    case TipoData: return QStringLiteral("Data");
    case TipoOra: return QStringLiteral("Ora");
    case TipoDataOra: return QStringLiteral("DataOra");
    case TipoIntero: return QStringLiteral("Intero");
    case TipoTesto: break;
    }
    return QString();
}

QString percorsoScript(const QString &fileDati)
{
    // lastIndexOf gives -1 when there is no separator or point. A point inside a folder name is
    // not an extension: "C:\dati.v1\prezzi" gives "C:\dati.v1\prezzi.txt", and "prezzi.csv" gives
    // "prezzi.txt".
    const qsizetype separatore = std::max(fileDati.lastIndexOf(u'\\'), fileDati.lastIndexOf(u'/'));
    const qsizetype punto = fileDati.lastIndexOf(u'.');
    const QString base = punto > separatore ? fileDati.left(punto) : fileDati;
    return base + QStringLiteral(".txt");
}

QStringList leggiRigheScript(const QString &percorso)
{
    if (!QFileInfo(percorso).isFile())
        throw ScriptFileError(QStringLiteral("File di script \"%1\" non trovato").arg(percorso));
    QString errore;
    std::optional<QStringList> righe = platform::readTextLines(percorso, &errore);
    // A file that exists but cannot be read gets the same "non trovato" text as a missing one.
    if (!righe)
        throw ScriptFileError(QStringLiteral("File di script \"%1\" non trovato").arg(percorso));
    // The header is compared exactly, case included, as readTextLines returns it.
    if (righe->isEmpty() || righe->first() != QLatin1String("[SCRIPT]"))
        throw ScriptFileError(QStringLiteral("File di script \"%1\" non valido:\n"
                                             "La prima riga deve essere il comando \"[SCRIPT]\"")
                                  .arg(percorso));
    // Only the directive lines are returned, which is what analizzaScript expects.
    righe->removeFirst();
    return *righe;
}

QStringList dividiElencoNomi(const QString &valore)
{
    // ';' is turned into ',' first; then the usual comma-text rules apply:
    // blanks and the C0 controls separate, '"' encloses. A NUL is an ordinary
    // character of the name here (the old reader stopped at it, and then
    // looped on it): the name that holds it cannot exist, so the checks say
    // so instead of the script passing with a shortened list.
    const QString testo = QString(valore).replace(u';', u',');
    QStringList nomi;
    const qsizetype n = testo.size();
    // The i < n test in both lambdas lets the loops below call them at the end of the text.
    auto spazio = [&](qsizetype i) { return i < n && testo[i].unicode() >= 1 && testo[i].unicode() <= ' '; };
    auto separa = [&](qsizetype i) { return spazio(i) || (i < n && testo[i] == u','); };
    qsizetype i = 0;
    while (spazio(i))
        ++i;
    while (i < n) {
        const qsizetype partenza = i;
        QString nome;
        // Inside quotes a doubled quote is one literal quote, and an unclosed quote takes the rest
        // of the text. Text right after the closing quote starts a new name: "a"b gives ["a",
        // "b"].
        if (testo[i] == u'"') {
            ++i;
            while (i < n) {
                if (testo[i] == u'"') {
                    if (i + 1 < n && testo[i + 1] == u'"') {
                        nome += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                nome += testo[i++];
            }
        } else {
            const qsizetype inizio = i;
            while (i < n && !separa(i))
                ++i;
            nome = testo.mid(inizio, i - inizio);
        }
        nomi << nome;
        while (spazio(i))
            ++i;
        // A comma that is the very last character adds an empty name: "A,B," gives ["A","B",""].
        // "A, " gives only ["A"] because the comma is not last. Two commas in a row give an empty
        // name between them: "A,,B" gives ["A","","B"].
        if (i < n && testo[i] == u',') {
            if (i + 1 == n)
                nomi << QString();
            do {
                ++i;
            } while (spazio(i));
        }
        // Every turn takes at least one character: a name, a separator or
        // both. Should a future rule forget that, the list still ends.
        if (i == partenza)
            ++i;
    }
    return nomi;
}

namespace {

// The Unicode control characters: C0, DEL and C1.
bool controllo(QChar c)
{
    const char16_t u = c.unicode();
    // C0 is below 0x20, DEL is 0x7F and C1 is 0x80 to 0x9F.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

} // namespace

bool haCaratteriControllo(QStringView testo)
{
    for (const QChar c : testo) {
        if (controllo(c))
            return true;
    }
    return false;
}

QString testoVisibile(const QString &testo)
{
    // The common case returns the text as it is, without building a copy.
    if (!haCaratteriControllo(testo))
        return testo;
    QString r;
    r.reserve(testo.size() + 8);
    for (const QChar c : testo) {
        // Every escaped code is at most 0x9F, so two hex digits always suffice: a CR shows as
        // "\x0D" and a NUL as "\x00".
        if (controllo(c))
            r += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            r += c;
    }
    return r;
}

namespace {

// The order must match kParole index for index, because analizzaScript casts the found index to
// Parola.
enum Parola {
    TabellaDestinazione,
    EliminaRecord,
    ValoreRiferimento,
    CampoRiferimento,
    ControlloDuplicati,
    EsclusioniAggiorna,
    Aggiungi,
    Aggiorna,
    AumentoPercentuale,
    AssegnaValore,
    CampoAutoIncrementato,
    AggiornaPers,
    CodiceFornitore,
    TagCR,
};

// Tested in this order: some keywords contain others.
const char *const kParole[] = {
    "TABELLADESTINAZIONE=",
    "ELIMINARECORDCAMPORIFERIMENTO=",
    "VALORECAMPORIFERIMENTO=",
    "CAMPORIFERIMENTO=",
    "CONTROLLODUPLICATI=",
    "ESCLUSIONIAGGIORNA=",
    "AGGIUNGI=",
    "AGGIORNA=",
    "AUMENTOPERCENTUALE=",
    "ASSEGNAVALORE=",
    "CAMPOAUTOINCREMENTATO=",
    "AGGIORNAPERS=",
    "CODICEFORNITORE=",
    "IMPORTMEMOESTESICONTAGCR=",
};

// field;rest -> field is what stands before the first ';' (empty without
// one), rest is the value without the first "field;".
void dividiCoppia(const QString &valore, QString &campo, QString &resto)
{
    // "PREZZO;10" gives campo "PREZZO" and resto "10". Without a ';' campo is empty, the prefix
    // ";" is not found and resto stays the whole value.
    const qsizetype pv = valore.indexOf(u';');
    campo = pv < 0 ? QString() : valore.left(pv);
    resto = valore;
    const QString prefisso = campo + u';';
    const qsizetype at = resto.indexOf(prefisso);
    if (at >= 0)
        resto.remove(at, prefisso.size());
}

double percentualeDaTesto(QString testo)
{
    // Only the first point becomes a comma, so "5.5" reads as 5.5, while "1.000.5" still holds a
    // point, is refused and gives 0. Any text that does not read also gives 0.
    const qsizetype punto = testo.indexOf(u'.');
    if (punto >= 0)
        testo[punto] = u',';
    return decimaleDaTesto(testo).value_or(0.0);
}

// One directive line, its key word taken out (`grezzo` keeps what followed
// it, the trailing ';' included).
void applicaDirettiva(TParametriScript &p, Parola parola, const QString &grezzo)
{
    // Only one trailing ';' is removed: "X;;" leaves "X;".
    QString valore = grezzo;
    if (valore.endsWith(u';'))
        valore.chop(1);

    QString campo, resto;
    switch (parola) {
    case TabellaDestinazione: p.tabellaDestinazione = valore; break;
    case EliminaRecord:
        // Only an exact "SI" sets the flag, and nothing clears it, so a later "NO" line leaves an
        // earlier "SI" in force. AGGIUNGI and AGGIORNA are the reverse: once "NO" has cleared
        // them, a later "SI" does not restore them.
        if (valore == QLatin1String("SI"))
            p.eliminaRecordCampoRiferimento = true;
        break;
    case ValoreRiferimento: p.valoreCampoRiferimento = valore; break;
    case CampoRiferimento: p.campoRiferimento = valore; break;
    case ControlloDuplicati:
        if (valore == QLatin1String("SI"))
            p.controlloDuplicati = true;
        break;
    case EsclusioniAggiorna:
        // A name given twice means it once.
        p.esclusioniAggiorna = dividiElencoNomi(valore);
        p.esclusioniAggiorna.removeDuplicates();
        break;
    case Aggiungi:
        if (valore == QLatin1String("NO"))
            p.aggiungi = false;
        break;
    case Aggiorna:
        if (valore == QLatin1String("NO"))
            p.aggiorna = false;
        break;
    case AumentoPercentuale:
        dividiCoppia(valore, campo, resto);
        // Each line adds one entry, so the same field can appear more than once.
        p.aumentiPercentuali.append({campo, percentualeDaTesto(resto)});
        break;
    case AssegnaValore:
        dividiCoppia(valore, campo, resto);
        // One quote is stripped from each end on its own: "'abc" gives "abc", and "''" gives an
        // empty constant.
        if (resto.endsWith(u'\''))
            resto.chop(1);
        if (resto.startsWith(u'\''))
            resto.remove(0, 1);
        p.assegnaValori.append({campo, resto});
        break;
    case CampoAutoIncrementato:
        // "ID;" names the field and forgets the generator: split before
        // the trailing ';' goes, so the check can say the generator is
        // missing instead of silently importing the file's values into ID.
        dividiCoppia(grezzo, campo, resto);
        if (resto.endsWith(u';'))
            resto.chop(1);
        // "ID" with no ';' clears any earlier setting. "ID;GEN;" gives {ID, GEN}, and "ID;" gives
        // {ID, ""}.
        if (campo.isEmpty())
            p.campoAutoIncrementato = TCampoAutoIncrementato();
        else
            p.campoAutoIncrementato = {campo, resto};
        break;
    case AggiornaPers:
        p.aggiornaPersonalizzato = dividiElencoNomi(valore);
        p.aggiornaPersonalizzato.removeDuplicates();
        break;
    case CodiceFornitore:
        // This shares its fields with CAMPORIFERIMENTO= and VALORECAMPORIFERIMENTO=, so whichever
        // of these lines comes last wins.
        p.campoRiferimento = QStringLiteral("CODICEFORNITORE");
        p.valoreCampoRiferimento = valore;
        break;
    case TagCR: p.tagCR = valore; break;
    }
}

} // namespace

TParametriScript analizzaScript(const QStringList &righe)
{
    TParametriScript p;
    for (const QString &riga : righe) {
        int parola = -1;
        qsizetype at = -1;
        // Matching is case-sensitive and may hit anywhere in the line, and the first keyword in
        // table order wins. Only the keyword is removed, so text before it stays in the value:
        // "XAGGIUNGI=NO;" gives "XNO", which changes nothing. Lines with no keyword are ignored.
        for (int k = 0; k < int(std::size(kParole)); ++k) {
            at = riga.indexOf(QLatin1String(kParole[k]));
            if (at >= 0) {
                parola = k;
                break;
            }
        }
        if (parola >= 0)
            applicaDirettiva(p, Parola(parola), QString(riga).remove(at, qsizetype(qstrlen(kParole[parola]))));
    }
    return p;
}

QStringList riepilogoScript(const TParametriScript &p)
{
    auto siNo = [](bool b) { return b ? QStringLiteral("SI") : QStringLiteral("NO"); };
    QStringList r;
    // An empty table name is shown as MANCANTE instead of a blank.
    r << QStringLiteral("Tabella di destinazione = %1")
             .arg(p.tabellaDestinazione.isEmpty() ? QStringLiteral("MANCANTE") : testoVisibile(p.tabellaDestinazione));
    if (p.eliminaRecordCampoRiferimento) {
        r << QStringLiteral("Elimina dati campo di riferimento = SI")
          << QStringLiteral("Campo di riferimento = %1").arg(testoVisibile(p.campoRiferimento))
          << QStringLiteral("Valore di riferimento = %1").arg(testoVisibile(p.valoreCampoRiferimento));
    } else {
        r << QStringLiteral("Elimina dati campo di riferimento = NO");
    }
    r << QStringLiteral("Controllo duplicati = %1").arg(siNo(p.controlloDuplicati))
      << QStringLiteral("Aggiungi record = %1").arg(siNo(p.aggiungi))
      << QStringLiteral("Aggiorna record = %1").arg(siNo(p.aggiorna));
    // The generator is shown only when a field is named, even when the generator itself is empty.
    if (!p.campoAutoIncrementato.campo.isEmpty())
        r << QStringLiteral("Campo autoincrementato = %1 (generatore: %2)")
                 .arg(testoVisibile(p.campoAutoIncrementato.campo), testoVisibile(p.campoAutoIncrementato.generatore));
    if (!p.aumentiPercentuali.isEmpty()) {
        r << QString() << QStringLiteral("- AUMENTI PERCENTUALI:");
        for (const TAumentoPercentuale &a : p.aumentiPercentuali)
            r << QStringLiteral("%1 = %2").arg(testoVisibile(a.campo),
                                               platform::formatFloat(QStringLiteral("#0.00"), a.percentuale));
    }
    if (!p.assegnaValori.isEmpty()) {
        r << QString() << QStringLiteral("- ASSEGNAZIONI COSTANTI:");
        for (const TAssegnaValore &a : p.assegnaValori)
            r << QStringLiteral("%1 = %2").arg(testoVisibile(a.campo), testoVisibile(a.costante));
    }
    // A list no table could hold (300.000 names) is not shown whole before
    // the one line that refuses it: its first names and how many more.
    const auto elenco = [&r](const QStringList &nomi) {
        // With 150 names, the first 100 are listed, followed by ". ... e altri 50".
        constexpr qsizetype kMostrati = 100;
        for (qsizetype i = 0; i < nomi.size() && i < kMostrati; ++i)
            r << QStringLiteral(". ") + testoVisibile(nomi[i]);
        if (nomi.size() > kMostrati)
            r << QStringLiteral(". ... e altri ")
                     + platform::formatFloat(QStringLiteral("###,##0"), double(nomi.size() - kMostrati));
    };
    if (!p.aggiornaPersonalizzato.isEmpty()) {
        r << QString() << QStringLiteral("- CAMPI PERS. PER IL CONTROLLO AGGIORNAMENTO:");
        elenco(p.aggiornaPersonalizzato);
    }
    if (!p.esclusioniAggiorna.isEmpty()) {
        r << QString() << QStringLiteral("- CAMPI ESCLUSI DALL'AGGIORNAMENTO:");
        elenco(p.esclusioniAggiorna);
    }
    // The tag is shown in quotes only when it is set.
    if (!p.tagCR.isEmpty())
        r << QStringLiteral("Import memo estesi con tag CR = \"%1\"").arg(testoVisibile(p.tagCR));
    return r;
}

} // namespace vardof::importcsv
