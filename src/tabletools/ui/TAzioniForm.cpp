/*
 * A dialog that builds a sequence of actions on the editor's table, saves and loads it as a text
 * file, and runs it. The choice widgets (two column combos, two values, the action radio group,
 * case sensitivity) make one Azione appended to m_sequenza, and GridRiepil is rebuilt from the
 * sequence after every change. Esegui counts the rows the run reaches, asks before starting, then
 * hands a copy of the sequence to eseguiSequenza with feedback that writes log lines and progress
 * into the dialog.
 */
#include "tabletools/ui/TAzioniForm.h"

#include "core/CellFormat.h"
#include "db/Error.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "platform/TextFile.h"
#include "platform/widgets/WindowRunFeedback.h"
#include "tabletools/TabellaEditor.h"
#include "tabletools/ui/Bottone.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vardof::tabletools {

TAzioniForm::TAzioniForm(TabellaEditor &tabella, const QStringList &statement, const QStringList &colonne,
                         QWidget *parent, const QString &ditta)
    : QDialog(parent)
    , m_tabella(tabella)
    , m_statement(statement)
{
    setObjectName(QStringLiteral("TAzioniForm"));
    // The " - Ditta: " part is appended only when a ditta is given.
    setWindowTitle(QStringLiteral("Azioni sulla tabella ") + tabella.tabella()
                   + (ditta.isEmpty() ? QString() : QStringLiteral(" - Ditta: ") + ditta));
    resize(900, 640);
    // Builds the combos, value fields and radio buttons that the click handlers read later.
    QHBoxLayout *alto = costruisciScelte(colonne);
    auto *bottoni = new QHBoxLayout;
    ButtonAggiungi = bottone(this, "ButtonAggiungi", QStringLiteral("Aggiungi"));
    ButtonElimina = bottone(this, "ButtonElimina", QStringLiteral("Elimina"));
    ButtonSalva = bottone(this, "ButtonSalva", QStringLiteral("Salva"));
    ButtonCarica = bottone(this, "ButtonCarica", QStringLiteral("Carica"));
    ButtonEsegui = bottone(this, "ButtonEsegui", QStringLiteral("Esegui"));
    ButtonChiudi = bottone(this, "ButtonChiudi", QStringLiteral("Chiudi"));
    for (QPushButton *b : {ButtonAggiungi, ButtonElimina, ButtonSalva, ButtonCarica, ButtonEsegui, ButtonChiudi})
        bottoni->addWidget(b);
    // Eight columns, one per header below, filled by mostraSequenza from campiAzione.
    GridRiepil = new QTableWidget(0, 8, this);
    GridRiepil->setObjectName(QStringLiteral("GridRiepil"));
    GridRiepil->setHorizontalHeaderLabels(
        {QStringLiteral("NRIGA"), QStringLiteral("AZIONE"), QStringLiteral("DESCRIZIONE"), QStringLiteral("CAMPO1"),
         QStringLiteral("CAMPO2"), QStringLiteral("VALORE1"), QStringLiteral("VALORE2"), QStringLiteral("CS")});
    // The summary cannot be edited in place; it changes only through Aggiungi, Elimina and Carica.
    // Whole-row selection lets currentRow name the action Elimina removes.
    GridRiepil->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRiepil->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridRiepil->horizontalHeader()->setStretchLastSection(true);
    auto *esecuzione = new QHBoxLayout;
    LabelEsecuzione = new QLabel(QStringLiteral("ESECUZIONE RIGA:"), this);
    LabelRiga = new QLabel(this);
    LabelRiga->setObjectName(QStringLiteral("LabelRiga"));
    BarraProgresso = new QProgressBar(this);
    BarraProgresso->setRange(0, 100);
    esecuzione->addWidget(LabelEsecuzione);
    esecuzione->addWidget(LabelRiga);
    esecuzione->addWidget(BarraProgresso, 1);
    // The run widgets stay hidden until Esegui shows them, and Esegui hides them again afterwards.
    LabelEsecuzione->hide();
    LabelRiga->hide();
    BarraProgresso->hide();
    MemoLog = new QPlainTextEdit(this);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);

    // Which rows the actions reach is said before anything runs.
    LabelFiltro = new QLabel(this);
    LabelFiltro->setObjectName(QStringLiteral("LabelFiltro"));
    LabelFiltro->setWordWrap(true);
    // TabellaEditor::filtrato judges the statement; ButtonEseguiClick repeats the same test when
    // it counts the rows.
    const bool filtro = TabellaEditor::filtrato(m_statement);
    LabelFiltro->setText(
        filtro
            ? QStringLiteral("Filtro attivo: le azioni riguardano solo le righe filtrate della tabella ")
                  + tabella.tabella()
            : QStringLiteral("Nessun filtro: le azioni riguardano tutte le righe della tabella ") + tabella.tabella());

    auto *l = new QVBoxLayout(this);
    l->addWidget(LabelFiltro);
    l->addLayout(alto);
    l->addLayout(bottoni);
    l->addWidget(new QLabel(QStringLiteral("Riepilogo Azioni"), this));
    // Stretch factors 2 and 1 give the summary twice the log's share of the spare height.
    l->addWidget(GridRiepil, 2);
    l->addLayout(esecuzione);
    l->addWidget(new QLabel(QStringLiteral("Log"), this));
    l->addWidget(MemoLog, 1);

    connect(ButtonAggiungi, &QPushButton::clicked, this, &TAzioniForm::ButtonAggiungiClick);
    connect(ButtonElimina, &QPushButton::clicked, this, &TAzioniForm::ButtonEliminaClick);
    connect(ButtonSalva, &QPushButton::clicked, this, &TAzioniForm::ButtonSalvaClick);
    connect(ButtonCarica, &QPushButton::clicked, this, &TAzioniForm::ButtonCaricaClick);
    connect(ButtonEsegui, &QPushButton::clicked, this, &TAzioniForm::ButtonEseguiClick);
    // Chiudi only accepts the dialog; the sequence stays readable through sequenza() afterwards.
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

