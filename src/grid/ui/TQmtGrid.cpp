#include "grid/ui/TQmtGrid.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "grid/ModelloGriglia.h"
#include "grid/RiscritturaSql.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/FotoGriglia.h"
#include "grid/ui/MenuGriglia.h"
#include "grid/ui/TPQmtGridForm.h"
#include "grid/ui/TRQmtGridForm.h"
#include "platform/Messages.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include <cstdlib>

namespace vardof::grid {

namespace {

const QString kNonIndicizzato =
    QStringLiteral("Attenzione: Non è possibile eseguire la ricerca su un campo non indicizzato di una tabella di "
                   "grandi dimensioni");

// Clears a flag when a step ends, also by an error.
struct Bandiera
{
    bool &b;
    explicit Bandiera(bool &flag) : b(flag) { b = true; }
    ~Bandiera() { b = false; }
};

} // namespace

TQmtGrid::SceltaColore::Funzione TQmtGrid::SceltaColore::predefinita()
{
    return [](const QColor &attuale, QWidget *parent) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(attuale.isValid() ? attuale : QColor(Qt::white), parent);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
}

TQmtGrid::TQmtGrid(QWidget *parent) : QTableView(parent), m_modello(new ModelloGriglia(this)), m_timer(new QTimer(this))
{
    setModel(m_modello);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSortingEnabled(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setFixedWidth(14);

    m_timer->setInterval(1000);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { eseguiAzione([this] { ApplicaRicerca(); }); });

    m_azioni = new MenuGriglia(this);
    m_foto = new FotoGriglia(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, m_azioni, &MenuGriglia::mostra);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit doppioClickRiga(i.row()); });
    // A reset leaves no current row without telling currentChanged: a
    // search that finds nothing would leave the owner's fields on the
    // record that was current before it. A source the owner closed for a
    // moment is no answer yet (its picture stays, and so do the fields).
    connect(m_modello, &QAbstractItemModel::modelReset, this, [this] {
        if (!currentIndex().isValid() && m_sorgente && m_sorgente->eAperta())
            emit rigaCorrenteCambiata(-1);
    });
    connect(m_modello, &ModelloGriglia::fetchFailed, this, [](const QString &messaggio) {
        platform::error(QStringLiteral("Errore durante la lettura dei dati:"), messaggio);
    });
}

TQmtGrid::~TQmtGrid()
{
    m_timer->stop();
    // A source that outlives its grid gets its own handlers back: the
    // grid's would run on a grid that is gone.
    if (m_sorgente) {
        m_sorgente->dopoLApertura = m_dopoOwner;
        m_sorgente->primaDellApertura = m_primaOwner;
        disconnect(m_sorgente, nullptr, this, nullptr);
    }
}

int TQmtGrid::Situazione() const
{
    return std::abs(m_situazione);
}

void TQmtGrid::setSituazione(int codice)
{
    m_situazione = codice;
}

QMenu *TQmtGrid::menu() const
{
    return m_azioni->menu();
}

void TQmtGrid::setMenuContestuale(QMenu *menu)
{
    m_azioni->setMenuContestuale(menu);
}

void TQmtGrid::aggiornaMenu()
{
    m_azioni->aggiorna();
}

// ---- binding ----------------------------------------------------------------------

