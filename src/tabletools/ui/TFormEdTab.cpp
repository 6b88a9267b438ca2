#include "tabletools/ui/TFormEdTab.h"

#include "context/TTabForm.h"
#include "core/CellFormat.h"
#include "core/TypedInput.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "platform/Hooks.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "qbe/TIBFQuerForm.h"
#include "qbe/ui/ApriQuerySuTabella.h"
#include "qbe/ui/InterrogationModel.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "tabletools/StoSql.h"
#include "tabletools/TabellaEditor.h"
#include "tabletools/ui/Bottone.h"
#include "tabletools/ui/GrigliaFerma.h"
#include "tabletools/ui/ModelloEditabile.h"
#include "tabletools/ui/NoteServer.h"
#include "tabletools/ui/RigheGriglia.h"
#include "tabletools/ui/TAzioniForm.h"
#include "tabletools/ui/TEdTabIBImportForm.h"
#include "tabletools/ui/TEdTabIBListTabForm.h"
#include "tabletools/ui/TEditMemoForm.h"
#include "tabletools/ui/TGenProForm.h"
#include "tabletools/ui/TSostApForm.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace vardof::tabletools {

namespace {

const QString kSelezionare = QStringLiteral("Selezionare una tabella ...");
const QString kConfermaNonRiuscita = QStringLiteral(
    "Conferma delle modifiche alla chiusura non riuscita: le modifiche non ancora confermate sono state annullate");

// A bulk change of the editor: what fails is told with "Operazione fallita"
// and the reason; false then.
bool operazione(const std::function<void()> &esegui)
{
    try {
        esegui();
        return true;
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Operazione fallita"), e.message());
    } catch (const std::exception &e) {
        platform::error(QStringLiteral("Operazione fallita"), QString::fromUtf8(e.what()));
    }
    return false;
}

// Counts as the user reads them: 209.152.
QString conteggio(qint64 n)
{
    return core::groupedText(QString::number(n));
}

// A refused value as long as a page would run past the box: its start
// stands for it, with its length.
QString valoreRifiutato(core::TypedReading lettura, const QString &campo)
{
    constexpr qsizetype kMassimo = 60;
    if (lettura.typed.size() > kMassimo)
        lettura.typed =
            lettura.typed.left(kMassimo) + QStringLiteral("... (%1 caratteri)").arg(conteggio(lettura.typed.size()));
    return lettura.message(campo);
}

// Rows read with the opening and measured for the column widths: about a
// screen, so that the first screen of a large table costs what it shows.
constexpr int kRigheSchermo = 50;

} // namespace

// ---- the editor ------------------------------------------------------------------------

TFormEdTab::SceltaTabella::Funzione TFormEdTab::SceltaTabella::predefinita()
{
    return [](TFormEdTab &editor) -> std::optional<TFormEdTab::Scelta> {
        TEdTabIBListTabForm finestra(editor.contesto(), &editor);
        if (finestra.exec() != QDialog::Accepted)
            return std::nullopt;
        return TFormEdTab::Scelta{finestra.tabellaScelta(), finestra.fileImport()};
    };
}

TFormEdTab::TFormEdTab(context::TTabForm *context, int userNumber, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_utente(userNumber)
{
    setObjectName(QStringLiteral("TFormEdTab"));
    setWindowTitle(QStringLiteral("Edita tabelle"));
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1100, 720);

    auto *barra = new QMenuBar(this);
    MenuElaborazioni = barra->addMenu(QStringLiteral("&Elaborazioni"));
    MenuElaborazioni->addAction(QStringLiteral("&Sostituzione Accenti"), this, &TFormEdTab::SostituzioneAccenti1Click);
    MenuElaborazioni->addAction(QStringLiteral("Azzera Tabella"), this, &TFormEdTab::AzzeraTabella1Click);
    MenuElaborazioni->addAction(QStringLiteral("Azioni"), this, &TFormEdTab::Azioni1Click);
    MenuElaborazioni->addAction(QStringLiteral("Genera progressivo"), this, &TFormEdTab::Generaprogressivo1Click);
    QHBoxLayout *strumenti = costruisciPulsanti();
    costruisciGriglia();
    Panel2 = new QLabel(kSelezionare, this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);

    auto *l = new QVBoxLayout(this);
    l->setMenuBar(barra);
    l->addLayout(strumenti);
    l->addWidget(DBGrid1, 1);
    l->addWidget(Panel2);
}

