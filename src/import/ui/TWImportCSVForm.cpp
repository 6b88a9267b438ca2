/*
 * Builds the script wizard: a scrolling left pane of nine numbered sections beside a summary memo.
 * The sections cover the destination table, deletion by a reference field, add/update options, the
 * auto-increment field, four field lists and the tag option. Choosing a table refills all six
 * field combos and empties the four grids; precompila can first load a loaded script's parameters.
 * composizione reads every control into a ComposizioneWizard, which the list buttons and Ok pass
 * to the WizardScript checks. Ok writes righeScript to the path given at construction and accepts.
 * An application-wide event filter turns '.' into ',' in the percentage box and lets arrow and
 * page keys scroll the pane.
 */
#include "import/ui/TWImportCSVForm.h"

#include "import/ImportValues.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "platform/Messages.h"
#include "platform/TextFile.h"
#include "platform/widgets/Bottone.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vardof::importcsv {

namespace {

// Pixels per step in the left pane: the scroll bar's single step and the filter's Up and Down keys
// both use it, so they move the same distance.
constexpr int kPassoScorrimento = 80;

// Every wizard control is made here so it has an object name; T must be constructible from a
// parent pointer alone.
template <typename T>
T *crea(QWidget *parent, const char *nome)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// The narrow "+" and "-" beside a list, told by their tooltip.
QPushButton *bottoneLista(QWidget *parent, const QString &testo, const QString &suggerimento, const char *nome)
{
    QPushButton *b = platform::bottone(parent, nome, testo);
    b->setToolTip(suggerimento);
    // 40 pixels keeps the column of buttons narrow beside its grid.
    b->setMaximumWidth(40);
    return b;
}

// Grids are for display only. Rows come from the + buttons and precompila, never from typing. Only
// one row can be selected at a time, so eliminaCorrente has a single target.
QTableWidget *griglia(QWidget *parent, const char *nome, const QStringList &intestazioni)
{
    auto *t = crea<QTableWidget>(parent, nome);
    t->setColumnCount(int(intestazioni.size()));
    t->setHorizontalHeaderLabels(intestazioni);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->hide();
    t->setMinimumHeight(110);
    return t;
}

// Matches the first item, ignoring case. An empty name or no match leaves the current selection
// unchanged. For example, a script naming a table the catalogue lacks leaves the table combo with
// nothing chosen.
void selezionaPerNome(QComboBox *combo, const QString &nome)
{
    if (nome.isEmpty())
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).compare(nome, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// Removes the current row, or row 0 when none is current; an empty grid is left alone. Example:
// with three rows and nothing selected, the first row goes.
void eliminaCorrente(QTableWidget *t)
{
    if (t->rowCount() == 0)
        return;
    const int r = t->currentRow() >= 0 ? t->currentRow() : 0;
    t->removeRow(r);
}

} // namespace

// The panel's sections, one under the other, each under its label.
struct TWImportCSVForm::Sezioni
{
    // Parent of every widget a section creates.
    QWidget *pannello;
    // Receives the sections' widgets and rows in creation order, top to bottom.
    QVBoxLayout *layout;

    QLabel *etichetta(const QString &t)
    {
        auto *l = new QLabel(t, pannello);
        layout->addWidget(l);
        return l;
    }