void TQmtGrid::SetSorgenteDati(SorgenteDati *sorgente)
{
    if (m_sorgente) {
        m_sorgente->dopoLApertura = m_dopoOwner;
        m_sorgente->primaDellApertura = m_primaOwner;
        disconnect(m_sorgente, nullptr, this, nullptr);
    }
    if (!sorgente)
        sorgente = m_sorgente;
    m_sorgente = sorgente;
    m_primaOwner = nullptr;
    m_dopoOwner = nullptr;
    if (!sorgente) {
        m_modello->setSorgente(nullptr);
        return;
    }
    // The kinds the grid can show; a named table with index definitions is
    // not one of this library's sources.
    if (sorgente->tipo() == SorgenteDati::Tabella) {
        m_sorgente = nullptr;
        m_modello->setSorgente(nullptr);
        return;
    }
    m_tipo = sorgente->tipo();
    m_righeSulServer = sorgente->righeSulServer();
    m_primaOwner = sorgente->primaDellApertura;
    m_dopoOwner = sorgente->dopoLApertura;
    sorgente->primaDellApertura = [this](SorgenteDati &s) { PrimaDellApertura(s); };
    sorgente->dopoLApertura = [this](SorgenteDati &s) { DopoLApertura(s); };
    connect(sorgente, &SorgenteDati::chiusa, this, &TQmtGrid::aggiornaMenu);
    connect(sorgente, &SorgenteDati::inChiusura, this, [this] {
        if (!m_riapre)
            m_foto->scatta();
    });
    connect(sorgente, &SorgenteDati::aperta, m_foto, &FotoGriglia::togli);
    connect(sorgente, &QObject::destroyed, this, [this] { m_sorgente = nullptr; });
    m_modello->setSorgente(sorgente);

    if (TabellaAspettoGriglia.isEmpty())
        TabellaAspettoGriglia = TabellaAspettoPredefinita;
    if (TabellaPosizioneFinestre.isEmpty())
        TabellaPosizioneFinestre = TabellaPosizioniPredefinita;
    if (TabellaAspettoGriglie.isEmpty())
        TabellaAspettoGriglie = TabellaImpostazioniPredefinita;
    if (SQLIniziale.isEmpty())
        SQLIniziale = sorgente->righeIstruzione();

    if (databaseImpostazioni()) {
        const ArchivioAspetto a = archivio();
        m_impostazioni = a.leggiImpostazioni(Utente, CodiceProgetto);
        m_disabilitaMem = a.memorizzazioneDisabilitata(Utente);
    }
    aggiornaMenu();
}

db::Attachment *TQmtGrid::databaseImpostazioni() const
{
    if (DatabaseImpostazioni)
        return DatabaseImpostazioni;
    return m_sorgente ? m_sorgente->connessione() : nullptr;
}

ArchivioAspetto TQmtGrid::archivio() const
{
    return ArchivioAspetto(*databaseImpostazioni(), TabellaAspettoGriglia, TabellaPosizioneFinestre,
                           TabellaAspettoGriglie);
}

ChiaveAspetto TQmtGrid::chiave() const
{
    return {CodiceProgetto, m_situazione, Utente};
}

grid::CampiPersonalizzati TQmtGrid::personalizzati() const
{
    return {CampiPersonalizzati, CampiPersonalizzatiDecodifica};
}