// The columns and values of an action, its code and the case sensitivity.
QHBoxLayout *TAzioniForm::costruisciScelte(const QStringList &colonne)
{
    auto *campi = new QGridLayout;
    ComboCampo1 = new QComboBox(this);
    ComboCampo2 = new QComboBox(this);
    for (QComboBox *c : {ComboCampo1, ComboCampo2}) {
        // An empty first item means no column is chosen until the user picks one; currentText is
        // then empty.
        c->addItem(QString());
        c->addItems(colonne);
    }
    ComboCampo1->setObjectName(QStringLiteral("ComboCampo1"));
    ComboCampo2->setObjectName(QStringLiteral("ComboCampo2"));
    EditVal1 = new QLineEdit(this);
    EditVal2 = new QLineEdit(this);
    EditVal1->setObjectName(QStringLiteral("EditVal1"));
    EditVal2->setObjectName(QStringLiteral("EditVal2"));
    EditVal1->setMaxLength(256);
    EditVal2->setMaxLength(256);
    const std::pair<QString, QWidget *> righe[] = {{QStringLiteral("Campo 1"), ComboCampo1},
                                                   {QStringLiteral("Campo 2"), ComboCampo2},
                                                   {QStringLiteral("Valore 1"), EditVal1},
                                                   {QStringLiteral("Valore 2"), EditVal2}};
    int r = 0;
    for (const auto &[testo, campo] : righe) {
        // Each caption is a button that moves focus to its field. The field is copied into a plain
        // variable because a structured binding cannot be captured by a lambda before C++20; with
        // the field as context, the connection ends when the field is destroyed.
        auto *b = bottone(this, "", testo);
        QWidget *bersaglio = campo;
        connect(b, &QPushButton::clicked, bersaglio, [bersaglio] { bersaglio->setFocus(); });
        campi->addWidget(b, r, 0);
        campi->addWidget(campo, r, 1);
        ++r;
    }
    auto *gruppoAzioni = new QGroupBox(QStringLiteral("Azioni"), this);
    auto *la = new QVBoxLayout(gruppoAzioni);
    RadioAzioni = new QButtonGroup(this);
    // Each button's id is its index in didascalieAzioni, so checkedId doubles as the action code;
    // the first is checked, so some id is always set.
    for (int i = 0; i < didascalieAzioni().size(); ++i) {
        auto *rb = new QRadioButton(didascalieAzioni()[i], gruppoAzioni);
        la->addWidget(rb);
        RadioAzioni->addButton(rb, i);
        rb->setChecked(i == 0);
    }
    auto *gruppoCs = new QGroupBox(QStringLiteral("Sensibile a Maiusc./Minusc."), this);
    auto *lc = new QHBoxLayout(gruppoCs);
    RadioCsNo = new QRadioButton(QStringLiteral("No"), gruppoCs);
    RadioCsSi = new QRadioButton(QStringLiteral("Si"), gruppoCs);
    // Case insensitive by default, stored as cs "0".
    RadioCsNo->setChecked(true);
    lc->addWidget(RadioCsNo);
    lc->addWidget(RadioCsSi);
    auto *alto = new QHBoxLayout;
    auto *sx = new QVBoxLayout;
    sx->addLayout(campi);
    sx->addWidget(gruppoCs);
    sx->addStretch(1);
    alto->addLayout(sx, 1);
    alto->addWidget(gruppoAzioni, 2);
    return alto;
}

