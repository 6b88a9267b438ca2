#include "output/report/ui/StampaQuery.h"

#include "core/TypedInput.h"
#include "output/PagineTesto.h"
#include "output/report/StampaRisposta.h"
#include "output/report/ui/FinestraAnteprima.h"
#include "output/report/ui/FinestraDisegno.h"
#include "output/report/ui/TTitStForm.h"
#include "platform/Messages.h"
#include "platform/OutputFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace vardof::output::report {

namespace {

// Between prints while the query window is open.
class StatoStampaQuery : public QObject
{
public:
    explicit StatoStampaQuery(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral("StatoStampaQuery")); }
    bool corrente = false;
    int tipo = 0;
    QByteArray firma; // what the temporary layout was written from
};

class FeedbackStampa : public platform::RunFeedback
{
public:
    void line(const QString &) override { }
    void progress(int) override { }
    bool interruptRequested() override { return false; }
    platform::Answer ask(platform::MessageKind kind, const QString &text, platform::Buttons buttons) override
    {
        if (buttons == platform::Buttons::Ok) {
            kind == platform::Error ? platform::error(text) : platform::information(text);
            return platform::Answer::Ok;
        }
        return platform::confirm(text) ? platform::fitAnswer(buttons, platform::Answer::Yes)
                                       : platform::fitAnswer(buttons, platform::Answer::No);
    }
};

bool scriviLayout(const QString &file, const QByteArray &testo)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    platform::OutputFile f(file);
    if (!f.open() || !f.write(testo) || !f.commit()) {
        platform::error(QStringLiteral("Errore di scrittura del file ") + file + QStringLiteral(":"), f.errorString());
        return false;
    }
    return true;
}

std::optional<ModelloReport> leggiPerStampa(const QString &file)
{
    QFile f(file);
    if (!f.exists()) {
        platform::warning(QStringLiteral("Attenzione: file ") + file
                          + QStringLiteral(" non trovato, impossibile continuare"));
        return std::nullopt;
    }
    std::optional<ModelloReport> m;
    if (f.open(QIODevice::ReadOnly))
        m = LeggiLayout(f.readAll());
    if (!m)
        platform::warning(
            QStringLiteral("Attenzione: il file ") + file
            + QStringLiteral(
                " non è un report valido per questa query\r\nSugg.: controllare i campi con totali alla fine."));
    return m;
}

void mostra(QWidget *owner, ContestoStampa &c, const QString &titolo, const ModelloReport &m, const Corsa &corsa,
            const QString &file)
{
    FinestraAnteprima anteprima(owner, titolo, m, corsa);
    if (anteprima.errore() == testoStampaInterrotta())
        return;
    if (!anteprima.errore().isEmpty()) {
        platform::warning(
            QStringLiteral("Attenzione: il file ") + file
            + QStringLiteral(
                " non è un report valido per questa query\r\nSugg.: controllare i campi con totali alla fine.")
            + QStringLiteral("\r") + anteprima.errore());
        return;
    }
    if (c.esegui)
        c.esegui(anteprima);
    else
        anteprima.exec();
}

// The answer printed through the advanced layout `m` (read from `file`),
// in the preview over `owner`.
void mostraAvanzata(QWidget *owner, ContestoStampa &c, const ModelloReport &m, const OpzioniStampaRisposta &o,
                    const QString &file)
{
    SorgenteRisposta sorgente(c.risposta);
    FeedbackStampa feedback;
    mostra(
        owner, c, QStringLiteral("Anteprima di stampa"), m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int totali, QString *e, int *n) {
            DatiStampa d = o.dati;
            d.pagineTotali = totali;
            return StampaAvanzata(m, sorgente, d, misura, consegna, &feedback, e, n);
        },
        file);
}

QString layoutTemporaneo(const QString &bin)
{
    return bin + QStringLiteral("Report/QMTTemp.lst");
}

// The layout the user named, in the report folder below the bin folder.
QString layoutNominato(const QString &bin, const QString &nome)
{
    return bin + QStringLiteral("Report/") + nome + QStringLiteral(".lst");
}

