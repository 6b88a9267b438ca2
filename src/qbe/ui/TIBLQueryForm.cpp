#include "qbe/ui/TIBLQueryForm.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "params/TTabXForm.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "qbe/ChiusuraStorico.h"
#include "qbe/NavigatoreCatena.h"
#include "qbe/TIBFQuerForm.h"
#include "qbe/ValidazioneRisposta.h"
#include "qbe/ui/AnswerModel.h"
#include "qbe/ui/GrigliaQuery.h"
#include "qbe/ui/InterrogationModel.h"
#include "qbe/ui/TAppoggioQuerForm.h"
#include "qbe/ui/TabRecTmp.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace vardof::qbe {

namespace {

const QString kMsgChiudereDopoRitorno =
    QStringLiteral("Si è tornati alla prima query. Chiudere la finestra della query?");

QFont fontFinestra()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    return f;
}

const QString kMsgMemorizzareGenerica =
    QStringLiteral("La query non è memorizzata nello storico. Memorizzarla prima di chiudere?");

} // namespace

TIBLQueryForm::TIBLQueryForm(QWidget *owner, int numeroUtente, db::Attachment &connessione,
                             db::Transaction &transazione, const QString &ditta, const QString &directory,
                             const QString &directoryBin, const QString &tabella)
    : QDialog(owner)
    , m_utente(numeroUtente)
    , m_connessione(connessione)
    , m_transazione(transazione)
    , m_traStorico(connessione)
    , m_ditta(ditta)
    , m_tabella(tabella)
    , m_directory(directory)
    , m_directoryBin(directoryBin)
    , m_fileImpostazioni(context::TTabForm::PercorsoFileImpostazioni())
    , m_facciaInterrogazione(*this)
    , m_facciaRisposta(*this)
{
    setWindowTitle(QStringLiteral("Query - Ditta: ") + ditta);
    setFont(fontFinestra());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(640, 650);

    m_tabRec = new TabRecTmp(this);
    m_engine = std::make_unique<TIBFQuerForm>(m_utente, m_connessione, m_transazione, m_connessione, m_traStorico,
                                              m_tabInt, m_tabella, m_sessione, m_directory, m_ditta, m_avvisi);
    m_storico = std::make_unique<StoricoQuery>(m_traStorico);
    m_catena = std::make_unique<NavigatoreCatena>(m_utente, *m_engine, *m_storico, m_connessione, m_traStorico,
                                                  m_tabInt, m_risposta, m_tabella, m_sessione, m_avvisi);
    installaValidazioni();
    // A compatible saved appearance goes on the grid once the answer face
    // has laid out its columns.
    m_engine->setApplicaAspetto([this](TabRispTmp &, const RigheAspetto &aspetto) { m_aspettoDaApplicare = aspetto; });
    m_intModel = new InterrogationModel(m_tabInt, this);
    m_answerModel = new AnswerModel(m_risposta, m_sessione.codici(), this);
    connect(m_answerModel, &AnswerModel::fetchFailed, this,
            [this](const QString &testo) { m_facciaRisposta.mostraErroreLettura(testo); });
    connect(m_answerModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int primo, int ultimo) { m_facciaRisposta.numeriInteri(primo, ultimo); });
    connect(m_answerModel, &QAbstractItemModel::modelReset, this,
            [this] { m_facciaRisposta.numeriInteri(0, m_answerModel->rowCount() - 1); });

    disponiFacce();

    try {
        m_engine->RiempiTabIntTmp(m_tabInt, m_tabella);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Impossibile leggere le colonne della tabella ") + m_tabella, e.message());
    }
    m_tabInt.sortByNumero();
    m_intModel->reset();
    m_facciaInterrogazione.vaiARiga(m_tabInt.isEmpty() ? -1 : 0);

    // The answer face starts hidden, with its legend.
    Panel1->hide();
    Panel2->hide();
    DBGrid2->hide();
    for (QLabel *l : LegendaRisposta)
        l->hide();
    // Enter belongs to the grids (it ends a condition being typed), never
    // to a button.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    apriStoreParametri();
    SettaggioControlli();
    // The whole application's events pass this window's filter (the buttons'
    // clicks, any key or click that ends a run of F11 presses).
    qApp->installEventFilter(this);
}

