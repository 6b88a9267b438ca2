/*
 * A modal dialog that lists the entries of one classification (1 or 2, kept in m_n) and lets the
 * user add, rename and delete them. The constructor builds the controls and creates the source.
 * Only when the context is connected and CheckTabQueryClass succeeds does it bind the source to
 * the context's transaction, open the list and show the current row; m_pronta records that
 * readiness. Each change calls a function from Classificazioni on that transaction, then closes
 * and reopens the source and selects the affected row. The grid's Tag property, 1 during a search,
 * keeps the SQL rebuild and the layout save from running mid-search.
 */
#include "storedqueries/ui/TQueryClassForm.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/Messages.h"
#include "platform/RunFeedback.h"
#include "platform/widgets/Bottone.h"
#include "storedqueries/Classificazioni.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace vardof::storedqueries {

namespace {

QLineEdit *campoLettura(QWidget *parent, const char *nome)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // Dark, as fields that only show the current row.
    QPalette p = e->palette();
    // The fields use a fixed dark grey base with white text regardless of the system palette.
    p.setColor(QPalette::Base, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Text, Qt::white);
    e->setPalette(p);
    return e;
}

} // namespace

TQueryClassForm::TQueryClassForm(int userNumber, int classificazione, context::TTabForm *context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_utente(userNumber)
    , m_n(classificazione)
{
    setObjectName(QStringLiteral("QueryClassForm"));
    // The title shows the classification number followed by the project name.
    setWindowTitle(QStringLiteral("Classificazioni %1 - Ditta: ").arg(m_n) + context->NomeProgetto);
    setModal(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);

    creaControlli();

    // The source is created before the early returns, so the destructor, righe and posiziona
    // always have one to call.
    m_query = new grid::SorgenteQuery(this);
    if (!m_context->isConnected())
        return;
    platform::MessageBoxFeedback avvisi;
    // If the check fails, the dialog keeps its controls but no list is opened, and ButtonNuovo
    // returns at once.
    m_pronta = CheckTabQueryClass(m_context->transaction(), m_n, avvisi);
    if (!m_pronta)
        return;
    m_query->collega(m_context->database(), m_context->transaction());

    apriLista();
    aggiornaCampi();
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TQueryClassForm::creaControlli()
{
    auto *layout = new QVBoxLayout(this);
    auto *alto = new QHBoxLayout;
    auto *campi = new QGridLayout;
    ButtonCodice = platform::bottone(this, "ButtonCodice", QStringLiteral("Codice"), platform::Invio::AlBottone);
    ButtonDescrizione =
        platform::bottone(this, "ButtonDescrizione", QStringLiteral("Descrizione"), platform::Invio::AlBottone);
    for (QPushButton *b : {ButtonCodice, ButtonDescrizione})
        b->setFocusPolicy(Qt::NoFocus);
    CODICE = campoLettura(this, "CODICE");
    DESCRIZIONE = campoLettura(this, "DESCRIZIONE");
    CODICE->setMaximumWidth(90);
    campi->addWidget(ButtonCodice, 0, 0);
    campi->addWidget(ButtonDescrizione, 0, 1);
    campi->addWidget(CODICE, 1, 0);
    campi->addWidget(DESCRIZIONE, 1, 1);
    campi->setColumnStretch(1, 1);
    alto->addLayout(campi, 1);
    auto *bottoni = new QGridLayout;
    ButtonNuovo = platform::bottone(this, "ButtonNuovo", QStringLiteral("Nuovo"), platform::Invio::AlBottone);
    ButtonEdit = platform::bottone(this, "ButtonEdit", QStringLiteral("Edit"), platform::Invio::AlBottone);
    ButtonElimina = platform::bottone(this, "ButtonElimina", QStringLiteral("Elimina"), platform::Invio::AlBottone);
    ButtonChiudi = platform::bottone(this, "ButtonChiudi", QStringLiteral("Chiudi"), platform::Invio::AlBottone);
    bottoni->addWidget(ButtonNuovo, 0, 0);
    bottoni->addWidget(ButtonEdit, 0, 1);
    bottoni->addWidget(ButtonElimina, 1, 0);
    bottoni->addWidget(ButtonChiudi, 1, 1);
    alto->addLayout(bottoni);
    layout->addLayout(alto);

    GridQueryClass = new grid::TQmtGrid(this);
    GridQueryClass->setObjectName(QStringLiteral("GridQueryClass"));
    GridQueryClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(GridQueryClass, 1);
    resize(460, 380);

    connect(ButtonNuovo, &QPushButton::clicked, this, &TQueryClassForm::ButtonNuovoClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &TQueryClassForm::ButtonEditClick);
    connect(ButtonElimina, &QPushButton::clicked, this, &TQueryClassForm::ButtonEliminaClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &TQueryClassForm::ButtonChiudiClick);
    connect(GridQueryClass, &grid::TQmtGrid::OnInizioRicerca, this, &TQueryClassForm::GridQueryClassInizioRicerca);
    connect(GridQueryClass, &grid::TQmtGrid::OnFineRicerca, this, &TQueryClassForm::GridQueryClassFineRicerca);
    // Every change of current row copies the code and description into the two dark fields.
    connect(GridQueryClass, &grid::TQmtGrid::rigaCorrenteCambiata, this, &TQueryClassForm::aggiornaCampi);
}

void TQueryClassForm::apriLista()
{
    GridQueryClass->CodiceProgetto = m_context->CodiceProgetto;
    // The grid situation is the context's class-1 setting when m_n is 1, and class 2 otherwise.
    GridQueryClass->setSituazione(m_n == 1 ? m_context->SituazioneClass1 : m_context->SituazioneClass2);
    GridQueryClass->Utente = m_utente;
    m_query->primaDellApertura = [this](grid::SorgenteDati &) {
        if (ricercaInCorso())
            return;
        // The query selects every column of the classification's table and is built line by line,
        // the same list given to the grid as its initial SQL.
        const QStringList sql{QStringLiteral("SELECT"), QStringLiteral("  *"), QStringLiteral("FROM"),
                              QStringLiteral("  ") + tabellaClassificazione(m_n)};
        m_query->SQL() = sql;
        GridQueryClass->SQLIniziale = sql;
        GridQueryClass->CaricaAspetto();
    };
    m_query->primaDellaChiusura = [this](grid::SorgenteDati &s) {
        if (!ricercaInCorso() && s.eAperta() && !GridQueryClass->AspettoInModifica())
            GridQueryClass->SalvaAspetto();
    };
    GridQueryClass->DatabaseImpostazioni = &m_context->database();
    GridQueryClass->TabellaPiccola = true;
    GridQueryClass->DirBin = m_context->DirectoryBin;
    GridQueryClass->SezioneImpostazioni = m_context->NomeProgetto;
    GridQueryClass->AbilitaRicerca = true;
    try {
        // The layout tables must be there before the grid reads the user's settings.
        GridQueryClass->CreaTabelleAspetto();
        GridQueryClass->SetSorgenteDati(m_query);
        m_query->apri();
        // posiziona(-1) runs only when the result has columns; it selects the first row.
        if (m_query->numeroColonne() > 0)
            posiziona(-1);
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
}

TQueryClassForm::~TQueryClassForm()
{
    // Closing runs primaDellaChiusura, which may save the layout. A db::Error there is swallowed
    // so the destructor does not throw.
    try {
        m_query->chiudi();
    } catch (const db::Error &) {
        // The layout could not be saved: the window goes anyway.
    }
}

bool TQueryClassForm::ricercaInCorso() const
{
    return GridQueryClass->property("Tag").toInt() != 0;
}

void TQueryClassForm::GridQueryClassInizioRicerca()
{
    GridQueryClass->setProperty("Tag", 1);
}

void TQueryClassForm::GridQueryClassFineRicerca()
{
    GridQueryClass->setProperty("Tag", 0);
}

QList<QPair<int, QString>> TQueryClassForm::righe() const
{
    QList<QPair<int, QString>> out;
    if (!m_query->eAperta())
        return out;
    // All rows are fetched first, so the pairs of code and description cover the whole result; a
    // closed source gives an empty list.
    GridQueryClass->modello()->fetchAll();
    const int c = m_query->indiceCampo(QStringLiteral("CODICE"));
    const int d = m_query->indiceCampo(QStringLiteral("DESCRIZIONE"));
    for (int r = 0; r < m_query->righeLette(); ++r)
        out.append({int(db::toInt64(*m_query->valore(r, c)).value_or(0)), db::toText(m_query->valore(r, d))});
    return out;
}

bool TQueryClassForm::posiziona(int codice)
{
    if (!m_query->eAperta())
        return false;
    const QList<QPair<int, QString>> tutte = righe();
    for (int r = 0; r < tutte.size(); ++r) {
        // A negative codice matches the first row; otherwise the first row with that code. The
        // fields are refreshed whether or not a row is found.
        if (codice < 0 || tutte[r].first == codice) {
            GridQueryClass->setCurrentIndex(GridQueryClass->modello()->index(r, 0));
            aggiornaCampi();
            return true;
        }
    }
    aggiornaCampi();
    return false;
}

bool TQueryClassForm::rigaCorrente(int &codice, QString &descrizione) const
{
    const int r = GridQueryClass->rigaCorrente();
    // On false, codice and descrizione are left as the caller passed them.
    if (!m_query->eAperta() || r < 0 || r >= m_query->righeLette())
        return false;
    codice = int(db::toInt64(*m_query->valore(r, m_query->indiceCampo(QStringLiteral("CODICE")))).value_or(0));
    descrizione = db::toText(m_query->valore(r, m_query->indiceCampo(QStringLiteral("DESCRIZIONE"))));
    return true;
}

void TQueryClassForm::aggiornaCampi()
{
    int codice = 0;
    QString descrizione;
    if (rigaCorrente(codice, descrizione)) {
        CODICE->setText(QString::number(codice));
        DESCRIZIONE->setText(descrizione);
    } else {
        CODICE->clear();
        DESCRIZIONE->clear();
    }
}

void TQueryClassForm::riapri()
{
    // Reopening reruns primaDellApertura, which rebuilds the SQL and reloads the layout unless a
    // search is running. Errors propagate to the callers, which catch db::Error.
    m_query->chiudi();
    m_query->apri();
}

std::optional<QString> TQueryClassForm::chiediDescrizione(bool nuovo, const QString &iniziale,
                                                          std::optional<int> escluso)
{
    // The input box repeats until a description is accepted or the user cancels. A rejected text
    // is offered again for correction, with the warning matching its outcome. escluso carries the
    // code of the row being renamed (none for a new one) to verificaDescrizione. The accepted form
    // it returns is used, not the raw input. A db::Error ends the loop like a cancel.
    QString testo = iniziale;
    for (;;) {
        const std::optional<QString> risposta =
            platform::inputBox(nuovo ? QStringLiteral("Nuovo") : QStringLiteral("Modifica"),
                               QStringLiteral("Descrizione (max 20 car.)"), testo);
        if (!risposta)
            return std::nullopt;
        testo = *risposta;
        QString accettata;
        EsitoDescrizione esito;
        try {
            esito = verificaDescrizione(m_context->database(), m_n, testo, escluso, accettata);
        } catch (const db::Error &e) {
            platform::error(e.message());
            return std::nullopt;
        }
        if (esito == EsitoDescrizione::Accettata)
            return accettata;
        platform::warning(messaggioDescrizione(esito));
    }
}

void TQueryClassForm::ButtonNuovoClick()
{
    if (!m_pronta)
        return;
    const std::optional<QString> descrizione = chiediDescrizione(true, QString(), std::nullopt);
    if (!descrizione)
        return;
    int codice = 0;
    try {
        // The new code is taken from the database, and the insert then runs on the context's
        // transaction; on failure nothing is reopened.
        codice = nuovoCodiceClassificazione(m_context->database(), m_n);
        inserisciClassificazione(m_context->transaction(), m_n, codice, *descrizione);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore interno durante l'inserimento di una nuova classificazione:"),
                        e.message());
        return;
    }
    riapriSu(codice);
}

void TQueryClassForm::riapriSu(int codice)
{
    try {
        // A reload failure is reported. The list then stays as riapri left it.
        riapri();
        posiziona(codice);
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
}

bool TQueryClassForm::rigaScelta(int &codice, QString &descrizione) const
{
    // This wraps rigaCorrente with the warning shown when no row is current.
    if (rigaCorrente(codice, descrizione))
        return true;
    platform::warning(QStringLiteral("Selezionare una classificazione"));
    return false;
}

void TQueryClassForm::ButtonEditClick()
{
    int codice = 0;
    QString attuale;
    if (!rigaScelta(codice, attuale))
        return;
    // The current description is the starting text, and the row's own code is passed as escluso.
    const std::optional<QString> descrizione = chiediDescrizione(false, attuale, codice);
    if (!descrizione)
        return;
    try {
        rinominaClassificazione(m_context->transaction(), m_n, codice, *descrizione);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore interno durante il salvataggio delle modifiche:"), e.message());
        return;
    }
    riapriSu(codice);
}

void TQueryClassForm::ButtonEliminaClick()
{
    int codice = 0;
    QString descrizione;
    if (!rigaScelta(codice, descrizione))
        return;
    try {
        // A classification whose description is still used in the history is refused before asking
        // for confirmation.
        if (classificazioneUsata(m_context->database(), m_n, descrizione)) {
            platform::warning(QStringLiteral("Descrizione utilizzata nello storico"));
            return;
        }
    } catch (const db::Error &e) {
        platform::error(e.message());
        return;
    }
    if (!platform::confirm(QStringLiteral("Eliminare la classificazione selezionata?")))
        return;
    // The position is taken before deleting. After the reload, the same index is selected, or the
    // last row if fewer remain. For example, deleting index 4 of 5 rows leaves 4 rows, so index 3
    // is selected. With no rows left, only the fields are cleared.
    const int posizione = GridQueryClass->rigaCorrente();
    try {
        eliminaClassificazione(m_context->transaction(), m_n, codice);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore interno durante l'eliminazione:"), e.message());
        return;
    }
    try {
        riapri();
        const int righeOra = int(righe().size());
        if (righeOra > 0)
            GridQueryClass->setCurrentIndex(GridQueryClass->modello()->index(std::min(posizione, righeOra - 1), 0));
        aggiornaCampi();
    } catch (const db::Error &e) {
        platform::error(e.message());
    }
}

void TQueryClassForm::ButtonChiudiClick()
{
    // close() hides the modal dialog and ends its event loop.
    close();
}

} // namespace vardof::storedqueries