QStringList TQmtGrid::indicizzati() const
{
    QStringList nomi;
    for (const QString &n : CampiIndicizzati.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            nomi << n.trimmed().toUpper();
    return nomi;
}

LimitiRicerca TQmtGrid::limiti() const
{
    return {TabellaPiccola, m_impostazioni.ricercaSuOgniCampo, indicizzati()};
}

QString TQmtGrid::sqlIniziale() const
{
    return SQLIniziale.join(QLatin1Char('\n'));
}

QString TQmtGrid::tabellaQuery() const
{
    if (!NomeTabella.isEmpty())
        return NomeTabella;
    return m_righeSulServer ? nomeTabellaDaSql(SQLIniziale) : QString();
}

bool TQmtGrid::CreaTabelleAspetto()
{
    if (db::Attachment *db = databaseImpostazioni())
        return grid::CreaTabelleAspetto(*db);
    return false;
}

// ---- opening ------------------------------------------------------------------------

void TQmtGrid::PrimaDellApertura(SorgenteDati &sorgente)
{
    if (m_primaOwner)
        m_primaOwner(sorgente);
    m_righeLette.reset();
    if (databaseImpostazioni()) {
        // One reading of the stored layout serves the sort now and the
        // columns after the opening.
        m_righeLette = archivio().leggi(chiave());
        m_stato = ordinamentoDaRighe(*m_righeLette, m_stato.modo, personalizzati());
    }
    // Rows held here are sorted in place (CaricaAspetto); while the search
    // dialog is open its own order is in the statement.
    if (!sorgente.righeSulServer() || !OrderBy || m_dialogo)
        return;
    db::Transaction *tra = sorgente.transazione();
    const bool chiavePrimaria = OrdinaPerChiave && !NomeTabella.isEmpty() && tra;
    if (m_stato.chiavi().empty() && !chiavePrimaria)
        return;
    const QString base = SQLIniziale.isEmpty() ? sorgente.testo() : sqlIniziale();
    QStringList righe = m_stato.chiavi().empty()
                            ? QStringList()
                            : righeOrderBy(m_stato, campiRisultato(sorgente, base), personalizzati());
    if (righe.isEmpty() && m_stato.chiavi().empty() && chiavePrimaria) {
        const QString ordine = orderByChiavePrimaria(NomeTabella, db::catalog::primaryKeyFields(*tra, NomeTabella));
        if (!ordine.isEmpty())
            righe << ordine;
    }
    sorgente.setTesto(conOrdine(sorgente.testo(), righe));
}

void TQmtGrid::DopoLApertura(SorgenteDati &sorgente)
{
    if (m_dopoOwner)
        m_dopoOwner(sorgente);
    // The first screen is read with the opening, not at the next layout of
    // the view, so that a column can be selected on it.
    if (m_modello->rowCount() == 0 && m_modello->canFetchMore(QModelIndex()))
        m_modello->fetchMore(QModelIndex());
    CaricaAspetto();
    if (!m_ricerca.campo().isEmpty())
        selezionaCampo(m_ricerca.campo());
    applicaColoriTitoli();
    if (m_disabilitaMem && m_situazione > 0 && databaseImpostazioni()) {
        // From now on this grid keeps its layout under the negative code, so
        // that the one found under the positive code stays as it was.
        m_situazione = -m_situazione;
        SalvaAspetto();
    }
    aggiornaMenu();
}

// ---- layout ---------------------------------------------------------------------------

int TQmtGrid::larghezzaNaturale(int colonna) const
{
    if (!m_sorgente || colonna < 0 || colonna >= m_sorgente->numeroColonne())
        return horizontalHeader()->defaultSectionSize();
    const db::Column &c = m_sorgente->colonna(colonna);
    int caratteri = 10;
    switch (c.typeCode) {
    case db::TypeChar:
    case db::TypeVarchar: caratteri = std::min(std::max(c.length, 1), 30); break;
    case db::TypeSmallint: caratteri = c.scale > 0 ? 10 : 6; break;
    case db::TypeInteger: caratteri = c.scale > 0 ? 12 : 11; break;
    case db::TypeBigint:
    case db::TypeFloat:
    case db::TypeDouble: caratteri = 15; break;
    case db::TypeTimestamp: caratteri = 19; break;
    case db::TypeBlob: caratteri = 30; break;
    default: break;
    }
    // The whole title is readable, in the title row's own font.
    const int titolo = horizontalHeader()->fontMetrics().horizontalAdvance(m_modello->titolo(colonna)) + 16;
    return std::max(fontMetrics().averageCharWidth() * caratteri + 10, titolo);
}

void TQmtGrid::CaricaAspetto()
{
    if (!m_sorgente)
        return;
    if (!m_sorgente->eAperta()) {
        // The owner's statement, about to open, carries the search in force.
        m_sorgente->setTesto(conCondizione(m_sorgente->testo(), m_ricerca.condizione()));
        return;
    }
    // Every application starts from the natural columns, so a layout that
    // was reset or copied leaves nothing of the previous one behind.
    QHeaderView *h = horizontalHeader();
    const int n = m_modello->columnCount();
    m_modello->azzeraAspetto();
    m_colori.clear();
    m_larghezzeNascoste.clear();
    for (int logica = 0; logica < n; ++logica) {
        h->showSection(logica);
        h->moveSection(h->visualIndex(logica), logica);
        h->resizeSection(logica, larghezzaNaturale(logica));
    }
    if (!databaseImpostazioni())
        return;
    // In position order: each column is put in its place once, and the
    // ones placed before it stay where they are.
    std::vector<RigaAspetto> righe;
    if (m_righeLette) {
        righe = std::move(*m_righeLette);
        m_righeLette.reset();
    } else {
        righe = archivio().leggi(chiave());
    }
    for (const RigaAspetto &r : righe) {
        const int logica = m_sorgente->indiceCampo(r.nomeCampo);
        if (logica < 0 || !r.posizione || *r.posizione < 0 || *r.posizione >= n)
            continue;
        h->moveSection(h->visualIndex(logica), *r.posizione);
    }
    // A row names its field: a field gone from the statement leaves its
    // title and width unused rather than on another column.
    for (const RigaAspetto &r : righe) {
        const int logica = m_sorgente->indiceCampo(r.nomeCampo);
        if (logica < 0)
            continue;
        const QString campo = m_sorgente->nomeCampo(logica).toUpper();
        if (r.larghezza && *r.larghezza >= 0)
            h->resizeSection(logica, int(*r.larghezza));
        m_modello->setTitolo(campo, r.nomeColonna);
        const int colore = r.colore.value_or(0);
        if (colore != 0)
            m_colori.insert(campo, colore);
        m_modello->setColoreColonna(campo, coloreDa(colore));
        if (r.visibile && *r.visibile == 0) {
            m_larghezzeNascoste.insert(campo, h->sectionSize(logica));
            h->hideSection(logica);
        }
    }
    // Rows held here follow the stored key (a statement has it in its ORDER BY).
    if (m_stato.modo == ModoOrdinamento::Singolo && m_stato.singola)
        m_sorgente->ordina({m_stato.singola->nome}, m_stato.singola->direzione == Decrescente);
    applicaColoriTitoli();
}

std::vector<ColonnaAttuale> TQmtGrid::colonneAttuali() const
{
    std::vector<ColonnaAttuale> colonne;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logica = h->logicalIndex(v);
        ColonnaAttuale c;
        c.nomeCampo = m_sorgente->nomeCampo(logica);
        c.origine = m_sorgente->origine(logica);
        const QString campo = c.nomeCampo.toUpper();
        c.visibile = !h->isSectionHidden(logica);
        c.larghezza = c.visibile ? h->sectionSize(logica) : m_larghezzeNascoste.value(campo, larghezzaNaturale(logica));
        c.titolo = m_modello->titolo(logica);
        c.colore = m_colori.value(campo, 0);
        colonne.push_back(c);
    }
    return colonne;
}