void TIBLQueryForm::installaValidazioni()
{
    // Moving forward over a query that exists checks that the query that
    // follows still suits the new answer; a stored query closed after a
    // change is checked the same way before its save is offered.
    m_catena->setValidazione([this](const SessioneQuery &s, TabRispTmp &risposta, TabIntTmp &tab) {
        return qbe::ValidazioneNuovaRisposta(*m_storico, s.codice1Aspetto(), s.codice2Aspetto(),
                                             colonneRisposta(risposta), tab,
                                             [this](const QString &q) { return chiedi(q); })
            .accettata;
    });
    ValidazioneNuovaRisposta = [this] {
        try {
            return ValidazioneSuccessiva(*m_storico, codice1Corrente(), codice2Corrente(), colonneRisposta(m_risposta),
                                         m_tabInt, [this](const QString &q) { return chiedi(q); })
                .accettata;
        } catch (const db::Error &e) {
            erroreStorico(QStringLiteral("Errore durante il controllo delle query successive"), e.message());
            return false;
        }
    };
}

void TIBLQueryForm::disponiFacce()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_facciaRisposta.costruisci(); // Panel2, Panel1 and DBGrid2
    m_facciaInterrogazione.costruisci();
    costruisciMenu();

    auto *centro = new QHBoxLayout;
    centro->setContentsMargins(0, 0, 0, 0);
    centro->setSpacing(0);
    centro->addWidget(Panel5, 1);
    centro->addWidget(Panel4);
    layout->addWidget(Panel2);
    layout->addLayout(centro, 1);
    layout->addWidget(Panel1);
}

TIBLQueryForm::~TIBLQueryForm()
{
    FormClose();
}

void TIBLQueryForm::setModoStorico(int codice1, double codice2, const QString &nomeExport)
{
    m_sessione.setChiaveStorico(codice1, codice2);
    m_nomeExport = nomeExport;
}

void TIBLQueryForm::costruisciMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Precedente1 = PopupMenu1->addAction(QStringLiteral("Precedente"));
    Precedente1->setShortcut(QKeySequence(Qt::Key_F11));
    Successiva1 = PopupMenu1->addAction(QStringLiteral("Successiva"));
    Successiva1->setShortcut(QKeySequence(Qt::Key_F12));
    CopiaSqlnelclipboard1 = PopupMenu1->addAction(QStringLiteral("Copia Sql nel clipboard"));
    Inseriscisomma1 = PopupMenu1->addAction(QStringLiteral("Inserisci somma con raggruppamento corrente"));
    Precedente1->setObjectName(QStringLiteral("Precedente1"));
    Successiva1->setObjectName(QStringLiteral("Successiva1"));
    CopiaSqlnelclipboard1->setObjectName(QStringLiteral("CopiaSqlnelclipboard1"));
    Inseriscisomma1->setObjectName(QStringLiteral("Inseriscisomma1"));
    // The keys act from anywhere in the window, once per press; on the
    // answer face they do nothing.
    for (QAction *a : {Precedente1, Successiva1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // A key held down is one press: it never walks back and then closes.
        a->setAutoRepeat(false);
        addAction(a);
    }
    connect(Precedente1, &QAction::triggered, this, &TIBLQueryForm::Precedente1Click);
    connect(Successiva1, &QAction::triggered, this, &TIBLQueryForm::Successiva1Click);
    connect(CopiaSqlnelclipboard1, &QAction::triggered, this, &TIBLQueryForm::CopiaSqlnelclipboard1Click);
    connect(Inseriscisomma1, &QAction::triggered, this, &TIBLQueryForm::Inseriscisomma1Click);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (DBGrid1->contextMenuPolicy() == Qt::CustomContextMenu)
            PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos));
    });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    connect(DBGrid2, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!PopupMenu2->isEmpty())
            PopupMenu2->popup(DBGrid2->viewport()->mapToGlobal(pos));
    });
}

