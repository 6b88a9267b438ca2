/*
 * Builds the print-options dialog of a data grid and drives its two actions from it. The preview
 * button and the context-menu action both copy the chosen options into the shared TQmtGridStampa
 * and have it write its layout file. The preview then reads that file back into a ModelloReport
 * and prints the grid's SQL rows through it. The designer action opens the file in
 * FinestraDisegno, offering that same preview. Once the layout has been written, it is removed
 * after each action, including when a db::Error was caught. m_stampa is a reference, so the dialog
 * must not outlive the print object it was given.
 */
#include "output/report/ui/TStQmtGridForm.h"

#include "db/Error.h"
#include "grid/ui/TQmtGrid.h"
#include "output/report/ui/FinestraAnteprima.h"
#include "output/report/ui/FinestraDisegno.h"
#include "platform/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vardof::output::report {

TStQmtGridForm::TStQmtGridForm(QWidget *owner, TQmtGridStampa &stampa) : QDialog(owner), m_stampa(stampa)
{
    setObjectName(QStringLiteral("TStQmtGridForm"));
    // Named after the window whose grid is printed: the grid's table may be
    // one of the library's own (STOQUER), a name that says nothing to a user.
    const QWidget *finestra = owner ? owner->window() : nullptr;
    // For example, an owner window titled "Clienti" gives "Stampa - Clienti". With no owner, or an
    // untitled window, and NomeTitolo "STOQUER", the caption is "Stampa STOQUER". The same caption
    // is later the preview window's title.
    m_didascalia = finestra && !finestra->windowTitle().isEmpty()
                       ? QStringLiteral("Stampa - ") + finestra->windowTitle()
                       : QStringLiteral("Stampa ") + stampa.NomeTitolo;
    setWindowTitle(m_didascalia);
    auto *v = new QVBoxLayout(this);
    v->addWidget(creaIntestazione());
    v->addWidget(creaOpzioni());
    v->addLayout(creaBottoni());

    // With ActionsContextMenu, a right click anywhere on the dialog shows this action; it is the
    // only way to reach the designer from here.
    AzioneEditaReport = new QAction(QStringLiteral("Apri editazione report (assistenza tecnica)"), this);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(AzioneEditaReport);

    connect(ButtonAnteprima, &QPushButton::clicked, this, &TStQmtGridForm::ButtonAnteprimaClick);
    // Chiudi accepts rather than rejects, but stampaGriglia ignores exec's result, so both ways of
    // closing behave alike.
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(AzioneEditaReport, &QAction::triggered, this, &TStQmtGridForm::EditaReportClick);
    // Fixed to the hint of the font current at construction; stampaGriglia recomputes it after
    // setting the grid's font.
    setFixedSize(sizeHint());
}

// The two header lines and their alignment.
QWidget *TStQmtGridForm::creaIntestazione()
{
    GroupIntestazione = new QGroupBox(QStringLiteral("Intestazione"), this);
    GroupIntestazione->setObjectName(QStringLiteral("GroupIntestazione"));
    auto *fi = new QFormLayout(GroupIntestazione);
    EditIntestazione1 = new QLineEdit(GroupIntestazione);
    EditIntestazione1->setObjectName(QStringLiteral("EditIntestazione1"));
    EditIntestazione2 = new QLineEdit(GroupIntestazione);
    EditIntestazione2->setObjectName(QStringLiteral("EditIntestazione2"));
    fi->addRow(QStringLiteral("Riga 1:"), EditIntestazione1);
    fi->addRow(QStringLiteral("Riga 2:"), EditIntestazione2);
    auto *allinea = new QGroupBox(QStringLiteral("Allineamento"), GroupIntestazione);
    allinea->setObjectName(QStringLiteral("RadioAllineaIntestazione"));
    auto *ha = new QHBoxLayout(allinea);
    RadioAllineaSinistra = new QRadioButton(QStringLiteral("A sinistra"), allinea);
    RadioAllineaCentro = new QRadioButton(QStringLiteral("Centrale"), allinea);
    ha->addWidget(RadioAllineaSinistra);
    ha->addWidget(RadioAllineaCentro);
    // Left is the default; copiaOpzioni stores centre as 1 and anything else as 0.
    RadioAllineaSinistra->setChecked(true);
    fi->addRow(allinea);
    return GroupIntestazione;
}