// The temporary advanced layout for the answer, written unless what is
// there was written from the same answer and options (then the changes
// made to it in the designer stay). False once the failure is told.
bool layoutTemporaneoAvanzato(ContestoStampa &c, StatoStampaQuery &stato, const QString &temporaneo,
                              const OpzioniStampaRisposta &o)
{
    QString motivo;
    const QByteArray testo = layoutAvanzatoRisposta(c.risposta, o, &motivo);
    if (testo.isEmpty()) {
        platform::error(QStringLiteral("Errore nella lettura della risposta:\r") + motivo);
        return false;
    }
    if (stato.corrente && stato.tipo == 0 && stato.firma == testo && QFile::exists(temporaneo))
        return true;
    if (!scriviLayout(temporaneo, testo))
        return false;
    stato.corrente = true;
    stato.tipo = 0;
    stato.firma = testo;
    return true;
}

// The temporary standard layout of the simple kinds, in `font`. False once
// the failure is told.
bool layoutTemporaneoSemplice(StatoStampaQuery &stato, const QString &temporaneo, const FontStampa &font)
{
    if (!scriviLayout(temporaneo, CreaFileLSTStandard(font)))
        return false;
    stato.corrente = true;
    stato.tipo = 1;
    stato.firma.clear();
    return true;
}

// A named layout that does not exist yet, made from the standard one of
// the kind when the user wants it. False when there is none to edit.
bool creaLayoutNominato(ContestoStampa &c, const QString &file, int tipo, const OpzioniStampaRisposta &o)
{
    if (!platform::confirm(QStringLiteral("Report ") + file
                           + QStringLiteral(" non trovato. Crearlo dai tracciati standard?")))
        return false;
    QString motivo;
    const QByteArray testo = tipo == 0 ? layoutAvanzatoRisposta(c.risposta, o, &motivo) : CreaFileLSTStandard(o.font);
    if (testo.isEmpty()) {
        platform::error(QStringLiteral("Errore nella lettura della risposta:\r") + motivo);
        return false;
    }
    return scriviLayout(file, testo);
}

// "Edita report": our designer on the named layout, or on the temporary
// layout of the chosen kind (written first when it is not current). A
// named layout that does not exist yet is made from the standard one when
// the user wants it; an existing one is only ever written by the designer.
void editaReport(QWidget *owner, ContestoStampa &c, StatoStampaQuery &stato, const QString &bin, int tipo,
                 const QString &nome, const OpzioniStampaRisposta &o)
{
    if (tipo == 2)
        return;
    const QString temporaneo = layoutTemporaneo(bin);
    QString file = temporaneo;
    if (!nome.isEmpty()) {
        file = layoutNominato(bin, nome);
        if (!QFile::exists(file) && !creaLayoutNominato(c, file, tipo, o))
            return;
    } else if (tipo == 0) {
        if (stato.tipo != 0)
            stato.corrente = false;
        if (!layoutTemporaneoAvanzato(c, stato, temporaneo, o))
            return;
    } else {
        if (stato.tipo != 1)
            stato.corrente = false;
        if ((!stato.corrente || !QFile::exists(temporaneo)) && !layoutTemporaneoSemplice(stato, temporaneo, o.font))
            return;
    }
    FinestraDisegno::Anteprima anteprima;
    if (tipo == 0)
        anteprima = [&c, o, file](QWidget *sopra, const ModelloReport &m) { mostraAvanzata(sopra, c, m, o, file); };
    ApriDisegno(owner, file, anteprima, c.esegui);
}

// ---- one print, step by step ---------------------------------------------------

// What every step of one print of the answer works on.
struct Stampa
{
    QWidget *owner;
    ContestoStampa &c;
    StatoStampaQuery &stato;
    QString bin;        // with its trailing separator
    QString temporaneo; // the temporary layout
};

// The state between prints, a child of the query window made at its first print.
StatoStampaQuery &statoDi(QWidget *owner)
{
    auto *stato = owner->findChild<StatoStampaQuery *>(QStringLiteral("StatoStampaQuery"), Qt::FindDirectChildrenOnly);
    return stato ? *stato : *new StatoStampaQuery(owner);
}