void TIBLQueryForm::apriStoreParametri()
{
    if (m_utente == 0)
        return;
    try {
        auto store = std::make_unique<params::TTabXForm>(m_avvisi);
        if (!store->userDatabaseOpen())
            return;
        store->SetUserPerNum(m_utente);
        const QString utente = QString::number(m_utente);
        store->Inserisci(QStringLiteral("OSL"), QStringLiteral("Archivio"), QString(),
                         store->CaricaParametro(QStringLiteral("Archivio")), QString(), QString(), QString(), QString(),
                         utente);
        store->Inserisci(QStringLiteral("OSL"), QStringLiteral("TempDir"), QString(),
                         store->CaricaParametro(QStringLiteral("Directory tabelle temporanee")), QString(), QString(),
                         QString(), QString(), utente);
        m_store = std::move(store);
    } catch (const db::Error &) {
        // Without the user's store the remembered options read as empty.
        m_store.reset();
    }
}

QString TIBLQueryForm::CaricaParametro(const QString &nome)
{
    if (m_utente != 0) {
        if (!m_store)
            return QString();
        try {
            return m_store->CaricaParametro(nome);
        } catch (const db::Error &) {
            return QString();
        }
    }
    return platform::IniFile(m_fileImpostazioni).readString(m_ditta, nome);
}

bool TIBLQueryForm::rispostaVisibile() const
{
    return !Panel2->isHidden();
}

void TIBLQueryForm::SettaggioControlli()
{
    const bool risposta = !Panel2->isHidden();
    const bool interrogazione = !Panel4->isHidden();
    for (QPushButton *b : Panel2->findChildren<QPushButton *>())
        b->setEnabled(risposta && !m_nonCollegati.contains(b));
    for (QPushButton *b : Panel4->findChildren<QPushButton *>())
        b->setEnabled(interrogazione && !m_nonCollegati.contains(b));
    if (m_facciaRisposta.singoloRecord()) {
        for (QPushButton *b : {ButtonSomma, ButtonOrdina, ButtonEsporta, ButtonGrafico, ButtonRitornaQuery})
            b->setEnabled(false);
    }
}

void TIBLQueryForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_attivata) {
        m_attivata = true;
        // After the window is on screen, as activation would be.
        QTimer::singleShot(0, this, &TIBLQueryForm::FormActivate);
    }
}

void TIBLQueryForm::FormActivate()
{
    if (EsportazioneInCorso || m_chiusa)
        return;
    SettaggioControlli();
    if (sessione().modoStorico())
        CheckArchiviStorico();
    if (m_eseguiAllApertura) {
        m_tabInt.setCurrentRow(DBGrid1->currentIndex().row());
        if (m_engine->EseguiInterrogazione(m_tabInt, m_tabella, m_risposta)) {
            m_eseguita = true;
            SettaFormRisposta();
        } else {
            m_answerModel->reset();
        }
    }
}

bool TIBLQueryForm::ControlloRispostaCollegata()
{
    return true;
}

void TIBLQueryForm::ButtonEseguiInterrogazioneClick()
{
    eseguiInterrogazione();
}

bool TIBLQueryForm::eseguiInterrogazione()
{
    DBGrid1->postEdit();
    if (const QString suggerimento = suggerimentoConfronto(m_tabInt); !suggerimento.isEmpty()) {
        platform::warning(suggerimento);
        return false;
    }
    m_engine->setModoClipboard(false);
    if (!ControlloRispostaCollegata())
        return false;
    // The old answer's cursor dies with the transaction: let go of it first.
    m_risposta.close();
    m_answerModel->reset();
    try {
        if (m_traStorico.isActive())
            m_traStorico.commitRetaining();
        if (m_transazione.isActive())
            m_transazione.rollback();
        m_transazione.start();
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore durante il riavvio della transazione"), e.message());
        return false;
    }
    m_tabInt.setCurrentRow(DBGrid1->currentIndex().row());
    m_aspettoDaApplicare.reset();
    const bool ok = m_engine->EseguiInterrogazione(m_tabInt, m_tabella, m_risposta);
    m_facciaInterrogazione.vaiARiga(m_tabInt.currentRow());
    m_eseguita = m_eseguita || ok;
    if (ok)
        SettaFormRisposta();
    else
        m_answerModel->reset();
    return ok;
}