void TAzioniForm::mostraSequenza()
{
    // The grid is rebuilt whole each time; setRowCount also trims the rows left over after a
    // removal.
    GridRiepil->setRowCount(int(m_sequenza.size()));
    for (int r = 0; r < int(m_sequenza.size()); ++r) {
        const QStringList valori = campiAzione(m_sequenza[size_t(r)]);
        for (int c = 0; c < valori.size(); ++c)
            GridRiepil->setItem(r, c, new QTableWidgetItem(valori[c]));
    }
}

void TAzioniForm::ButtonAggiungiClick()
{
    const int codice = RadioAzioni->checkedId();
    // Every message from controlliAggiunta is shown, and any message blocks the addition; the
    // second column is not among the values checked.
    const QStringList messaggi =
        controlliAggiunta(codice, ComboCampo1->currentText(), EditVal1->text(), EditVal2->text());
    for (const QString &m : messaggi)
        platform::information(m);
    if (!messaggi.isEmpty())
        return;
    Azione a;
    // The counter is never lowered by a removal or a load, so numbers keep rising: after three
    // additions and one removal, the next action gets 4.
    a.nriga = ++m_aggiunte;
    a.azione = codice;
    a.descrizione = didascalieAzioni()[codice];
    a.campo1 = ComboCampo1->currentText();
    a.campo2 = ComboCampo2->currentText();
    a.valore1 = EditVal1->text();
    a.valore2 = EditVal2->text();
    // Case sensitivity is kept as the text "1" or "0".
    a.cs = RadioCsSi->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    m_sequenza.push_back(a);
    mostraSequenza();
    // The new action is selected, so Elimina would remove it.
    GridRiepil->selectRow(int(m_sequenza.size()) - 1);
}

void TAzioniForm::ButtonEliminaClick()
{
    if (m_sequenza.empty()) {
        platform::information(QStringLiteral("Non ci sono righe nel Riepilogo Azioni"));
        return;
    }
    if (!platform::confirm(QStringLiteral("Sicuro di voler eliminara l'ultima azione aggiunta?")))
        return;
    // Removes the selected action; with no valid selection, the last one.
    int riga = GridRiepil->currentRow();
    if (riga < 0 || riga >= int(m_sequenza.size()))
        riga = int(m_sequenza.size()) - 1;
    m_sequenza.erase(m_sequenza.begin() + riga);
    mostraSequenza();
}