QHBoxLayout *TFormEdTab::costruisciPulsanti()
{
    auto *strumenti = new QHBoxLayout;
    ButtonSelezione = bottone(this, "ButtonSelezione", QStringLiteral("Selezione tabella"));
    ButtonAnnullaFiltro = bottone(this, "ButtonAnnullaFiltro", QStringLiteral("Annulla filtro"));
    ButtonF3 = bottone(this, "ButtonF3", QStringLiteral("F3 = ripeti"));
    ButtonFiltro = bottone(this, "ButtonFiltro", QStringLiteral("Filtro"));
    ButtonImport = bottone(this, "ButtonImport", QStringLiteral("Import/Export"));
    ButtonHelp = bottone(this, "ButtonHelp", QStringLiteral("Help"));
    ButtonF5 = bottone(this, "ButtonF5", QStringLiteral("F5 = zeri"));
    ButtonQuery = bottone(this, "ButtonQuery", QString());
    ButtonQuery->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ButtonQuery->setToolTip(QStringLiteral("Query sulla tabella"));
    for (QPushButton *b : {ButtonSelezione, ButtonAnnullaFiltro, ButtonF3, ButtonFiltro, ButtonImport, ButtonHelp,
                           ButtonF5, ButtonQuery})
        strumenti->addWidget(b);
    strumenti->addStretch(1);
    connect(ButtonSelezione, &QPushButton::clicked, this, &TFormEdTab::ButtonSelezioneClick);
    connect(ButtonAnnullaFiltro, &QPushButton::clicked, this, &TFormEdTab::AnnullaFiltro);
    connect(ButtonF3, &QPushButton::clicked, this, &TFormEdTab::ButtonF3RipetiClick);
    connect(ButtonFiltro, &QPushButton::clicked, this, &TFormEdTab::ButtonFiltroClick);
    connect(ButtonImport, &QPushButton::clicked, this, &TFormEdTab::ButtonImportClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormEdTab::ButtonHelpClick);
    connect(ButtonF5, &QPushButton::clicked, this, &TFormEdTab::BottonF5ZeriClick);
    connect(ButtonQuery, &QPushButton::clicked, this, &TFormEdTab::ButtonQueryClick);
    return strumenti;
}

void TFormEdTab::costruisciGriglia()
{
    m_griglia = new grid::ModelloGriglia(this);
    m_griglia->setBatchSize(kRigheSchermo);
    m_modello = new ModelloEditabile(this);
    m_modello->setGriglia(m_griglia);
    m_modello->rifiutato = [](const QString &perche) { platform::error(perche); };
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_modello);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    // Room for the mark of a new row, so that the columns do not move when it comes and goes.
    DBGrid1->verticalHeader()->setMinimumWidth(18);
    PopupMenu = new QMenu(this);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (!PopupMenu->isEmpty())
            PopupMenu->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
    m_righe = new RigheGriglia(DBGrid1, m_modello, this);
    m_righe->modificabile = [this] { return m_modificabile; };
    m_righe->puoAggiungere = [this] { return m_modificabile && m_sorgente && m_sorgente->eAperta(); };
    m_righe->contoVariato = [this](int differenza) { contoVariato(differenza); };
    connect(m_griglia, &grid::ModelloGriglia::fetchFailed, this,
            [](const QString &perche) { platform::error(QStringLiteral("Lettura delle righe non riuscita"), perche); });
}

TFormEdTab::~TFormEdTab()
{
    if (m_sorgente)
        m_sorgente->chiudiSenzaGestori();
    confermaLavoro();
}