void TIBLQueryForm::SettaFormRisposta()
{
    // The grid that shows takes the focus before anything hides: a grid
    // hidden with the focus passes it on as a Tab would, moving its own
    // current cell on by one.
    DBGrid2->show();
    DBGrid2->setFocus();
    Panel4->hide();
    Panel1->show();
    Panel2->show();
    SettaggioControlli();
    for (QLabel *l : LegendaRisposta)
        l->show();
    DBGrid1->hide();
    DBGrid1->setContextMenuPolicy(Qt::NoContextMenu);
    LayoutCorrente = false;

    m_facciaRisposta.prepara();
    DBGrid2->setFocus();
    m_cambioFaccia.restart();
}

void TIBLQueryForm::mostraInterrogazione()
{
    // Focus first, as on the way to the answer: the interrogation's current
    // cell is where the user left it.
    DBGrid1->show();
    DBGrid1->setFocus();
    for (QLabel *l : LegendaRisposta)
        l->hide();
    Panel1->hide();
    Panel2->hide();
    Panel4->show();
    SettaggioControlli();
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid2->hide();
    m_cambioFaccia.restart();
}

void TIBLQueryForm::ButtonRitornaQueryClick()
{
    if (m_facciaRisposta.singoloRecord())
        m_facciaRisposta.alternaUnRecord();
    const bool aspettoMemorizzato =
        sessione().modoStorico() && sessione().codice1() != querystore::kCodice1SenzaAspetto;
    // A generic query that may be stored on closing keeps its look too.
    if (aspettoMemorizzato || m_nuovaQueryStorico)
        m_facciaRisposta.salvaAspetto();
    mostraInterrogazione();

    if (!aspettoMemorizzato || m_tabAspRTmp.empty())
        return;
    const int c1 = codice1Corrente();
    const double c2 = codice2Corrente();
    try {
        if (!m_storico->ControllaAspettoSalvato(c1, c2, m_tabAspRTmp))
            return;
    } catch (const db::Error &e) {
        erroreStorico(QStringLiteral("Errore durante la lettura dell'aspetto memorizzato"), e.message());
        return;
    }
    if (!platform::confirmOkCancel(QStringLiteral("Aggiornare lo storico aspetto?")))
        return;
    try {
        m_storico->SalvaAspettoSuStorico(c1, c2, m_tabAspRTmp);
    } catch (const db::Error &e) {
        erroreStorico(QStringLiteral("Errore durante il salvataggio dell'aspetto"), e.message());
    }
}

void TIBLQueryForm::ButtonChiudiClick()
{
    m_intModel->setModificaInterna(true);
    DBGrid1->postEdit();
    const bool chiudibile = sessione().modoStorico() ? ChiusuraStorico() : ChiusuraGenerica();
    m_intModel->setModificaInterna(false);
    if (!chiudibile)
        return;
    // Above level 0 closing goes back to the query before.
    if (livello() > 0) {
        PassaAQueryPrecedente(false);
        return;
    }
    m_chiusa = true;
    FormClose();
    QDialog::reject();
}

void TIBLQueryForm::reject()
{
    ButtonChiudiClick();
}