void TQmtGrid::SalvaAspetto()
{
    m_righeLette.reset();
    if (!m_sorgente || !m_sorgente->eAperta() || !databaseImpostazioni())
        return;
    archivio().salva(chiave(), colonneAttuali(), m_stato);
}

void TQmtGrid::applicaColoriTitoli()
{
    m_modello->azzeraColoriTitoli();
    if (!m_sorgente || !m_sorgente->eAperta())
        return;
    // Indexes matter only where the server searches and sorts.
    if (m_sorgente->righeSulServer() && !CampiIndicizzati.isEmpty()) {
        const QStringList nomi = indicizzati();
        for (int i = 0; i < m_sorgente->numeroColonne(); ++i)
            if (nomi.contains(m_sorgente->nomeCampo(i).toUpper()))
                m_modello->setColoreTitolo(m_sorgente->nomeCampo(i), coloreDa(m_impostazioni.coloreIndicizzati));
    }
    const std::vector<ChiaveOrdinamento> chiavi = m_stato.chiavi();
    for (size_t k = 0; k < chiavi.size(); ++k) {
        if (m_sorgente->indiceCampo(chiavi[k].nome) < 0)
            continue;
        int colore = m_impostazioni.coloreOrdinamento;
        if (m_stato.modo == ModoOrdinamento::Multiplo && k == 1)
            colore = ColoreSecondaChiave;
        else if (m_stato.modo == ModoOrdinamento::Multiplo && k > 1)
            colore = ColoreAltreChiavi;
        m_modello->setColoreTitolo(chiavi[k].nome, coloreDa(colore));
    }
}

// ---- selection ----------------------------------------------------------------------

QString TQmtGrid::campoSelezionato() const
{
    int colonna = currentIndex().isValid() ? currentIndex().column() : -1;
    if (colonna < 0 && m_modello->columnCount() > 0)
        colonna = horizontalHeader()->logicalIndex(0);
    return m_modello->nomeCampo(colonna);
}

bool TQmtGrid::selezionaCampo(const QString &campo)
{
    if (!m_sorgente)
        return false;
    const int logica = m_sorgente->indiceCampo(campo);
    if (logica < 0)
        return false;
    const int riga = currentIndex().isValid() ? currentIndex().row() : 0;
    if (m_modello->rowCount() == 0)
        return false;
    setCurrentIndex(m_modello->index(std::min(riga, m_modello->rowCount() - 1), logica));
    return true;
}

int TQmtGrid::rigaCorrente() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TQmtGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    m_modello->setRigaCorrente(current.row());
    if (current.row() != previous.row())
        emit rigaCorrenteCambiata(current.row());
}

// ---- title double-click ---------------------------------------------------------------