void TFormEdTab::confermaLavoro() noexcept
{
    // The host's work context outlives the window: what is still pending
    // in its transaction is committed, and a commit the server refuses is
    // told and rolled back, so that the host goes on in a clean transaction
    // and not in one that can never be committed.
    try {
        db::Transaction &tra = m_context->transaction();
        if (!tra.isActive())
            return;
        try {
            tra.commit();
        } catch (const db::Error &e) {
            try {
                tra.rollback();
            } catch (const db::Error &) {
                // The refusal of the commit says already why.
            }
            platform::error(kConfermaNonRiuscita, e.message());
        }
    } catch (...) {
        // A destructor lets nothing escape into the host.
    }
}

QStringList TFormEdTab::statementGriglia() const
{
    return m_sorgente ? m_sorgente->SQL() : QStringList();
}

QString TFormEdTab::campoSelezionato() const
{
    if (!m_sorgente || !m_sorgente->eAperta())
        return QString();
    const int c = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 0;
    return c < m_sorgente->numeroColonne() ? m_sorgente->colonna(c).name : QString();
}

void TFormEdTab::primoSchermo()
{
    // The first rows come with the opening, so that a cell can be chosen
    // before the view has asked for them.
    if (m_griglia->rowCount() == 0 && m_griglia->canFetchMore(QModelIndex()))
        m_griglia->fetchMore(QModelIndex());
    // RDB$DB_KEY is read to find the rows of a table without primary key
    // again; it is no column of the table and is not shown.
    for (int c = 0; m_sorgente && m_editor && c < m_sorgente->numeroColonne(); ++c)
        DBGrid1->setColumnHidden(c, !m_editor->colonna(m_sorgente->colonna(c).name));
    // Reading the rows again resets the view's columns: the widths the user
    // gave them come back.
    for (int c = 0; m_sorgente && c < m_sorgente->numeroColonne(); ++c) {
        const auto l = m_larghezze.constFind(m_sorgente->colonna(c).name);
        if (l != m_larghezze.constEnd())
            DBGrid1->setColumnWidth(c, *l);
    }
    m_larghezze.clear();
}

void TFormEdTab::misuraLarghezze()
{
    DBGrid1->horizontalHeader()->setResizeContentsPrecision(kRigheSchermo);
    DBGrid1->resizeColumnsToContents();
    for (int c = 0; c < m_griglia->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, std::min(DBGrid1->columnWidth(c), 320));
    m_larghezzeDaMisurare = m_griglia->rowCount() == 0;
}

void TFormEdTab::ricordaLarghezze()
{
    if (!m_sorgente || !m_sorgente->eAperta() || m_sorgente->numeroColonne() == 0)
        return;
    m_larghezze.clear();
    for (int c = 0; c < m_sorgente->numeroColonne(); ++c)
        m_larghezze.insert(m_sorgente->colonna(c).name, DBGrid1->columnWidth(c));
}

void TFormEdTab::aggiornaStato(const QString &testo)
{
    Panel2->setText(testo);
}

bool TFormEdTab::riapri()
{
    if (!m_sorgente)
        return false;
    ricordaLarghezze();
    try {
        m_sorgente->chiudi();
        m_modello->azzera();
        m_sorgente->apri();
        primoSchermo();
        if (m_larghezzeDaMisurare && m_griglia->rowCount() > 0)
            misuraLarghezze();
        return true;
    } catch (const db::Error &e) {
        aggiornaStato(kSelezionare);
        platform::error(QStringLiteral("Apertura della tabella non riuscita"), e.message());
        return false;
    }
}