void TIBLQueryForm::keyPressEvent(QKeyEvent *event)
{
    // Esc cancels the cell being edited (the grid's editor takes it first)
    // and nothing more: the conditions typed are not thrown away with the
    // window by a key pressed once too often. "&Chiudi" closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TIBLQueryForm::FormClose()
{
    m_risposta.close();
    if (m_answerModel)
        m_answerModel->reset();
    try {
        if (m_traStorico.isActive())
            m_traStorico.commit();
    } catch (const db::Error &) {
        // Nothing of ours is pending there: the rows are written elsewhere.
    }
    m_store.reset();
}

void TIBLQueryForm::ButtonCappottaClick()
{
    m_facciaRisposta.alternaUnRecord();
}

void TIBLQueryForm::CopiaSqlnelclipboard1Click()
{
    DBGrid1->postEdit();
    m_engine->setModoClipboard(true);
    if (!ControlloRispostaCollegata())
        return;
    m_tabInt.setCurrentRow(DBGrid1->currentIndex().row());
    const bool ok = m_engine->EseguiInterrogazione(m_tabInt, m_tabella, m_risposta);
    // Composing replaced the answer's text: the grid has nothing open now.
    m_answerModel->reset();
    m_facciaInterrogazione.vaiARiga(m_tabInt.currentRow());
    if (!ok)
        return;
    TAppoggioQuerForm appoggio(*m_engine, this);
    if (appoggio.exec() == QDialog::Accepted)
        platform::showMessage(QStringLiteral("Script SQL copiato!"));
}

// ---- stored interrogation and appearance ------------------------------------

void TIBLQueryForm::erroreStorico(const QString &lead, const QString &serverMessage)
{
    platform::error(lead, serverMessage);
}

void TIBLQueryForm::aggiornaLegendaCatena()
{
    LabelPrec->setVisible(sessione().precedente());
    LabelSucc->setVisible(sessione().successiva());
}

void TIBLQueryForm::CheckArchiviStorico()
{
    m_sessione.azzeraIndicatori();
    try {
        m_storico->RecuperaInterrogazionedaStorico(m_sessione.codice1(), m_sessione.codice2(), m_tabInt, m_sessione);
        m_storico->InizializzaRaggruppa(m_sessione.codice1(), m_sessione.codice2(), m_sessione.codici());
    } catch (const db::Error &e) {
        erroreStorico(QStringLiteral("Errore durante la lettura della query memorizzata"), e.message());
    }
    m_intModel->reset();
    m_facciaInterrogazione.vaiARiga(m_tabInt.isEmpty() ? -1 : 0);
    aggiornaLegendaCatena();
}

bool TIBLQueryForm::ChiusuraStorico()
{
    PassiChiusura passi;
    passi.eseguiInterrogazione = [this] { return eseguiInterrogazione(); };
    if (ValidazioneNuovaRisposta)
        passi.validaRisposta = [this] {
            if (ValidazioneNuovaRisposta())
                return true;
            m_intModel->reset();
            return false;
        };
    return qbe::ChiusuraStorico(*m_storico, m_avvisi).esegui(codice1Corrente(), codice2Corrente(), m_tabInt, passi);
}

// ---- habits: a double click on the face switch, F11 once too often at the
// end of a chain, a query on a table closed without ever being stored ------

bool TIBLQueryForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseButtonDblClick && tipo != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // "&Ritorna a Query" stands where "&Esegui Query" was: the second click
    // of a double click on one would land on the other once the faces have
    // switched. A click within the double-click time of the switch is that
    // second click, and is not taken.
    if (tipo != QEvent::KeyPress && (watched == ButtonEseguiInterrogazione || watched == ButtonRitornaQuery)
        && m_cambioFaccia.isValid() && m_cambioFaccia.elapsed() < QApplication::doubleClickInterval())
        return true;
    // Anything else the user does in this window ends a run of F11 presses.
    if (m_f11HaRisalito) {
        auto *w = qobject_cast<QWidget *>(watched);
        const bool f11 = tipo == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F11;
        if (w && w->window() == this && !f11)
            m_f11HaRisalito = false;
    }
    return QDialog::eventFilter(watched, event);
}

bool TIBLQueryForm::ChiusuraGenerica()
{
    if (!m_nuovaQueryStorico || !m_eseguita)
        return true;
    if (!platform::confirmOkCancel(kMsgMemorizzareGenerica))
        return true;
    if (rispostaVisibile() && !singoloRecord())
        SalvaAspetto();
    const RigheAspetto aspetto = m_tabAspRTmp;
    int codice = 0;
    try {
        codice = m_nuovaQueryStorico([this, &aspetto](int nuovo) {
            m_storico->SalvaInterrogazioneSuStorico(querystore::kCodice1Storico, nuovo, m_tabInt);
            if (!aspetto.empty())
                m_storico->SalvaAspettoSuStorico(querystore::kCodice1Storico, nuovo, aspetto);
        });
    } catch (const db::Error &e) {
        // Nothing was stored: the window stays open with the query.
        erroreStorico(QStringLiteral("Errore durante il salvataggio della query"), e.message());
        return false;
    }
    // Cancelled while the registry asked for what it needs: the query is
    // still on screen, to be closed again or stored later.
    return codice != 0;
}

// ---- ordering, totals, sums ----------------------------------------------------

