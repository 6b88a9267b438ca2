/*
 * The import wizard's side of the scripts: it checks a composition the user built, writes it as
 * the lines of a script, checks each entry before it joins one of the composition's lists, and
 * fills the wizard's pick lists from the work database's catalogue. verificaComposizione returns
 * the first complaint with the field to focus. The entry checks return the complaint text, empty
 * when the entry is accepted. Table names typed or read back from a script are resolved through
 * the script loader's tabellaCatalogo, so the lists and the loader look up a name the same way.
 */
#include "import/WizardScript.h"

#include "import/ImportValues.h"
#include "import/ScriptLoader.h"

#include "db/Catalog.h"

#include "core/CellFormat.h"
#include "platform/Formats.h"

#include <algorithm>
#include <cmath>

namespace vardof::importcsv {

// Checks run in a fixed order and the first failure is returned, so the user meets one complaint
// at a time; chiaviIndici are the fields of the table's unique indexes, used as keys only when the
// custom update list is empty.
VerificaWizard verificaComposizione(const ComposizioneWizard &c, const QStringList &chiaviIndici)
{
    if (c.tabella.isEmpty())
        return {QStringLiteral("E' necessario indicare la tabella"), FuocoWizard::Tabella};
    if (c.elimina) {
        if (c.campoRiferimento.isEmpty())
            return {QStringLiteral("E' necessario indicare il campo di riferimento per le eliminazioni"),
                    FuocoWizard::CampoRiferimento};
        if (c.valoreRiferimento.isEmpty())
            return {QStringLiteral(
                        "E' necessario indicare il valore da ricercare nel campo di riferimento per le eliminazioni"),
                    FuocoWizard::ValoreRiferimento};
    }
    if (!c.aggiorna && !c.aggiungi)
        return {QStringLiteral("L'acquisizione del file non può avvenire se sono escluse sia le operazioni di aggiunta "
                               "che di aggiornamento")};

    // A filled custom list replaces the index keys entirely: with index key CODICE and custom list
    // [DESCR], the keys checked below are [DESCR] alone.
    const QStringList chiavi = c.aggiornaPersonalizzato.isEmpty() ? chiaviIndici : c.aggiornaPersonalizzato;
    // Only updating and the duplicate check need keys; a composition that only adds may have none.
    const bool servonoChiavi = c.aggiorna || c.controlloDuplicati;
    if (servonoChiavi && chiavi.isEmpty())
        return {QStringLiteral("La Tabella di destinazione non ha campi chiave e l'elenco dei campi da controllare per "
                               "l'aggiornamento non è compilato: non sarà pertanto possibile effettuare operazione di "
                               "aggiornamento e nemmeno il controllo dei duplicati")};
    if (servonoChiavi && !c.campoGenerato.isEmpty() && chiavi.contains(c.campoGenerato))
        return {QStringLiteral(
            "Non è possibile effettuare l'aggiornamento e/o il controllo dei duplicati se il campo autoincrementato fa "
            "parte dei campi chiave o dell'elenco dei campi da controllare per l'aggiornamento")};

    auto inAumenti = [&](const QString &campo) {
        return std::any_of(c.aumenti.begin(), c.aumenti.end(),
                           [&](const TAumentoPercentuale &a) { return a.campo == campo; });
    };
    auto inValori = [&](const QString &campo) {
        return std::any_of(c.valori.begin(), c.valori.end(), [&](const TAssegnaValore &a) { return a.campo == campo; });
    };
    // Each key is checked against the percentage increases before the constant assignments, so a
    // key found in both gets the increases complaint.
    for (const QString &k : chiavi) {
        if (inAumenti(k))
            return {QStringLiteral("Il campo univoco \"%1\" non può comparire nella sezione degli aumenti percentuali")
                        .arg(k)};
        if (inValori(k))
            return {
                QStringLiteral("Il campo univoco \"%1\" non può comparire nella sezione delle assegnazioni costanti")
                    .arg(k)};
    }
    if (!c.campoGenerato.isEmpty()) {
        if (inAumenti(c.campoGenerato))
            return {QStringLiteral(
                        "Il campo autoincrementato \"%1\" non può comparire nella sezione degli aumenti percentuali")
                        .arg(c.campoGenerato)};
        if (inValori(c.campoGenerato))
            return {QStringLiteral(
                        "Il campo autoincrementato \"%1\" non può comparire nella sezione delle assegnazioni costanti")
                        .arg(c.campoGenerato)};
        // Without a generator no line could carry the generated field, and
        // the reloaded script would import the file's values into it.
        if (c.generatore.isEmpty())
            return {QStringLiteral("E' necessario indicare il nome del generatore per il campo auto-incrementato"),
                    FuocoWizard::Generatore};
    }
    if (c.tagAttivo && c.tag.isEmpty())
        return {QStringLiteral("L'import memo estesi con tag CR necessita l'indicazione del tag da riconoscere"),
                FuocoWizard::Tag};
    // Reaching here means every check passed.
    return {};
}

QString testoPercentuale(double percentuale)
{
    return core::numberText(percentuale);
}

namespace {

// A list names its fields separated by blanks and commas: a catalogue name
// holding either (or a double quote) is written between double quotes, as
// the reader takes it back whole.
QString elencoNomi(const QStringList &nomi)
{
    QStringList scritti;
    for (const QString &n : nomi) {
        // A name is left bare only when non-empty and free of control characters, blanks, commas
        // and double quotes: A B becomes "A B", X"Y becomes "X""Y", and an empty name becomes "".
        const bool semplice = !n.isEmpty() && std::none_of(n.begin(), n.end(), [](QChar ch) {
            return ch.unicode() <= u' ' || ch == u',' || ch == u'"';
        });
        scritti << (semplice ? n : QStringLiteral("\"") + QString(n).replace(u'"', QLatin1String("\"\"")) + u'"');
    }
    // The written names are joined by semicolons.
    return scritti.join(u';');
}

} // namespace

QStringList righeScript(const ComposizioneWizard &c)
{
    // AGGIUNGI and AGGIORNA are always written, as SI or NO; every other key is written only when
    // its option is set or its list is non-empty.
    auto siNo = [](bool b) { return b ? QStringLiteral("SI") : QStringLiteral("NO"); };
    QStringList r{QStringLiteral("[SCRIPT]"), QStringLiteral("TABELLADESTINAZIONE=") + c.tabella};
    if (c.elimina) {
        r << QStringLiteral("ELIMINARECORDCAMPORIFERIMENTO=SI")
          << QStringLiteral("CAMPORIFERIMENTO=") + c.campoRiferimento
          << QStringLiteral("VALORECAMPORIFERIMENTO=") + c.valoreRiferimento;
    }
    if (c.controlloDuplicati)
        r << QStringLiteral("CONTROLLODUPLICATI=SI");
    r << QStringLiteral("AGGIUNGI=") + siNo(c.aggiungi) << QStringLiteral("AGGIORNA=") + siNo(c.aggiorna);
    // The generated field is written only together with its generator; verificaComposizione
    // refuses a generated field without a generator, so an accepted composition never loses it
    // here.
    if (!c.generatore.isEmpty())
        r << QStringLiteral("CAMPOAUTOINCREMENTATO=%1;%2").arg(c.campoGenerato, c.generatore);
    // Increases and assignments are written one line each, in list order.
    for (const TAumentoPercentuale &a : c.aumenti)
        r << QStringLiteral("AUMENTOPERCENTUALE=%1;%2").arg(a.campo, testoPercentuale(a.percentuale));
    for (const TAssegnaValore &a : c.valori)
        r << QStringLiteral("ASSEGNAVALORE=%1;%2").arg(a.campo, a.costante);
    if (!c.aggiornaPersonalizzato.isEmpty())
        r << QStringLiteral("AGGIORNAPERS=") + elencoNomi(c.aggiornaPersonalizzato);
    if (!c.esclusioni.isEmpty())
        r << QStringLiteral("ESCLUSIONIAGGIORNA=") + elencoNomi(c.esclusioni);
    if (c.tagAttivo)
        r << QStringLiteral("IMPORTMEMOESTESICONTAGCR=") + c.tag;
    return r;
}

// percentuale is written only when the entry is accepted; an empty string means it was.
QString verificaAumento(const QList<TAumentoPercentuale> &elenco, const QString &campo, const QString &testo,
                        double &percentuale)
{
    if (campo.isEmpty())
        return QStringLiteral("Indicare un campo");
    for (const TAumentoPercentuale &a : elenco) {
        // Field names are compared exactly, case included.
        if (a.campo == campo)
            return QStringLiteral("Il campo indicato è già nell'elenco degli aumenti percentuali");
    }
    if (testo.isEmpty())
        return QStringLiteral("Indicare una percentuale");
    const std::optional<double> v = decimaleDaTesto(testo);
    // Text that does not parse, or parses to a magnitude below 0.01, is refused: "-0.004" is
    // refused, while "0.01" passes.
    if (!v || std::fabs(*v) < 0.01)
        return QStringLiteral("Indicare una percentuale numerica valida e non nulla");
    // Rounded to two decimals: "7.126" gives 712.6, then 713, then 7.13.
    percentuale = std::round(*v * 100.0) / 100.0;
    return QString();
}

QString verificaValore(const QList<TAssegnaValore> &elenco, const QString &campo, const QString &valore)
{
    if (campo.isEmpty())
        return QStringLiteral("Indicare un campo");
    for (const TAssegnaValore &a : elenco) {
        if (a.campo == campo)
            return QStringLiteral("Il campo indicato è già nell'elenco delle assegnazioni valori");
    }
    if (valore.isEmpty())
        return QStringLiteral("Indicare un valore");
    return QString();
}

QString verificaCampoPersonalizzato(const QStringList &elenco, const QString &campo)
{
    if (campo.isEmpty())
        return QStringLiteral("Indicare un campo");
    // QStringList::contains compares case-sensitively here, so COD and cod both fit in the list.
    if (elenco.contains(campo))
        return QStringLiteral("Il campo indicato è già nell'elenco dell'aggiornamento personalizzato");
    return QString();
}

QString verificaEsclusione(const QStringList &elenco, const QString &campo)
{
    if (campo.isEmpty())
        return QStringLiteral("Indicare un campo");
    if (elenco.contains(campo))
        return QStringLiteral("Il campo indicato è già nell'elenco delle esclusioni aggiornamenti");
    return QString();
}

namespace {

// The catalogue's own relations and generators are those with a "$" in
// their names (RDB$, MON$, SEC$): the lists leave them out.
QStringList senzaDollaro(const QStringList &nomi)
{
    QStringList out;
    for (const QString &n : nomi)
        if (!n.contains(u'$'))
            out << n;
    return out;
}

// A table chosen in the list is its catalogue name; one typed or read back
// from a script is looked up as the script loader does.
QString tabellaDi(db::Transaction &tra, const QString &tabella)
{
    // A name the catalogue does not know is queried as typed.
    const QString nome = tabellaCatalogo(tra, tabella);
    return nome.isEmpty() ? tabella : nome;
}

} // namespace

QStringList tabelleWizard(db::Transaction &tra)
{
    return senzaDollaro(db::catalog::relations(tra));
}

QStringList generatoriWizard(db::Transaction &tra)
{
    return senzaDollaro(db::catalog::generators(tra));
}

QStringList campiTabellaWizard(db::Transaction &tra, const QString &tabella)
{
    QStringList campi;
    // Columns are listed in the order the catalogue gives, leaving out any whose name holds a "$".
    for (const db::TableColumn &c : db::catalog::relationColumns(tra, tabellaDi(tra, tabella)))
        if (!c.name.contains(u'$'))
            campi << c.name;
    return campi;
}

QStringList chiaviIndiciWizard(db::Transaction &tra, const QString &tabella)
{
    QStringList chiavi;
    // The fields of the unique indexes are appended index after index, so a field in two indexes
    // appears twice; unlike campiChiaveCatalogo, they are neither sorted nor merged.
    for (const QStringList &indice : db::catalog::relationUniqueIndexes(tra, tabellaDi(tra, tabella)))
        chiavi << indice;
    return chiavi;
}

} // namespace vardof::importcsv