void TFormEdTab::aggiornaConteggio()
{
    // The status tells what the grid holds: the rows of its filter when one
    // applies, no count when the grid could not be opened.
    if (!m_editor || !m_sorgente || !m_sorgente->eAperta()) {
        aggiornaStato(kSelezionare);
        return;
    }
    try {
        const QStringList statement = m_sorgente->SQL();
        const qint64 n = TabellaEditor::filtrato(statement) ? m_editor->conta(statement) : m_editor->conta();
        aggiornaStato(QStringLiteral("Record presenti tabella %1 : %2    ").arg(m_tabella, conteggio(n)));
    } catch (const db::Error &) {
        aggiornaStato(kSelezionare);
    }
}

void TFormEdTab::ButtonSelezioneClick()
{
    if (!primaDiRicaricare())
        return;
    const std::optional<Scelta> scelta = platform::hooks::di<SceltaTabella>()(*this);
    if (!scelta || scelta->tabella.isEmpty())
        return;
    const bool modificabile = ImpostaTabella(scelta->tabella);
    if (!scelta->file.isEmpty() && modificabile)
        apriImport(scelta->file);
}

void TFormEdTab::costruisciMenuCampi()
{
    PopupMenu->clear();
    if (!m_editor)
        return;
    for (int c = 0; m_sorgente && c < m_sorgente->numeroColonne(); ++c) {
        const db::Column &col = m_sorgente->colonna(c);
        if (col.typeCode == db::TypeBlob && m_editor->colonna(col.name))
            PopupMenu->addAction(QStringLiteral("Edita campo ") + col.name, this, [this, c] { EditaCampo(c); });
    }
}

bool TFormEdTab::ImpostaTabella(const QString &scritta)
{
    m_larghezze.clear();
    PopupMenu->clear();
    m_righeFiltro.clear();
    m_modello->setTabella(nullptr);
    if (m_sorgente)
        m_sorgente->chiudiSenzaGestori();
    m_griglia->setSorgente(nullptr);
    m_sorgente.reset();
    m_editor.reset();
    try {
        // The table is read as it is now: a snapshot begun before would not
        // see one made since (the work table of an import, made in a
        // transaction of its own, or another user's). Every edit is
        // committed as it is made: nothing is pending here.
        if (m_context->transaction().isActive())
            m_context->transaction().commit();
        const QString tabella = db::catalog::relationName(m_context->transaction(), scritta);
        if (tabella.isEmpty())
            throw db::Error(QStringLiteral("La tabella %1 non esiste").arg(scritta));
        m_tabella = tabella;
        m_editor = std::make_unique<TabellaEditor>(m_context->transaction(), tabella);
        m_sorgente = std::make_unique<grid::SorgenteQuery>();
        m_sorgente->collega(m_context->database(), m_context->transaction());
        m_griglia->setSorgente(m_sorgente.get());
        m_sorgente->SQL() = m_editor->statementGriglia();
        m_sorgente->apri();
        primoSchermo();
        misuraLarghezze();
        // Counting a large table reads all of it: the first screen comes
        // first, the count right after.
        aggiornaStato(QStringLiteral("Record presenti tabella %1 : ...").arg(m_tabella));
        QTimer::singleShot(0, this, [this] {
            if (m_editor)
                aggiornaConteggio();
        });
    } catch (const db::Error &e) {
        aggiornaStato(kSelezionare);
        platform::error(QStringLiteral("Apertura della tabella non riuscita"), e.message());
        return false;
    }
    m_modificabile = !m_editor->colonneChiave().isEmpty();
    if (!m_modificabile) {
        platform::warning(
            QStringLiteral("Attenzione: data l'assenza della chiave primaria, non sarà possibile modificare i "
                           "dati sulla griglia"));
        return false;
    }
    m_modello->setTabella(m_editor.get());
    costruisciMenuCampi();
    return true;
}

void TFormEdTab::AnnullaFiltro()
{
    if (!m_editor)
        return;
    if (!primaDiRicaricare())
        return;
    ricordaLarghezze();
    try {
        m_sorgente->chiudi();
        m_modello->azzera();
        m_sorgente->SQL() = m_editor->statementSenzaFiltro();
        m_sorgente->apri();
        primoSchermo();
        m_righeFiltro.clear();
        aggiornaConteggio();
    } catch (const db::Error &) {
        aggiornaStato(kSelezionare);
    }
}