void TIBLQueryForm::ButtonCountClick()
{
    m_facciaInterrogazione.aggregato(true);
}

void TIBLQueryForm::ButtonSumClick()
{
    m_facciaInterrogazione.aggregato(false);
}

// ---- condition helpers ---------------------------------------------------------

core::ValueType TIBLQueryForm::tipoValore(const QString &nome) const
{
    // A column that cannot be found is written as a text, as ever.
    return m_engine->tipoColonna(nome).valore.value_or(core::ValueType::text());
}

// ---- added tables, advanced processing, chains ---------------------------------

bool TIBLQueryForm::chiedi(const QString &domanda)
{
    return platform::confirmOkCancel(domanda);
}

void TIBLQueryForm::chiudiRisposta()
{
    if (m_facciaRisposta.singoloRecord())
        m_facciaRisposta.alternaUnRecord();
    m_risposta.close();
    m_answerModel->reset();
}

bool TIBLQueryForm::semaforoCatenaPreso() const
{
    return m_catena->semaforoPreso();
}

bool TIBLQueryForm::PrendiSemaforoCatena()
{
    return m_catena->prendiSemaforo();
}

void TIBLQueryForm::preparaMovimento()
{
    m_intModel->setModificaInterna(true);
    DBGrid1->postEdit();
    chiudiRisposta();
}

void TIBLQueryForm::dopoMovimentoCatena()
{
    m_corrente = &m_catena->sessione();
    m_engine->setSessione(*m_corrente);
    m_answerModel->setCodici(m_corrente->codici());
    try {
        m_storico->InizializzaRaggruppa(codice1Corrente(), codice2Corrente(), m_corrente->codici());
    } catch (const db::Error &e) {
        erroreStorico(QStringLiteral("Errore durante la lettura dell'aspetto memorizzato"), e.message());
    }
    if (rispostaVisibile()) {
        // The answer on screen belonged to the query left behind.
        mostraInterrogazione();
    }
    m_answerModel->reset();
    m_intModel->reset();
    m_facciaInterrogazione.vaiARiga(m_tabInt.isEmpty() ? -1 : 0);
    aggiornaLegendaCatena();
    m_intModel->setModificaInterna(false);
}

void TIBLQueryForm::PassaAQuerySuccessiva()
{
    preparaMovimento();
    m_tabInt.setCurrentRow(DBGrid1->currentIndex().row());
    m_catena->passaASuccessiva();
    dopoMovimentoCatena();
}

void TIBLQueryForm::PassaAQueryPrecedente(bool ask)
{
    preparaMovimento();
    m_catena->passaAPrecedente(ask);
    dopoMovimentoCatena();
}

void TIBLQueryForm::EliminaUltimaQuerySuccessiva()
{
    preparaMovimento();
    m_catena->eliminaUltimaSuccessiva();
    dopoMovimentoCatena();
}

void TIBLQueryForm::Precedente1Click()
{
    if (rispostaVisibile() || Panel4->isHidden())
        return;
    if (sessione().catena() && livello() > 0 && !LabelPrec->isHidden()) {
        PassaAQueryPrecedente(true);
        m_f11HaRisalito = livello() == 0;
        return;
    }
    // F11 again right after the F11 that came back to the first query (no
    // other key or click between) is asked about: pressed twice from the
    // chained query it would otherwise close the whole window.
    if (m_f11HaRisalito) {
        m_f11HaRisalito = false;
        if (!platform::confirm(kMsgChiudereDopoRitorno))
            return;
    }
    ButtonChiudiClick();
}

void TIBLQueryForm::Successiva1Click()
{
    if (rispostaVisibile() || Panel4->isHidden())
        return;
    DBGrid1->postEdit();
    bool marcatore = false;
    for (const RigaInt &r : m_tabInt.righe())
        marcatore = marcatore || r.Mostra == MostraCatena;
    if (marcatore) {
        if (!PrendiSemaforoCatena())
            return;
        if (!LabelSucc->isHidden()) {
            PassaAQuerySuccessiva();
            return;
        }
    }
    // Through the button: an opener that gave it another meaning (the
    // table editor's "&Ritorna") gets the key too.
    ButtonEseguiInterrogazione->click();
}

} // namespace vardof::qbe