// Orientation, page numbers, cut texts, the last column and the data font.
QWidget *TStQmtGridForm::creaOpzioni()
{
    GroupOpzioni = new QGroupBox(QStringLiteral("Opzioni stampa"), this);
    GroupOpzioni->setObjectName(QStringLiteral("GroupOpzioni"));
    auto *vo = new QVBoxLayout(GroupOpzioni);
    auto *orient = new QGroupBox(QStringLiteral("Orientamento pagina"), GroupOpzioni);
    orient->setObjectName(QStringLiteral("RadioOrientamentoPagina"));
    auto *ho = new QHBoxLayout(orient);
    RadioVerticale = new QRadioButton(QStringLiteral("Verticale"), orient);
    RadioOrizzontale = new QRadioButton(QStringLiteral("Orizzontale"), orient);
    ho->addWidget(RadioVerticale);
    ho->addWidget(RadioOrizzontale);
    RadioVerticale->setChecked(true);
    vo->addWidget(orient);
    CheckNumeraPagine = new QCheckBox(QStringLiteral("Esponi numerazione pagine"), GroupOpzioni);
    CheckNumeraPagine->setObjectName(QStringLiteral("CheckNumeraPagine"));
    CheckTroncaTesti = new QCheckBox(QStringLiteral("Tronca testi che eccedono i bordi in griglia"), GroupOpzioni);
    CheckTroncaTesti->setObjectName(QStringLiteral("CheckTroncaTesti"));
    CheckForzaUltimaColonna = new QCheckBox(QStringLiteral("Forza esposizione ultima colonna"), GroupOpzioni);
    CheckForzaUltimaColonna->setObjectName(QStringLiteral("CheckForzaUltimaColonna"));
    // Checked by default, unlike the other two options.
    CheckForzaUltimaColonna->setChecked(true);
    vo->addWidget(CheckNumeraPagine);
    vo->addWidget(CheckTroncaTesti);
    vo->addWidget(CheckForzaUltimaColonna);
    vo->addWidget(new QLabel(
        QStringLiteral("(verrà utilizzato tutto lo spazio disponibile in stampa, troncando l'ultima colonna)"),
        GroupOpzioni));
    vo->addWidget(creaDimensioneFont(GroupOpzioni));
    return GroupOpzioni;
}

QWidget *TStQmtGridForm::creaDimensioneFont(QWidget *padre)
{
    auto *dim = new QGroupBox(QStringLiteral("Dimensione font dati"), padre);
    dim->setObjectName(QStringLiteral("RadioDimensioneFont"));
    auto *hd = new QVBoxLayout(dim);
    RadioFont6 = new QRadioButton(QStringLiteral("Mini (Arial 6)"), dim);
    RadioFont8 = new QRadioButton(QStringLiteral("Piccola (Arial 8)"), dim);
    RadioFont10 = new QRadioButton(QStringLiteral("Media (Arial 10)"), dim);
    RadioFont12 = new QRadioButton(QStringLiteral("Grande (Arial 12)"), dim);
    for (QRadioButton *r : {RadioFont6, RadioFont8, RadioFont10, RadioFont12})
        hd->addWidget(r);
    // Arial 10 is the default, and also the fallback in copiaOpzioni when no other size is
    // checked.
    RadioFont10->setChecked(true);
    return dim;
}

QLayout *TStQmtGridForm::creaBottoni()
{
    auto *bottoni = new QHBoxLayout;
    ButtonAnteprima = new QPushButton(QStringLiteral("Anteprima"), this);
    ButtonAnteprima->setObjectName(QStringLiteral("ButtonAnteprima"));
    ButtonAnteprima->setDefault(true);
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    ButtonChiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    bottoni->addStretch();
    bottoni->addWidget(ButtonAnteprima);
    bottoni->addWidget(ButtonChiudi);
    return bottoni;
}

// Must run before ScriviLayout, which builds the layout from m_stampa.opzioni. The font size is
// tested in the order 6, 8, 12, else 10; for example, RadioFont12 checked gives 12.
void TStQmtGridForm::copiaOpzioni()
{
    OpzioniLayoutGriglia &o = m_stampa.opzioni;
    o.intestazione1 = EditIntestazione1->text();
    o.intestazione2 = EditIntestazione2->text();
    o.allineamentoIntestazione = RadioAllineaCentro->isChecked() ? 1 : 0;
    o.orizzontale = RadioOrizzontale->isChecked();
    o.numeraPagine = CheckNumeraPagine->isChecked();
    o.troncaTesti = CheckTroncaTesti->isChecked();
    o.forzaUltimaColonna = CheckForzaUltimaColonna->isChecked();
    o.dimensioneFont = RadioFont6->isChecked() ? 6 : RadioFont8->isChecked() ? 8 : RadioFont12->isChecked() ? 12 : 10;
}