OpzioniStampaRisposta opzioniScelte(const TTitStForm &opzioni, const ContestoStampa &c)
{
    OpzioniStampaRisposta o;
    o.dati =
        DatiStampa{opzioni.EditTitolo->text(), opzioni.EditNoteDefault->text(), opzioni.CheckNumeraPagine->isChecked()};
    o.orizzontale = opzioni.orizzontale();
    o.memoEstesi = opzioni.CheckStampaMemoEstesi->isChecked();
    o.font = opzioni.fontStampa();
    o.unRecord = c.unRecord;
    return o;
}

// The lines per page typed in the options: 0 (the setting) unless a whole
// number, read as every number typed in the library is.
int righePerPagina(const QString &testo)
{
    const core::TypedReading letto = core::readTyped(testo, core::ValueType::integer());
    if (!letto || !letto.value)
        return 0;
    return int(std::get<qint64>(*letto.value));
}

// No column leaves the page without a word: landscape is offered first,
// then printing without those that still do not fit. False when the user
// gives up (or the answer cannot be read, told).
bool colonneNellaPagina(const ContestoStampa &c, OpzioniStampaRisposta &o)
{
    QString motivo;
    const auto campi = campiStampaRisposta(c.risposta, &motivo);
    if (!campi) {
        platform::error(QStringLiteral("Errore nella lettura della risposta:\r") + motivo);
        return false;
    }
    QStringList fuori = colonneFuoriPagina(*campi, o.orizzontale);
    if (!fuori.isEmpty() && !o.orizzontale) {
        const platform::Answer a = platform::confirmYesNoCancel(
            messaggioColonneFuori(fuori) + QStringLiteral(".\rStampare la pagina in orizzontale?"));
        if (a == platform::Answer::Cancel)
            return false;
        if (a == platform::Answer::Yes) {
            o.orizzontale = true;
            fuori = colonneFuoriPagina(*campi, true);
        }
    }
    return fuori.isEmpty()
           || platform::confirm(messaggioColonneFuori(fuori) + QStringLiteral(".\rStampare senza queste colonne?"));
}

// The advanced kind: through the named layout, or the temporary one written
// for the answer (also when the named one is missing and the user accepts
// the standard layout). The temporary layout is not current afterwards.
void stampaAvanzata(Stampa &s, const QString &nome, const OpzioniStampaRisposta &o)
{
    QString file = s.temporaneo;
    if (!nome.isEmpty()) {
        file = layoutNominato(s.bin, nome);
        if (!QFile::exists(file)) {
            if (!platform::confirm(QStringLiteral("Report di tipo LST non trovato. Stampo con tracciati standard?")))
                return;
            file = s.temporaneo;
            s.stato.corrente = false;
            if (!layoutTemporaneoAvanzato(s.c, s.stato, s.temporaneo, o))
                return;
        }
    } else if (!layoutTemporaneoAvanzato(s.c, s.stato, s.temporaneo, o)) {
        return;
    }
    if (const auto m = leggiPerStampa(file))
        mostraAvanzata(s.owner, s.c, *m, o, file);
    QFile::remove(QDir(s.c.dirLavoro).filePath(QStringLiteral("Stampe/QMTTemp.lst")));
    s.stato.corrente = false;
}

// The text pages of the answer; nullptr once the failure is told. The
// pages keep their tables while the print that reads them runs.
std::unique_ptr<GeneratorePagine> paginePerStampa(const ContestoStampa &c, const OpzioniStampaRisposta &o, int righe,
                                                  platform::RunFeedback &feedback)
{
    OpzioniPagine p;
    p.titolo = o.dati.titolo;
    p.note = o.dati.note;
    p.numerazione = o.dati.numeraPagine;
    p.memoEstesi = o.memoEstesi;
    p.righePerPagina = righe;
    QString motivo;
    auto pagine = GeneraPagineRisposta(c.risposta, p, c.ditta, c.dirLavoro, feedback, &motivo);
    if (!pagine)
        platform::error(QStringLiteral("Errore nella preparazione delle pagine di stampa:\r") + motivo);
    return pagine;
}