void TAzioniForm::ButtonSalvaClick()
{
    const std::optional<QString> scelto =
        platform::fileDialogs().saveFile(QStringLiteral("Salva Riepilogo Azioni"), QString(),
                                         QStringLiteral("File di testo (*.txt)|*.txt|Tutti i file (*.*)|*.*"));
    if (!scelto)
        return;
    QStringList righe;
    for (const Azione &a : m_sequenza)
        righe << rigaFile(a);
    QString errore;
    // The chosen name passes through nomeFileSequenza before the file is written.
    if (!platform::writeTextLines(nomeFileSequenza(*scelto), righe, nullptr, &errore)) {
        platform::error(QStringLiteral("Salvataggio fallito"), errore);
        return;
    }
    platform::information(QStringLiteral("Riepilogo Azioni salvato"));
}

void TAzioniForm::ButtonCaricaClick()
{
    const std::optional<QString> scelto =
        platform::fileDialogs().openFile(QStringLiteral("Carica Riepilogo Azioni"), QString(),
                                         QStringLiteral("File di testo (*.txt)|*.txt|Tutti i file (*.*)|*.*"));
    if (!scelto)
        return;
    // The path is upper-cased and must contain ".TXT", so the extension is accepted in any case.
    if (!scelto->toUpper().contains(QLatin1String(".TXT"))) {
        platform::warning(QStringLiteral("Attenzione: formato file non valido"));
        return;
    }
    QString errore;
    const std::optional<QStringList> righe = platform::readTextLines(*scelto, &errore);
    if (!righe) {
        platform::error(QStringLiteral("Caricamento fallito"), errore);
        return;
    }
    // The old sequence is replaced only after the file was read; lines azioneDaRiga rejects are
    // skipped without notice.
    m_sequenza.clear();
    for (const QString &r : *righe)
        if (std::optional<Azione> a = azioneDaRiga(r))
            m_sequenza.push_back(*a);
    mostraSequenza();
    platform::information(QStringLiteral("Caricamento effettuato"));
}

void TAzioniForm::ButtonEseguiClick()
{
    MemoLog->clear();
    // The question names the rows the sequence reaches: the filtered ones,
    // or every row of the table when no filter is set; No by default.
    QString dove;
    try {
        // An empty statement makes conta count the whole table; a database error stops here,
        // before anything is asked or run.
        const qint64 righe = m_tabella.conta(TabellaEditor::filtrato(m_statement) ? m_statement : QStringList());
        const QString n = core::groupedText(QString::number(righe));
        dove = TabellaEditor::filtrato(m_statement)
                   ? QStringLiteral("Le azioni riguardano solo le righe filtrate della tabella %1 (%2).")
                         .arg(m_tabella.tabella(), n)
                   : QStringLiteral("Le azioni riguardano tutte le righe della tabella %1 (%2).")
                         .arg(m_tabella.tabella(), n);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Elaborazione fallita"), e.message());
        return;
    }
    // The confirmation defaults to No, so Enter alone does not start the run.
    if (!platform::confirmDefaultNo(QStringLiteral("Sicuro di voler eseguire la sequenza di azioni?\r") + dove))
        return;
    LabelEsecuzione->show();
    LabelRiga->show();
    platform::WindowRunFeedback fb;
    fb.onLine = [this](const QString &t) { MemoLog->appendPlainText(t); };
    fb.onProgress = [this](int p) {
        BarraProgresso->show();
        BarraProgresso->setValue(p);
    };
    // The dialog is disabled while eseguiSequenza runs, so none of its buttons can start another
    // action meanwhile.
    setEnabled(false);
    // The run gets a copy: whatever it does to its vector leaves m_sequenza and the summary as
    // they were.
    std::vector<Azione> sequenza = m_sequenza;
    const EsitoSequenza esito = eseguiSequenza(m_tabella, m_statement, sequenza, fb);
    // Controls come back and the run widgets are hidden whatever the outcome; only a completed run
    // is announced.
    setEnabled(true);
    LabelEsecuzione->hide();
    LabelRiga->hide();
    BarraProgresso->hide();
    if (esito == EsitoSequenza::Completata)
        platform::information(QStringLiteral("Elaborazione completata"));
}

} // namespace vardof::tabletools