// The grid's rows printed through `m` in the preview, over `sopra`; a
// layout that does not suit them is told instead.
void TStQmtGridForm::mostraAnteprima(QWidget *sopra, const ModelloReport &m)
{
    // The callback captures sorgente and m by reference. Both are locals of this call, as is the
    // window, so they outlive every print it runs, including the counting done while the window is
    // built.
    SorgenteSql sorgente(*m_stampa.DatabaseImpostazioni, m_stampa.TestoSQL);
    FinestraAnteprima finestra(
        sopra, m_didascalia, m,
        [&](Misuratore &misura, const Impaginatore::Consegna &consegna, int totali, QString *e, int *n) {
            // Only the total page count is filled in, from the engine's count; title and notes
            // stay at their defaults.
            DatiStampa d;
            d.pagineTotali = totali;
            return StampaRighe(m, sorgente, d, misura, consegna, e, n);
        });
    // The window reports its error once construction is done, so an error means exec is never
    // reached.
    if (!finestra.errore().isEmpty()) {
        // Stopped by the user while counting: nothing to tell.
        if (finestra.errore() != testoStampaInterrotta())
            platform::error(QStringLiteral("Errore nell'accesso alla stampa:\r") + finestra.errore());
    } else if (esegui)
        esegui(finestra);
    else
        finestra.exec();
}

void TStQmtGridForm::ButtonAnteprimaClick()
{
    copiaOpzioni();
    // The path is taken before writing so that the messages and the removal below name the same
    // file.
    const QString file = m_stampa.percorsoLayout();
    try {
        QString errore;
        // A failed write returns here, before the removal at the end.
        if (!m_stampa.ScriviLayout(&errore)) {
            platform::error(QStringLiteral("Errore di scrittura del file ") + file + QStringLiteral(":\r") + errore);
            return;
        }
        QFile f(file);
        std::optional<ModelloReport> m;
        // A file that cannot be opened leaves m empty and is told as an access error, like one
        // that does not parse.
        if (f.open(QIODevice::ReadOnly))
            m = LeggiLayout(f.readAll(), &errore);
        f.close();
        if (!m) {
            platform::error(QStringLiteral("Errore nell'accesso alla stampa:\r") + errore);
        } else if (m_stampa.DatabaseImpostazioni) {
            mostraAnteprima(this, *m);
        }
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore nell'accesso alla stampa:"), e.message());
    }
    QFile::remove(file);
}

void TStQmtGridForm::EditaReportClick()
{
    copiaOpzioni();
    const QString file = m_stampa.percorsoLayout();
    try {
        QString errore;
        if (!m_stampa.ScriviLayout(&errore)) {
            platform::error(QStringLiteral("Errore di scrittura del file ") + file + QStringLiteral(":\r") + errore);
            return;
        }
        FinestraDisegno::Anteprima anteprima;
        // The designer offers "Anteprima" only when there is a database to read rows from.
        if (m_stampa.DatabaseImpostazioni)
            anteprima = [this](QWidget *sopra, const ModelloReport &m) { mostraAnteprima(sopra, m); };
        // ApriDisegno returns only after the designer closes, so every preview and save made in it
        // happens before the file is removed below.
        ApriDisegno(this, file, anteprima, eseguiDisegno);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore nell'accesso alla stampa:"), e.message());
    }
    // As after a preview: the layout lives only while it is being used.
    QFile::remove(file);
}

// The print object is a local that the form holds by reference, so it stays valid for the whole
// exec.
void stampaGriglia(const grid::RichiestaStampa &r, QWidget *parent)
{
    TQmtGridStampa stampa;
    stampa.CodiceProgetto = r.progetto;
    stampa.CodiceSituazione = r.situazione;
    stampa.Utente = r.utente;
    stampa.NomeTitolo = r.nomeTabella;
    stampa.TestoSQL = r.statement;
    stampa.DirBin = r.dirBin;
    stampa.DatabaseImpostazioni = r.impostazioni;
    TStQmtGridForm finestra(parent, stampa);
    finestra.setFont(r.font);
    // Sized again for the grid's font, or the longer texts are cut.
    finestra.setFixedSize(finestra.sizeHint());
    // The result is ignored: each preview or edit has already acted before the dialog closes, and
    // the options end with this call.
    finestra.exec();
}

} // namespace vardof::output::report