// Each line of the pages with the number of its page, in order.
std::vector<std::pair<int, QString>> righeDellePagine(GeneratorePagine &pagine)
{
    std::vector<std::pair<int, QString>> righe;
    for (const QVariantList &r :
         pagine.tabellaRighe()->rows({QStringLiteral("NumeroPagina"), QStringLiteral("NumeroRiga")}))
        righe.push_back({r.value(0).toInt(), r.value(3).toString()});
    return righe;
}

// The quick kind offers no font: its pages are lined up in characters,
// which only a fixed-pitch font keeps in columns.
FontStampa fontVeloce(FontStampa font)
{
    font.nome = QStringLiteral("Courier New");
    font.punti = 8;
    font.grassetto = font.corsivo = font.sottolineato = font.barrato = false;
    return font;
}

// The simple kinds: the text pages first, then one report page per page,
// through the named layout (simple kind) or the standard one written anew.
void stampaSemplice(Stampa &s, int tipo, const QString &nome, const OpzioniStampaRisposta &o, int righePagina)
{
    FeedbackStampa feedback;
    const auto pagine = paginePerStampa(s.c, o, righePagina, feedback);
    if (!pagine)
        return;
    const std::vector<std::pair<int, QString>> righe = righeDellePagine(*pagine);

    QString file = s.temporaneo;
    if (tipo == 1 && !nome.isEmpty())
        file = layoutNominato(s.bin, nome);
    else if (!layoutTemporaneoSemplice(s.stato, s.temporaneo, tipo == 2 ? fontVeloce(o.font) : o.font))
        return;
    const auto m = leggiPerStampa(file);
    if (!m)
        return;
    mostra(
        s.owner, s.c, tipo == 2 ? QStringLiteral("STAMPA QUERY") : QStringLiteral("Anteprima di stampa"), *m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int, QString *e, int *n) {
            return StampaSemplice(*m, righe, misura, consegna, e, n);
        },
        file);
}

} // namespace

QString cartellaBinStampa(const QString &dirBin)
{
    QString d = dirBin.trimmed();
    while (d.endsWith(QLatin1Char('\\')) || d.endsWith(QLatin1Char('/')))
        d.chop(1);
    if (d.isEmpty() || d.compare(QLatin1String("C:\\WINDOWS"), Qt::CaseInsensitive) == 0)
        d = QDir::currentPath();
    return d + QLatin1Char('/');
}

void ButtonStampaClick(QWidget *owner, ContestoStampa &c)
{
    const QString bin = cartellaBinStampa(c.dirBin);
    Stampa s{owner, c, statoDi(owner), bin, layoutTemporaneo(bin)};

    TTitStForm opzioni(owner, c.ditta, bin, c.fileImpostazioni);
    opzioni.EditTitolo->setText(titoloStampa(c.ditta, c.tabella));
    opzioni.setFontGriglia(c.fontGriglia);
    opzioni.editaReport = [&]() {
        editaReport(&opzioni, c, s.stato, bin, opzioni.tipoStampa(), opzioni.EditNomeReport->text().trimmed(),
                    opzioniScelte(opzioni, c));
    };
    const int esito = c.esegui ? c.esegui(opzioni) : opzioni.exec();
    if (esito != QDialog::Accepted)
        return;
    const int tipo = opzioni.tipoStampa();
    if (tipo != s.stato.tipo)
        s.stato.corrente = false;

    OpzioniStampaRisposta o = opzioniScelte(opzioni, c);
    const QString nome = opzioni.EditNomeReport->text().trimmed();
    if (tipo == 0) {
        if (nome.isEmpty() && !colonneNellaPagina(c, o))
            return;
        stampaAvanzata(s, nome, o);
    } else {
        stampaSemplice(s, tipo, nome, o, righePerPagina(opzioni.EditNumeroRigheStQuery->text()));
    }
}

} // namespace vardof::output::report