bool TQmtGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int logica = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
        if (logica >= 0 && AbilitaOrdinamento) {
            const bool ctrl = mouse->modifiers() & Qt::ControlModifier;
            eseguiAzione([&] { ordinaPerTitolo(logica, ctrl); });
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TQmtGrid::ordinaPerTitolo(int colonnaLogica, bool ctrl)
{
    if (!m_sorgente || !m_sorgente->eAperta() || colonnaLogica < 0 || colonnaLogica >= m_sorgente->numeroColonne())
        return;
    CampoCliccato campo;
    campo.nome = m_sorgente->nomeCampo(colonnaLogica);
    campo.origine = origineEspressione(*m_sorgente, colonnaLogica, sqlIniziale());
    campo.colonna = horizontalHeader()->visualIndex(colonnaLogica);
    const LimitiRicerca limiti = this->limiti();
    if (!clickTitolo(m_stato, campo, ctrl, personalizzati(),
                     [&](const QString &n) { return limiti.consente(*m_sorgente, n); })) {
        platform::warning(kNonIndicizzato);
        return;
    }
    SalvaAspetto();
    // A statement runs again (its opening adds the new ORDER BY) with the
    // search in force; rows held here are sorted in place.
    if (m_sorgente->riapriCon(conCondizione(sqlIniziale(), m_ricerca.condizione())))
        selezionaCampo(campo.nome);
    const std::vector<ChiaveOrdinamento> chiavi = m_stato.chiavi();
    QStringList nomi;
    for (const ChiaveOrdinamento &k : chiavi)
        nomi << k.nome;
    m_sorgente->ordina(nomi, !chiavi.empty() && chiavi.front().direzione == Decrescente);
    applicaColoriTitoli();
}

// ---- menu actions ----------------------------------------------------------------------------

void TQmtGrid::eseguiAzione(const std::function<void()> &azione)
{
    const QScopedValueRollback riapre(m_riapre, true);
    try {
        azione();
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Operazione non riuscita:"), e.message());
    }
}

// ---- reset and copy --------------------------------------------------------------------

void TQmtGrid::RipristinaSorgente()
{
    if (!m_sorgente)
        return;
    // The search is forgotten before the source opens again, or the opening
    // would put it back.
    m_ricerca.dimenticaCondizione();
    // A statement opens again as the owner wrote it, rows held here without
    // their filter.
    m_sorgente->chiudi();
    m_sorgente->setFiltroAttivo(false);
    m_sorgente->setTesto(sqlIniziale());
    m_sorgente->apri();
}

void TQmtGrid::RipristinaAspettoBase(TPQmtGridForm *finestra)
{
    {
        TAvQmtGrForm avviso(finestra ? static_cast<QWidget *>(finestra) : this);
        avviso.exec();
        if (avviso.Risposta != 1)
            return;
    }
    if (!databaseImpostazioni())
        return;
    const Bandiera inModifica(m_aspettoInModifica);
    if (finestra)
        finestra->annullaModifiche();
    archivio().ripristinaBase(chiave());
    RipristinaSorgente();
    SalvaAspetto();
    if (finestra)
        finestra->CaricaGriglia();
}

void TQmtGrid::AcquisisciAspettoDa(TPQmtGridForm *finestra)
{
    db::Attachment *db = databaseImpostazioni();
    if (!db)
        return;
    CopiaAspetto copia(*db, chiave());
    const QList<int> utenti = copia.utenti();
    TAcqAspettoDaQmtGridForm scelta(utenti, finestra ? static_cast<QWidget *>(finestra) : this);
    scelta.setFont(font());
    if (scelta.exec() != QDialog::Accepted || !scelta.utente())
        return;
    const Bandiera inModifica(m_aspettoInModifica);
    // Rows edited in the window and not saved yet would hold the rows the
    // copy replaces.
    if (finestra)
        finestra->annullaModifiche();
    try {
        copia.azzera();
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Fallito azzeramento aspetto griglia:"), e.message());
        return;
    }
    try {
        copia.copiaDa(*scelta.utente());
        copia.conferma();
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Fallito copia aspetto griglia:"), e.message());
        return;
    }
    RipristinaSorgente();
    if (finestra) {
        finestra->annullaModifiche();
        finestra->CaricaGriglia();
    }
}

// ---- search ------------------------------------------------------------------------------
// The grid holds the dialog and its pause; what a search does to the
// source is its session's.

BaseRicerca TQmtGrid::baseRicerca() const
{
    return {sqlIniziale(), m_stato, OrderBy};
}

void TQmtGrid::CercaSuCampoCorrente()
{
    if (!m_sorgente || !m_sorgente->eAperta() || !AbilitaRicerca || m_dialogo)
        return;
    const QString campo = campoSelezionato();
    const int logica = m_sorgente->indiceCampo(campo);
    if (logica < 0)
        return;
    // Refused before the search starts: owners that mark a running search
    // would otherwise wait for an end that never comes.
    if (!limiti().consente(*m_sorgente, campo)) {
        platform::warning(kNonIndicizzato);
        return;
    }
    emit OnInizioRicerca(this);
    // The search opens a statement again: its layout is stored first and
    // applied again when the dialog has closed.
    const bool riapre = m_sorgente->righeSulServer();
    std::optional<MemoriaDialogo> memoria;
    try {
        if (riapre)
            SalvaAspetto();
        if (databaseImpostazioni())
            memoria = archivio().leggiMemoria(chiave());
    } catch (...) {
        // No dialog: the owner stops waiting for the search to end.
        emit OnFineRicerca(this);
        throw;
    }
    creaDialogo(m_ricerca.inizia(*m_sorgente, logica, personalizzati(), sqlIniziale()), memoria, logica);
    m_dialogo->exec();
    m_timer->stop();

    fineDialogo();
    emit OnFineRicerca(this);
    if (riapre) {
        m_ricerca.dimenticaCampo();
        CaricaAspetto();
        applicaColoriTitoli();
    }
}

void TQmtGrid::creaDialogo(const OfferteDialogo &offerte, const std::optional<MemoriaDialogo> &memoria, int logica)
{
    auto *dialogo = new TRQmtGridForm(this);
    m_dialogo = dialogo;
    if (memoria)
        dialogo->applicaMemoria(*memoria);
    else
        dialogo->centraSulloSchermo();
    dialogo->applicaOfferte(offerte);
    dialogo->setFont(font());
    dialogo->setWindowTitle(QStringLiteral("Ricerca su ") + m_modello->titolo(logica));
    connect(dialogo, &TRQmtGridForm::ricercaRichiesta, this, [this] {
        if (m_impostazioni.ricercaConPausa)
            m_timer->start();
        else
            eseguiAzione([this] { ApplicaRicerca(); });
    });
    connect(dialogo, &TRQmtGridForm::invio, this, [this] {
        eseguiAzione([this] { ApplicaRicerca(); });
        if (m_dialogo)
            m_dialogo->accept();
        emit OnFineRicerca(this);
    });
    connect(dialogo, &TRQmtGridForm::esc, this, [this] { eseguiAzione([this] { chiudiDialogoConEsc(); }); });
    connect(dialogo, &TRQmtGridForm::esegui, this, [this] { eseguiAzione([this] { eseguiGenerica(); }); });
}

void TQmtGrid::fineDialogo()
{
    if (!m_dialogo)
        return;
    TRQmtGridForm *dialogo = m_dialogo;
    const ParametriRicerca p = dialogo->parametri();
    m_ricerca.ricordaFiltro(p.testo, p.upper, p.tipo);
    const MemoriaDialogo memoria = dialogo->memoria();
    m_dialogo = nullptr;
    dialogo->deleteLater();
    if (databaseImpostazioni())
        eseguiAzione([&] { archivio().scriviMemoria(chiave(), memoria); });
}

void TQmtGrid::ApplicaRicerca()
{
    m_timer->stop();
    if (!m_sorgente || !m_dialogo)
        return;
    const ParametriRicerca p = m_dialogo->parametri();
    const EsitoRicerca esito = m_ricerca.applica(*m_sorgente, p, baseRicerca());
    if (!esito.errore.isEmpty())
        platform::error(esito.errore);
    // A date range is a ">=" search with its upper bound.
    if (esito.condizione && p.modoData && m_dialogo)
        m_dialogo->EditTipoRicerca->setItemIndex(MaggioreUguale);
}

void TQmtGrid::chiudiDialogoConEsc()
{
    m_timer->stop();
    if (m_dialogo)
        m_dialogo->reject();
    if (m_sorgente)
        m_ricerca.annulla(*m_sorgente, sqlIniziale());
}

void TQmtGrid::eseguiGenerica()
{
    if (!m_sorgente || !m_dialogo || !m_sorgente->righeSulServer())
        return;
    emit OnInizioRicerca(this);
    SalvaAspetto();
    m_ricerca.generica(*m_sorgente, m_dialogo->EditStringa->text(), sqlIniziale());
}

void TQmtGrid::AnnullaRicerca()
{
    if (!m_sorgente)
        return;
    emit OnInizioRicerca(this);
    try {
        SalvaAspetto();
        m_ricerca.annulla(*m_sorgente, sqlIniziale());
    } catch (...) {
        // The owner would otherwise keep waiting for the end.
        emit OnFineRicerca(this);
        throw;
    }
    emit OnFineRicerca(this);
}

} // namespace vardof::grid