void TFormEdTab::ButtonFiltroClick()
{
    if (!m_editor || !m_sorgente) {
        aggiornaStato(kSelezionare + QLatin1Char(' '));
        return;
    }
    if (!m_sorgente->eAperta() && !riapri()) {
        aggiornaStato(kSelezionare + QLatin1Char(' '));
        return;
    }
    if (!primaDiRicaricare())
        return;
    qbe::TIBLQueryForm finestra(this, m_utente, m_context->database(), m_context->transaction(),
                                m_context->NomeProgetto, m_context->DirectoryLavoro, m_context->DirectoryBin,
                                m_tabella);
    if (!m_righeFiltro.empty()) {
        finestra.tabIntTmp().setRighe(m_righeFiltro);
        finestra.interrogationModel().reset();
    }
    if (auto *esegui = finestra.findChild<QPushButton *>(QStringLiteral("ButtonEseguiInterrogazione"))) {
        esegui->setText(QStringLiteral("&Ritorna"));
        esegui->disconnect();
        connect(esegui, &QPushButton::clicked, &finestra, [this, &finestra] { ButtonRitornaClick(finestra); });
    }
    finestra.exec();
    if (!m_sorgente->eAperta())
        riapri();
    aggiornaConteggio();
}

void TFormEdTab::ButtonRitornaClick(qbe::TIBLQueryForm &finestra)
{
    // A comparison typed without its parentheses would be searched for as
    // text and filter everything out: the user is shown how to write it.
    if (const QString suggerimento = qbe::suggerimentoConfronto(finestra.tabIntTmp()); !suggerimento.isEmpty()) {
        platform::warning(suggerimento);
        return;
    }
    qbe::TabRispTmp risposta;
    risposta.attach(m_context->database(), m_context->transaction());
    if (finestra.engine().EseguiInterrogazione(finestra.tabIntTmp(), m_tabella, risposta)) {
        m_righeFiltro = finestra.tabIntTmp().righe();
        const QString filtro = risposta.testo();
        risposta.close();
        ricordaLarghezze();
        m_sorgente->chiudi();
        m_modello->azzera();
        m_sorgente->SQL() = m_editor->statementFiltrato(filtro);
        if (!riapri())
            AnnullaFiltro();
        aggiornaConteggio();
        finestra.ButtonChiudiClick();
    }
    // A filter refused (or a comparison typed without its parentheses, with
    // the hint shown) leaves the window open on what was typed, to be put right.
}

QString TFormEdTab::GeneraSQLFiltro()
{
    if (!m_editor)
        return QString();
    qbe::TIBLQueryForm finestra(this, m_utente, m_context->database(), m_context->transaction(),
                                m_context->NomeProgetto, m_context->DirectoryLavoro, m_context->DirectoryBin,
                                m_tabella);
    if (!m_righeFiltro.empty())
        finestra.tabIntTmp().setRighe(m_righeFiltro);
    qbe::TabRispTmp risposta;
    risposta.attach(m_context->database(), m_context->transaction());
    if (!finestra.engine().EseguiInterrogazione(finestra.tabIntTmp(), m_tabella, risposta))
        return QString();
    return risposta.testo();
}

bool TFormEdTab::confermaSenzaFiltro()
{
    if (TabellaEditor::filtrato(m_sorgente->SQL()))
        return true;
    qint64 righe = 0;
    if (!operazione([&] { righe = m_editor->conta(); }))
        return false;
    return platform::confirmDefaultNo(domandaTutteLeRighe(m_tabella, righe));
}