    // A field picked in a combo, an optional extra control beside it, and
    // the grid of the fields picked with its buttons.
    void lista(const QString &titolo, QComboBox *&combo, const char *nomeCombo, QTableWidget *&tab, const char *nomeTab,
               const QStringList &intestazioni, const QString &titoloGriglia, QWidget *extra,
               const QList<QPushButton *> &bottoni)
    {
        // combo and tab are out-parameters that set the caller's member pointers, so those members
        // are usable only after this call returns.
        etichetta(titolo);
        auto *riga = new QHBoxLayout;
        riga->addWidget(new QLabel(QStringLiteral("Campo"), pannello));
        combo = crea<QComboBox>(pannello, nomeCombo);
        riga->addWidget(combo, 1);
        // The extra widget (the percentage or value box) sits right of the combo; the buttons go
        // down a column beside the grid, in the order given.
        if (extra)
            riga->addWidget(extra);
        layout->addLayout(riga);
        layout->addWidget(new QLabel(titoloGriglia, pannello));
        auto *corpo = new QHBoxLayout;
        tab = griglia(pannello, nomeTab, intestazioni);
        corpo->addWidget(tab, 1);
        auto *colonnaBottoni = new QVBoxLayout;
        for (QPushButton *b : bottoni)
            colonnaBottoni->addWidget(b);
        colonnaBottoni->addStretch();
        corpo->addLayout(colonnaBottoni);
        layout->addLayout(corpo);
    }
};

// The constructor reads the catalogue, so it throws db::Error when a list cannot be loaded;
// ButtonWizardClick catches it before exec.
TWImportCSVForm::TWImportCSVForm(QWidget *owner, const QString &percorsoScript, context::TTabForm *context)
    : QDialog(owner)
    , m_percorso(percorsoScript)
    , m_context(context)
{
    setObjectName(QStringLiteral("TWImportCSVForm"));
    setWindowTitle(QStringLiteral("Wizard composizione script per import file CSV"));

    ScrollBox = crea<QScrollArea>(this, "ScrollBox");
    ScrollBox->setWidgetResizable(true);
    ScrollBox->verticalScrollBar()->setSingleStep(kPassoScorrimento);
    // The panel has no parent until setWidget, which hands it to the scroll area.
    auto *pannello = new QWidget;
    Sezioni sezioni{pannello, new QVBoxLayout(pannello)};
    // The controls are made in the order the tab key goes through them.
    creaSezioniOpzioni(sezioni);
    creaSezioniElenchi(sezioni);
    sezioni.layout->addStretch();
    ScrollBox->setWidget(pannello);
    creaFondo();

    // activated fires only on a user's choice, not on setCurrentIndex. That is why precompila
    // calls the slot itself after selecting a table in code.
    connect(Configurazione_SP1_ComboTabDest, qOverload<int>(&QComboBox::activated), this,
            &TWImportCSVForm::Configurazione_SP1_ComboTabDestSelect);
    connect(ButtonOk, &QPushButton::clicked, this, &TWImportCSVForm::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    db::Transaction &tra = m_context->transaction();
    Configurazione_SP1_ComboTabDest->addItems(tabelleWizard(tra));
    // No table or generator is chosen at first, so composizione reports both as empty until the
    // user picks one.
    Configurazione_SP1_ComboTabDest->setCurrentIndex(-1);
    Configurazione_SP4_ComboGeneratore->addItems(generatoriWizard(tra));
    Configurazione_SP4_ComboGeneratore->setCurrentIndex(-1);
    // Until a table is chosen, each field combo holds only the empty entry. Index 0 stays that
    // empty entry, which the + buttons return to after adding.
    for (QComboBox *c : combiCampi())
        c->addItem(QString());
    ScrollBox->verticalScrollBar()->setValue(0);

    // The filter is installed on the whole application so key presses on any child widget reach
    // eventFilter; the destructor removes it.
    qApp->installEventFilter(this);
}

void TWImportCSVForm::creaSezioniOpzioni(Sezioni &sezioni)
{
    QWidget *pannello = sezioni.pannello;
    // 1
    sezioni.etichetta(QStringLiteral("Tabella destinazione"));
    Configurazione_SP1_ComboTabDest = crea<QComboBox>(pannello, "Configurazione_SP1_ComboTabDest");
    sezioni.layout->addWidget(Configurazione_SP1_ComboTabDest);

    // 2
    sezioni.etichetta(QStringLiteral("Elimina record campo di riferimento"));
    Configurazione_SP2_RadioSi = crea<QRadioButton>(pannello, "Configurazione_SP2_RadioSi");
    Configurazione_SP2_RadioSi->setText(QStringLiteral("Si"));
    Configurazione_SP2_RadioNo = crea<QRadioButton>(pannello, "Configurazione_SP2_RadioNo");
    Configurazione_SP2_RadioNo->setText(QStringLiteral("No"));
    // No is checked by default, matching the composition's elimina default of false.
    Configurazione_SP2_RadioNo->setChecked(true);
    auto *radio = new QHBoxLayout;
    radio->addWidget(Configurazione_SP2_RadioSi);
    radio->addWidget(Configurazione_SP2_RadioNo);
    radio->addStretch();
    sezioni.layout->addLayout(radio);
    sezioni.etichetta(QStringLiteral("Campo riferimento"));
    Configurazione_SP2_ComboCampo = crea<QComboBox>(pannello, "Configurazione_SP2_ComboCampo");
    sezioni.layout->addWidget(Configurazione_SP2_ComboCampo);
    sezioni.etichetta(QStringLiteral("Valore riferimento"));
    Configurazione_SP2_EditValore = crea<QLineEdit>(pannello, "Configurazione_SP2_EditValore");
    sezioni.layout->addWidget(Configurazione_SP2_EditValore);

    // 3
    Configurazione_SP3_CheckAggiorna = crea<QCheckBox>(pannello, "Configurazione_SP3_CheckAggiorna");
    Configurazione_SP3_CheckAggiorna->setText(QStringLiteral("Aggiorna"));
    // Aggiorna and Aggiungi both start checked, like ComposizioneWizard's aggiorna and aggiungi
    // defaults.
    Configurazione_SP3_CheckAggiorna->setChecked(true);
    Configurazione_SP3_CheckAggiungi = crea<QCheckBox>(pannello, "Configurazione_SP3_CheckAggiungi");
    Configurazione_SP3_CheckAggiungi->setText(QStringLiteral("Aggiungi"));
    Configurazione_SP3_CheckAggiungi->setChecked(true);
    Configurazione_SP3_CheckDuplicati = crea<QCheckBox>(pannello, "Configurazione_SP3_CheckDuplicati");
    Configurazione_SP3_CheckDuplicati->setText(QStringLiteral("Controllo duplicati nel file"));
    sezioni.layout->addWidget(Configurazione_SP3_CheckAggiorna);
    sezioni.layout->addWidget(Configurazione_SP3_CheckAggiungi);
    sezioni.layout->addWidget(Configurazione_SP3_CheckDuplicati);

    // 4
    sezioni.etichetta(QStringLiteral("Campo auto-incrementato"));
    Configurazione_SP4_ComboCampo = crea<QComboBox>(pannello, "Configurazione_SP4_ComboCampo");
    sezioni.layout->addWidget(Configurazione_SP4_ComboCampo);
    sezioni.etichetta(QStringLiteral("Nome generatore"));
    Configurazione_SP4_ComboGeneratore = crea<QComboBox>(pannello, "Configurazione_SP4_ComboGeneratore");
    sezioni.layout->addWidget(Configurazione_SP4_ComboGeneratore);
}

void TWImportCSVForm::creaSezioniElenchi(Sezioni &sezioni)
{
    QWidget *pannello = sezioni.pannello;
    const QString aggiungiUn = QStringLiteral("Aggiungi un campo");
    const QString eliminaUn = QStringLiteral("Elimina un campo");

    // 5
    auto *percentualeBox = new QWidget(pannello);
    auto *pl = new QHBoxLayout(percentualeBox);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new QLabel(QStringLiteral("Percentuale"), percentualeBox));
    Configurazione_SP5_EditPercentuale = crea<QLineEdit>(percentualeBox, "Configurazione_SP5_EditPercentuale");
    Configurazione_SP5_EditPercentuale->setFixedWidth(60);
    Configurazione_SP5_EditPercentuale->installEventFilter(this);
    pl->addWidget(Configurazione_SP5_EditPercentuale);
    auto *sp5Piu = bottoneLista(pannello, QStringLiteral("+"), aggiungiUn, "Configurazione_SP5_ButtonAggiungi");
    auto *sp5Meno = bottoneLista(pannello, QStringLiteral("-"), eliminaUn, "Configurazione_SP5_ButtonElimina");
    sezioni.lista(QStringLiteral("Aumento percentuale"), Configurazione_SP5_ComboCampo, "Configurazione_SP5_ComboCampo",
                  Configurazione_SP5_TabAumentiPercentuali, "Configurazione_SP5_TabAumentiPercentuali",
                  {QStringLiteral("Campo"), QStringLiteral("Percentuale")},
                  QStringLiteral("Elenco aumenti percentuali"), percentualeBox, {sp5Piu, sp5Meno});
    connect(sp5Piu, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP5_ButtonAggiungiClick);
    connect(sp5Meno, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP5_ButtonEliminaClick);

    // 6
    auto *valoreBox = new QWidget(pannello);
    auto *vl = new QHBoxLayout(valoreBox);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->addWidget(new QLabel(QStringLiteral("Valore"), valoreBox));
    Configurazione_SP6_EditValore = crea<QLineEdit>(valoreBox, "Configurazione_SP6_EditValore");
    // Values longer than 256 characters cannot be typed into the box.
    Configurazione_SP6_EditValore->setMaxLength(256);
    vl->addWidget(Configurazione_SP6_EditValore);
    auto *sp6Piu = bottoneLista(pannello, QStringLiteral("+"), aggiungiUn, "Configurazione_SP6_ButtonAggiungi");
    auto *sp6Meno = bottoneLista(pannello, QStringLiteral("-"), eliminaUn, "Configurazione_SP6_ButtonElimina");
    sezioni.lista(QStringLiteral("Assegna valori"), Configurazione_SP6_ComboCampo, "Configurazione_SP6_ComboCampo",
                  Configurazione_SP6_TabAssegnaValori, "Configurazione_SP6_TabAssegnaValori",
                  {QStringLiteral("Campo"), QStringLiteral("Valore")}, QStringLiteral("Elenco assegna valori"),
                  valoreBox, {sp6Piu, sp6Meno});
    connect(sp6Piu, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP6_ButtonAggiungiClick);
    connect(sp6Meno, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP6_ButtonEliminaClick);

    // 7
    auto *sp7Piu = bottoneLista(pannello, QStringLiteral("+"), aggiungiUn, "Configurazione_SP7_ButtonAggiungi");
    auto *sp7Meno = bottoneLista(pannello, QStringLiteral("-"), eliminaUn, "Configurazione_SP7_ButtonElimina");
    sezioni.lista(QStringLiteral("Aggiorna personalizzato (campi di match per aggiornamento)"),
                  Configurazione_SP7_ComboCampo, "Configurazione_SP7_ComboCampo",
                  Configurazione_SP7_TabAggiornaPersonalizzato, "Configurazione_SP7_TabAggiornaPersonalizzato",
                  {QStringLiteral("Campo")}, QStringLiteral("Elenco campi aggiorna personalizzato"), nullptr,
                  {sp7Piu, sp7Meno});
    connect(sp7Piu, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP7_ButtonAggiungiClick);
    connect(sp7Meno, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP7_ButtonEliminaClick);

    // Sections 8 and 9 are built by their own method, which reuses the same tooltips.
    creaSezioniEsclusioniETag(sezioni, aggiungiUn, eliminaUn);
}

void TWImportCSVForm::creaSezioniEsclusioniETag(Sezioni &sezioni, const QString &aggiungiUn, const QString &eliminaUn)
{
    QWidget *pannello = sezioni.pannello;
    // 8
    auto *sp8Piu = bottoneLista(pannello, QStringLiteral("+"), aggiungiUn, "Configurazione_SP8_ButtonAggiungi");
    // "+ +" replaces the grid with every field in the combo.
    auto *sp8Tutti = bottoneLista(pannello, QStringLiteral("+ +"), QStringLiteral("Aggiungi tutti i campi"),
                                  "Configurazione_SP8_ButtonAggiungiTutti");
    auto *sp8Meno = bottoneLista(pannello, QStringLiteral("-"), eliminaUn, "Configurazione_SP8_ButtonElimina");
    auto *sp8Nessuno = bottoneLista(pannello, QStringLiteral("- -"), QStringLiteral("Elimina tutti i campi"),
                                    "Configurazione_SP8_ButtonEliminaTutti");
    sezioni.lista(QStringLiteral("Esclusioni aggiorna (campi esclusi dall'aggiornamento)"),
                  Configurazione_SP8_ComboCampo, "Configurazione_SP8_ComboCampo",
                  Configurazione_SP8_TabEsclusioniAggiorna, "Configurazione_SP8_TabEsclusioniAggiorna",
                  {QStringLiteral("Campo")}, QStringLiteral("Elenco campi esclusi dall'aggiornamento"), nullptr,
                  {sp8Piu, sp8Tutti, sp8Meno, sp8Nessuno});
    connect(sp8Piu, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP8_ButtonAggiungiClick);
    connect(sp8Tutti, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP8_ButtonAggiungiTuttiClick);
    connect(sp8Meno, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP8_ButtonEliminaClick);
    connect(sp8Nessuno, &QPushButton::clicked, this, &TWImportCSVForm::Configurazione_SP8_ButtonEliminaTuttiClick);

    // 9
    auto *tag = new QHBoxLayout;
    Configurazione_SP9_CheckTag = crea<QCheckBox>(pannello, "Configurazione_SP9_CheckTag");
    Configurazione_SP9_CheckTag->setText(QStringLiteral("Import memo estesi con tag CR:"));
    Configurazione_SP9_EditaTag = crea<QLineEdit>(pannello, "Configurazione_SP9_EditaTag");
    tag->addWidget(Configurazione_SP9_CheckTag);
    tag->addWidget(Configurazione_SP9_EditaTag, 1);
    sezioni.layout->addLayout(tag);
}

void TWImportCSVForm::creaFondo()
{
    // Must run after the sections are built, since it lays out ScrollBox and creates the Ok and
    // Cancel buttons that the constructor connects afterwards.
    MemoRiepilogo = crea<QPlainTextEdit>(this, "MemoRiepilogo");
    MemoRiepilogo->setReadOnly(true);
    ButtonOk = crea<QPushButton>(this, "ButtonOk");
    ButtonOk->setText(QStringLiteral("Ok"));
    // Enter presses Ok as the default button; Cancel is not autoDefault, so having focus never
    // makes it take Enter.
    ButtonOk->setDefault(true);
    ButtonCancel = crea<QPushButton>(this, "ButtonCancel");
    ButtonCancel->setText(QStringLiteral("Cancel"));
    ButtonCancel->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    auto *centro = new QHBoxLayout;
    centro->addWidget(ScrollBox, 1);
    centro->addWidget(MemoRiepilogo, 1);
    layout->addLayout(centro, 1);
    auto *basso = new QHBoxLayout;
    basso->addStretch();
    basso->addWidget(ButtonOk);
    basso->addWidget(ButtonCancel);
    layout->addLayout(basso);
    resize(900, 640);
}

TWImportCSVForm::~TWImportCSVForm()
{
    qApp->removeEventFilter(this);
}

QList<QComboBox *> TWImportCSVForm::combiCampi() const
{
    // These are the six combos that a table choice refills. The generator combo is not among them,
    // because its list does not depend on the table.
    return {Configurazione_SP2_ComboCampo, Configurazione_SP4_ComboCampo, Configurazione_SP5_ComboCampo,
            Configurazione_SP6_ComboCampo, Configurazione_SP7_ComboCampo, Configurazione_SP8_ComboCampo};
}

void TWImportCSVForm::aggiungiRiga(QTableWidget *t, const QStringList &valori)
{
    // Rows are always appended at the end, so a grid keeps the order in which entries were added
    // or prefilled.
    const int r = t->rowCount();
    t->insertRow(r);
    for (int c = 0; c < valori.size(); ++c)
        t->setItem(r, c, new QTableWidgetItem(valori[c]));
}

QStringList TWImportCSVForm::colonna(const QTableWidget *t, int c)
{
    QStringList valori;
    for (int r = 0; r < t->rowCount(); ++r)
        valori << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return valori;
}

void TWImportCSVForm::Configurazione_SP1_ComboTabDestSelect()
{
    // The grids are emptied too, because their fields belonged to the previous table. On a
    // catalogue error, the combos keep only the empty entry.
    for (QComboBox *c : combiCampi()) {
        c->clear();
        c->addItem(QString());
    }
    for (QTableWidget *t : {Configurazione_SP5_TabAumentiPercentuali, Configurazione_SP6_TabAssegnaValori,
                            Configurazione_SP7_TabAggiornaPersonalizzato, Configurazione_SP8_TabEsclusioniAggiorna})
        t->setRowCount(0);
    const QString tabella = Configurazione_SP1_ComboTabDest->currentText();
    QStringList campi;
    try {
        campi = campiTabellaWizard(m_context->transaction(), tabella);
    } catch (const db::Error &e) {
        platform::error(e.message());
        return;
    }
    for (QComboBox *c : combiCampi())
        c->addItems(campi);
}

void TWImportCSVForm::precompila(const TParametriScript &p)
{
    // Must follow the constructor's catalogue load. The table is selected first and the slot is
    // called by hand, so the field combos are filled before any field is matched in them.
    if (p.tabellaDestinazione.isEmpty())
        return;
    selezionaPerNome(Configurazione_SP1_ComboTabDest, p.tabellaDestinazione);
    if (Configurazione_SP1_ComboTabDest->currentIndex() >= 0)
        Configurazione_SP1_ComboTabDestSelect();
    (p.eliminaRecordCampoRiferimento ? Configurazione_SP2_RadioSi : Configurazione_SP2_RadioNo)->setChecked(true);
    selezionaPerNome(Configurazione_SP2_ComboCampo, p.campoRiferimento);
    Configurazione_SP2_EditValore->setText(p.valoreCampoRiferimento);
    Configurazione_SP3_CheckDuplicati->setChecked(p.controlloDuplicati);
    Configurazione_SP3_CheckAggiungi->setChecked(p.aggiungi);
    Configurazione_SP3_CheckAggiorna->setChecked(p.aggiorna);
    // Rows are copied as the script had them, without the checks the + buttons apply.
    for (const TAumentoPercentuale &a : p.aumentiPercentuali)
        aggiungiRiga(Configurazione_SP5_TabAumentiPercentuali, {a.campo, testoPercentuale(a.percentuale)});
    for (const TAssegnaValore &a : p.assegnaValori)
        aggiungiRiga(Configurazione_SP6_TabAssegnaValori, {a.campo, a.costante});
    selezionaPerNome(Configurazione_SP4_ComboCampo, p.campoAutoIncrementato.campo);
    selezionaPerNome(Configurazione_SP4_ComboGeneratore, p.campoAutoIncrementato.generatore);
    for (const QString &c : p.aggiornaPersonalizzato)
        aggiungiRiga(Configurazione_SP7_TabAggiornaPersonalizzato, {c});
    for (const QString &c : p.esclusioniAggiorna)
        aggiungiRiga(Configurazione_SP8_TabEsclusioniAggiorna, {c});
    // Each filled grid gets its first row made current, so "-" removes a row the user can see
    // selected.
    for (QTableWidget *t : {Configurazione_SP5_TabAumentiPercentuali, Configurazione_SP6_TabAssegnaValori,
                            Configurazione_SP7_TabAggiornaPersonalizzato, Configurazione_SP8_TabEsclusioniAggiorna}) {
        if (t->rowCount() > 0)
            t->setCurrentCell(0, 0);
    }
    Configurazione_SP9_EditaTag->setText(p.tagCR);
    // The tag box is checked exactly when the script had a non-empty tag.
    Configurazione_SP9_CheckTag->setChecked(!p.tagCR.isEmpty());
}

// Takes a snapshot of every control without validating it; the checks run on this snapshot
// elsewhere.
ComposizioneWizard TWImportCSVForm::composizione() const
{
    ComposizioneWizard c;
    // When nothing is chosen (index -1), the table is an empty string.
    c.tabella = Configurazione_SP1_ComboTabDest->currentIndex() >= 0 ? Configurazione_SP1_ComboTabDest->currentText()
                                                                     : QString();
    c.elimina = Configurazione_SP2_RadioSi->isChecked();
    c.campoRiferimento = Configurazione_SP2_ComboCampo->currentText();
    c.valoreRiferimento = Configurazione_SP2_EditValore->text();
    c.aggiorna = Configurazione_SP3_CheckAggiorna->isChecked();
    c.aggiungi = Configurazione_SP3_CheckAggiungi->isChecked();
    c.controlloDuplicati = Configurazione_SP3_CheckDuplicati->isChecked();
    c.campoGenerato = Configurazione_SP4_ComboCampo->currentText();
    c.generatore = Configurazione_SP4_ComboGeneratore->currentIndex() >= 0
                       ? Configurazione_SP4_ComboGeneratore->currentText()
                       : QString();
    const QStringList campi5 = colonna(Configurazione_SP5_TabAumentiPercentuali, 0);
    const QStringList perc5 = colonna(Configurazione_SP5_TabAumentiPercentuali, 1);
    for (qsizetype i = 0; i < campi5.size(); ++i)
        c.aumenti.append({campi5[i], decimaleDaTesto(perc5[i]).value_or(0)});
    const QStringList campi6 = colonna(Configurazione_SP6_TabAssegnaValori, 0);
    const QStringList valori6 = colonna(Configurazione_SP6_TabAssegnaValori, 1);
    for (qsizetype i = 0; i < campi6.size(); ++i)
        c.valori.append({campi6[i], valori6[i]});
    c.aggiornaPersonalizzato = colonna(Configurazione_SP7_TabAggiornaPersonalizzato, 0);
    c.esclusioni = colonna(Configurazione_SP8_TabEsclusioniAggiorna, 0);
    c.tagAttivo = Configurazione_SP9_CheckTag->isChecked();
    c.tag = Configurazione_SP9_EditaTag->text();
    return c;
}

void TWImportCSVForm::avvisa(const QString &testo, QWidget *fuoco)
{
    platform::warning(testo);
    // With a null control, the warning is shown and focus stays where it was.
    if (fuoco)
        fuoco->setFocus();
}

QWidget *TWImportCSVForm::controllo(FuocoWizard fuoco) const
{
    switch (fuoco) {
    case FuocoWizard::Tabella: return Configurazione_SP1_ComboTabDest;
    case FuocoWizard::CampoRiferimento: return Configurazione_SP2_ComboCampo;
    case FuocoWizard::ValoreRiferimento: return Configurazione_SP2_EditValore;
    case FuocoWizard::Generatore: return Configurazione_SP4_ComboGeneratore;
    case FuocoWizard::Tag: return Configurazione_SP9_EditaTag;
    // Nessuno, and any value not listed, gives null, which avvisa treats as no focus change.
    case FuocoWizard::Nessuno: break;
    }
    return nullptr;
}

void TWImportCSVForm::Configurazione_SP5_ButtonAggiungiClick()
{
    double percentuale = 0;
    const QString campo = Configurazione_SP5_ComboCampo->currentText();
    // The whole composition is read only for its current increase list, which verificaAumento
    // checks the new field against.
    const QString msg =
        verificaAumento(composizione().aumenti, campo, Configurazione_SP5_EditPercentuale->text(), percentuale);
    if (!msg.isEmpty()) {
        // The control that gets focus is chosen from the message's opening words. If the texts of
        // verificaAumento change, this test must change with them.
        const bool suCampo =
            msg.startsWith(QStringLiteral("Indicare un campo")) || msg.startsWith(QStringLiteral("Il campo"));
        avvisa(msg,
               suCampo ? static_cast<QWidget *>(Configurazione_SP5_ComboCampo) : Configurazione_SP5_EditPercentuale);
        return;
    }
    // The grid stores the value as testoPercentuale writes it (for example 10.5 becomes "10,5"),
    // and composizione converts that text back.
    aggiungiRiga(Configurazione_SP5_TabAumentiPercentuali, {campo, testoPercentuale(percentuale)});
    // Index 0 is the empty entry, so the combo is ready for the next field.
    Configurazione_SP5_ComboCampo->setCurrentIndex(0);
    Configurazione_SP5_EditPercentuale->clear();
}

void TWImportCSVForm::Configurazione_SP5_ButtonEliminaClick()
{
    eliminaCorrente(Configurazione_SP5_TabAumentiPercentuali);
}

void TWImportCSVForm::Configurazione_SP6_ButtonAggiungiClick()
{
    const QString campo = Configurazione_SP6_ComboCampo->currentText();
    const QString msg = verificaValore(composizione().valori, campo, Configurazione_SP6_EditValore->text());
    if (!msg.isEmpty()) {
        // Only the exact message "Indicare un valore" sends focus to the value box; any other
        // message sends it to the field combo.
        avvisa(msg, msg == QStringLiteral("Indicare un valore") ? static_cast<QWidget *>(Configurazione_SP6_EditValore)
                                                                : Configurazione_SP6_ComboCampo);
        return;
    }
    aggiungiRiga(Configurazione_SP6_TabAssegnaValori, {campo, Configurazione_SP6_EditValore->text()});
    Configurazione_SP6_ComboCampo->setCurrentIndex(0);
    Configurazione_SP6_EditValore->clear();
}

void TWImportCSVForm::Configurazione_SP6_ButtonEliminaClick()
{
    eliminaCorrente(Configurazione_SP6_TabAssegnaValori);
}

void TWImportCSVForm::Configurazione_SP7_ButtonAggiungiClick()
{
    const QString campo = Configurazione_SP7_ComboCampo->currentText();
    const QString msg = verificaCampoPersonalizzato(colonna(Configurazione_SP7_TabAggiornaPersonalizzato, 0), campo);
    if (!msg.isEmpty()) {
        avvisa(msg, Configurazione_SP7_ComboCampo);
        return;
    }
    aggiungiRiga(Configurazione_SP7_TabAggiornaPersonalizzato, {campo});
    Configurazione_SP7_ComboCampo->setCurrentIndex(0);
}

void TWImportCSVForm::Configurazione_SP7_ButtonEliminaClick()
{
    eliminaCorrente(Configurazione_SP7_TabAggiornaPersonalizzato);
}

void TWImportCSVForm::Configurazione_SP8_ButtonAggiungiClick()
{
    const QString campo = Configurazione_SP8_ComboCampo->currentText();
    const QString msg = verificaEsclusione(colonna(Configurazione_SP8_TabEsclusioniAggiorna, 0), campo);
    if (!msg.isEmpty()) {
        avvisa(msg, Configurazione_SP8_ComboCampo);
        return;
    }
    // Unlike the other + buttons, this one leaves the combo on the field just added.
    aggiungiRiga(Configurazione_SP8_TabEsclusioniAggiorna, {campo});
}

void TWImportCSVForm::Configurazione_SP8_ButtonAggiungiTuttiClick()
{
    QTableWidget *t = Configurazione_SP8_TabEsclusioniAggiorna;
    t->setRowCount(0);
    for (int i = 0; i < Configurazione_SP8_ComboCampo->count(); ++i) {
        const QString campo = Configurazione_SP8_ComboCampo->itemText(i);
        // This skips the combo's empty entry at index 0. With no table chosen, the combo holds
        // only that entry, so the grid ends up empty.
        if (!campo.isEmpty())
            aggiungiRiga(t, {campo});
    }
    if (t->rowCount() > 0)
        t->setCurrentCell(0, 0);
    Configurazione_SP8_ComboCampo->setCurrentIndex(0);
}

void TWImportCSVForm::Configurazione_SP8_ButtonEliminaClick()
{
    eliminaCorrente(Configurazione_SP8_TabEsclusioniAggiorna);
}

void TWImportCSVForm::Configurazione_SP8_ButtonEliminaTuttiClick()
{
    Configurazione_SP8_TabEsclusioniAggiorna->setRowCount(0);
}

void TWImportCSVForm::ButtonOkClick()
{
    const ComposizioneWizard c = composizione();
    QStringList chiaviIndici;
    // Unique-index keys are fetched only when they matter: a table is chosen and no custom match
    // fields replace them.
    if (!c.tabella.isEmpty() && c.aggiornaPersonalizzato.isEmpty()) {
        try {
            chiaviIndici = chiaviIndiciWizard(m_context->transaction(), c.tabella);
        } catch (const db::Error &e) {
            platform::error(e.message());
            return;
        }
    }
    const VerificaWizard v = verificaComposizione(c, chiaviIndici);
    if (!v.ok()) {
        // On a failed check, the warning is shown and focus moves to the control named in the
        // result; the wizard stays open.
        avvisa(v.messaggio, controllo(v.fuoco));
        return;
    }
    QString errore;
    // The file is written only after every check passes. A write error keeps the wizard open, so
    // the composition is not lost.
    if (!platform::writeTextLines(m_percorso, righeScript(c), nullptr, &errore)) {
        platform::error(errore);
        return;
    }
    // An accepted dialog tells the caller a script was written, and the caller then reloads it.
    accept();
}

bool TWImportCSVForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // A typed '.' is inserted as ',', so the percentage uses the decimal comma of
    // testoPercentuale; returning true drops the original key.
    if (watched == Configurazione_SP5_EditPercentuale && key->text() == QStringLiteral(".")) {
        Configurazione_SP5_EditPercentuale->insert(QStringLiteral(","));
        return true;
    }
    // Keys pressed anywhere in this window also move the left pane; the
    // focused control still receives them.
    auto *w = qobject_cast<QWidget *>(watched);
    // Only key presses on the focused widget of this window go on. A key press can reach this
    // filter again for each parent it propagates to, and this check keeps the pane from scrolling
    // more than once per press.
    if (!w || w->window() != this || w != QApplication::focusWidget())
        return QDialog::eventFilter(watched, event);
    QScrollBar *bar = ScrollBox->verticalScrollBar();
    switch (key->key()) {
    // Page keys move one visible height. setValue clamps to the bar's range, so scrolling past
    // either end stops there.
    case Qt::Key_PageUp: bar->setValue(bar->value() - ScrollBox->viewport()->height()); break;
    case Qt::Key_PageDown: bar->setValue(bar->value() + ScrollBox->viewport()->height()); break;
    case Qt::Key_Up: bar->setValue(bar->value() - kPassoScorrimento); break;
    case Qt::Key_Down: bar->setValue(bar->value() + kPassoScorrimento); break;
    default: break;
    }
    // Returning the base result lets the focused control handle the key as well; for example, Up
    // in a combo still changes its item while the pane scrolls.
    return QDialog::eventFilter(watched, event);
}

} // namespace vardof::importcsv