void TFormEdTab::ButtonF3RipetiClick()
{
    if (!m_editor || !m_sorgente || !m_sorgente->eAperta())
        return;
    if (!primaDiRicaricare())
        return;
    const QString campo = campoSelezionato();
    if (campo.isEmpty())
        return;
    const std::optional<QString> valore = platform::inputBox(
        QStringLiteral("F3 Assegna al campo ") + campo, QStringLiteral("Valore da ripetere sul campo: "), QString());
    if (!valore)
        return;
    // Read by the column's type, as a cell is: a date day first, an amount
    // with its comma. What does not read is refused before any row changes.
    core::TypedReading lettura;
    if (!operazione([&] { lettura = m_editor->leggiValore(campo, *valore); }))
        return;
    if (!lettura) {
        platform::warning(valoreRifiutato(lettura, campo));
        return;
    }
    // Without a filter every row of the table changes, most of them out of
    // sight: one Enter on an empty field must not empty a column.
    if (!confermaSenzaFiltro())
        return;
    qint64 righe = 0;
    const bool fatto = operazione([&] { righe = m_editor->ripetiValore(campo, lettura.value, m_sorgente->SQL()); });
    // Under a filter the changed column may take rows in or out.
    riapri();
    aggiornaConteggio();
    if (fatto)
        platform::information(righeInteressate(righe));
}

void TFormEdTab::BottonF5ZeriClick()
{
    if (!m_editor || !m_sorgente || !m_sorgente->eAperta())
        return;
    if (!primaDiRicaricare())
        return;
    const QString campo = campoSelezionato();
    if (campo.isEmpty())
        return;
    const std::optional<QString> n = platform::inputBox(QStringLiteral("F5 Formatta con zeri ") + campo,
                                                        QStringLiteral("Numero di zeri: "), QString());
    if (!n)
        return;
    // What is typed goes into the statement: only a length is accepted.
    const std::optional<qint64> lunghezza = TGenProForm::numeroIntero(*n);
    if (!lunghezza || *lunghezza <= 0 || *lunghezza > 32765) {
        platform::warning(QStringLiteral("Numero di zeri non valido: \"%1\"").arg(*n));
        return;
    }
    if (!confermaSenzaFiltro())
        return;
    qint64 righe = 0;
    const bool fatto = operazione([&] { righe = m_editor->riempiConZeri(campo, int(*lunghezza), m_sorgente->SQL()); });
    riapri();
    aggiornaConteggio();
    if (!fatto)
        return;
    // Values as long as the length or longer are left as they are: a
    // length shorter than every value changes nothing, and says so.
    if (righe == 0)
        platform::information(QStringLiteral("Nessun valore del campo %1 è più corto di %2 caratteri: "
                                             "nessuna riga modificata")
                                  .arg(campo)
                                  .arg(*lunghezza));
    else
        platform::information(righeInteressate(righe));
}

void TFormEdTab::AzzeraTabella1Click()
{
    if (!m_editor)
        return;
    if (!primaDiRicaricare())
        return;
    // Every row goes, filter or not: the question names the table, and
    // Enter keeps them.
    if (!platform::confirmDefaultNo(
            QStringLiteral("Conferma eliminazione di tutti i dati della tabella %1?").arg(m_tabella)))
        return;
    ricordaLarghezze();
    m_sorgente->chiudi();
    try {
        m_editor->azzera();
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("E' avvenuto un errore durante l'azzeramento"), e.message());
    }
    riapri();
    aggiornaConteggio();
}

void TFormEdTab::Generaprogressivo1Click()
{
    if (!m_editor || !m_sorgente || !m_sorgente->eAperta() || m_modello->rowCount() == 0)
        return;
    if (!primaDiRicaricare())
        return;
    QStringList candidati;
    try {
        candidati = m_editor->colonneProgressivo();
    } catch (const db::Error &e) {
        platform::error(e.message());
        return;
    }
    TGenProForm dialogo(candidati, campoSelezionato(), this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    QDialog stato(this);
    stato.setWindowTitle(QStringLiteral("Generazione progressivo"));
    auto *barra = new QProgressBar(&stato);
    barra->setRange(0, 100);
    (new QVBoxLayout(&stato))->addWidget(barra);
    stato.show();
    const QStringList statement = m_sorgente->SQL();
    ricordaLarghezze();
    m_sorgente->chiudi();
    qint64 n = 0;
    operazione([&] {
        n = m_editor->generaProgressivo(dialogo.campo(), dialogo.partenza(), statement, [&](qint64 fatte, qint64 tot) {
            barra->setValue(platform::percentOf(fatte, tot));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    riapri();
    aggiornaStato(QStringLiteral("Record filtrati: %1").arg(conteggio(n)));
    stato.hide();
}

void TFormEdTab::ButtonImportClick()
{
    if (!m_editor) {
        platform::warning(QStringLiteral("Selezionare prima una tabella"));
        return;
    }
    if (!primaDiRicaricare())
        return;
    apriImport();
}

void TFormEdTab::apriImport(const QString &file)
{
    TEdTabIBImportForm finestra(m_context, m_tabella, this);
    if (!file.isEmpty()) {
        finestra.EditFile->setText(file);
        finestra.ButtonFile->setEnabled(false);
        finestra.CheckSaltaPrimaRiga->setChecked(true);
        finestra.CheckSaltaPrimaRiga->setEnabled(false);
    }
    finestra.dopoImport = [this] { riapri(); };
    finestra.exec();
    aggiornaConteggio();
}

void TFormEdTab::ButtonHelpClick()
{
    mostraNoteServer(this);
}

void TFormEdTab::ButtonQueryClick()
{
    if (!m_editor)
        return;
    if (!salvaRigheNuove())
        return;
    qbe::ApriQuerySuTabella(m_tabella, m_context->database(), m_context->transaction(), m_context->DirectoryBin,
                            QString(), m_utente, QStringLiteral("c:\\windows\\ostrel.ini"), false,
                            m_context->NomeProgetto, m_context->DirectoryLavoro, this);
}

void TFormEdTab::Azioni1Click()
{
    if (!m_editor || !m_sorgente) {
        platform::information(QStringLiteral("Selezionare una tabella per eseguire delle azioni"));
        return;
    }
    if (!primaDiRicaricare())
        return;
    QStringList colonne;
    for (int c = 0; c < m_sorgente->numeroColonne(); ++c)
        colonne << m_sorgente->colonna(c).name;
    const QStringList statement = m_sorgente->SQL();
    ricordaLarghezze();
    {
        const GrigliaFerma ferma(DBGrid1);
        m_sorgente->chiudi();
        {
            TAzioniForm finestra(*m_editor, statement, colonne, this, m_context->NomeProgetto);
            finestra.exec();
        }
        riapri();
    }
    aggiornaConteggio();
}

void TFormEdTab::SostituzioneAccenti1Click()
{
    if (!primaDiRicaricare())
        return;
    const QStringList statement = statementGriglia();
    ricordaLarghezze();
    const GrigliaFerma ferma(DBGrid1);
    if (m_sorgente)
        m_sorgente->chiudi();
    {
        TSostApForm finestra(m_editor.get(), statement, this);
        finestra.exec();
    }
    riapri();
}

void TFormEdTab::EditaCampo(int colonna)
{
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid() || !m_editor)
        return;
    const QString nome = m_sorgente->colonna(colonna).name;
    TEditMemoForm finestra(nome, db::toText(m_modello->valore(i.row(), colonna)), m_context->NomeProgetto, this);
    if (finestra.exec() != QDialog::Accepted)
        return;
    m_modello->setData(m_modello->index(i.row(), colonna), finestra.testo(), Qt::EditRole);
}

int TFormEdTab::InserisciRiga()
{
    return m_righe->inserisci();
}
int TFormEdTab::AggiungiRiga()
{
    return m_righe->aggiungi();
}
bool TFormEdTab::CancellaRiga()
{
    return m_righe->cancella();
}
bool TFormEdTab::salvaRigheNuove()
{
    return m_righe->salvaNuove();
}

bool TFormEdTab::primaDiRicaricare()
{
    if (!salvaRigheNuove())
        return false;
    // A value the server refused on a stored row lives only in the grid:
    // reading the rows again would drop it without a word.
    return !m_modello->haModificheNonSalvate()
           || platform::confirm(QStringLiteral("Ci sono modifiche non salvate che andranno perse. Continuare?"));
}

void TFormEdTab::contoVariato(int differenza)
{
    // The shown count has its thousands points (1.234).
    static const QRegularExpression conto(
        QStringLiteral("^(Record presenti tabella .* : )(\\d{1,3}(?:\\.\\d{3})*)(    )$"));
    const QRegularExpressionMatch m = conto.match(Panel2->text());
    if (!m.hasMatch())
        return;
    const std::optional<qint64> n = TGenProForm::numeroIntero(m.captured(2));
    if (n)
        aggiornaStato(m.captured(1) + conteggio(std::max<qint64>(0, *n + differenza)) + m.captured(3));
}

QWidget *TFormEdTab::cellaInModifica() const
{
    // The delegate's editor lives on the viewport, the only widget shown
    // there (a closed one is hidden before it goes).
    for (QWidget *w : DBGrid1->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}

void TFormEdTab::chiudiCella(QWidget *cella, bool memorizza)
{
    if (memorizza)
        QMetaObject::invokeMethod(DBGrid1, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, cella));
    QMetaObject::invokeMethod(DBGrid1, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, cella),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, memorizza
                                                                            ? QAbstractItemDelegate::NoHint
                                                                            : QAbstractItemDelegate::RevertModelCache));
}

bool TFormEdTab::puoChiudere()
{
    // A cell being typed into, a new row, a value the server refused: the
    // user says whether they are stored or dropped. Closing never stores
    // them by itself: one may close to abandon a mistaken edit.
    QPointer<QWidget> cella = cellaInModifica();
    if (!cella && !m_modello->haModificheNonSalvate())
        return true;
    // The box takes the focus from the cell, and a cell that loses the
    // focus gives its text to the row and closes (the grid's delegate
    // watches it): the question would come after the fact, and the closed
    // cell would be gone under the answer. The delegate looks away while
    // the question is up.
    QAbstractItemDelegate *delegato = cella ? DBGrid1->itemDelegateForIndex(DBGrid1->currentIndex()) : nullptr;
    if (delegato)
        cella->removeEventFilter(delegato);
    const platform::Answer risposta =
        platform::confirmYesNoCancel(QStringLiteral("Ci sono modifiche in corso. Memorizzarle prima di chiudere?"));
    if (delegato && cella)
        cella->installEventFilter(delegato);
    if (risposta == platform::Answer::Cancel) {
        if (cella)
            cella->setFocus();
        return false;
    }
    if (risposta == platform::Answer::No) {
        if (cella)
            chiudiCella(cella, false);
        return true;
    }
    if (cella)
        chiudiCella(cella, true); // a refusal is shown as the cell's own
    if (!salvaRigheNuove())
        return false;
    if (m_modello->haModificheNonSalvate()) {
        platform::warning(QStringLiteral("Alcune modifiche non sono state memorizzate: correggerle, o annullarle con "
                                         "Esc, prima di chiudere"));
        return false;
    }
    return true;
}

// Closing by the title bar comes here too (QDialog's close goes through
// reject), so the question is asked once.
void TFormEdTab::reject()
{
    if (puoChiudere())
        QDialog::reject();
}

// Esc after a save the server refused gives up the edit of that row, from
// wherever the focus went after the error box: the editor closes only
// when nothing is pending on the current row.
void TFormEdTab::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex corrente = DBGrid1->currentIndex();
    if (event->key() == Qt::Key_Escape && corrente.isValid() && m_modello->haRifiutiRiga(corrente.row())) {
        m_modello->annullaRifiutiRiga(corrente.row());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormEdTab::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3)
        ButtonF3RipetiClick();
    else if (event->key() == Qt::Key_F5)
        BottonF5ZeriClick();
    else
        QDialog::keyReleaseEvent(event);
}

} // namespace vardof::tabletools
