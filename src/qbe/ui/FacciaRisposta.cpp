/*
 * The answer face of the query window: it builds the button row Panel2, the answer grid DBGrid2
 * over the window's answer model and the legend Panel1, and turns the window's handlers into grid
 * changes, sorting, sums, export, print and chart requests. The grid has two states set by
 * m_singoloRecord: the answer itself, or the current record as one line per field taken from
 * m_tabRec, with the answer's header state saved on entry and restored on leaving. Layouts pass
 * through m_tabAspRTmp as rows of name, width in characters, visibility, position and code,
 * captured by salvaAspetto and applied by applicaAspetto. Any change of what the grid shows sets
 * the window's LayoutCorrente to false. costruisci must run before the other methods, which all
 * use DBGrid2, and prepara runs once an answer is open.
 */
#include "qbe/ui/FacciaRisposta.h"

#include "core/CellFormat.h"
#include "db/Error.h"
#include "output/report/ui/StampaQuery.h"
#include "output/report/ui/grafico/TGraficoForm.h"
#include "output/ui/EsportaRisposta.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "qbe/Ordinamento.h"
#include "qbe/TIBFQuerForm.h"
#include "qbe/ui/AnswerModel.h"
#include "qbe/ui/ElementiDialogo.h"
#include "qbe/ui/GrigliaQuery.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "qbe/ui/TMostraMemoForm.h"
#include "qbe/ui/TOrdETotForm.h"
#include "qbe/ui/TSommaForm.h"
#include "qbe/ui/TabRecTmp.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace vardof::qbe {

namespace {

// Starts from base and keeps its family and size when the choice has an empty family or a size not
// above zero; the four style flags are always taken from the choice.
QFont daFontChoice(const platform::FontChoice &c, const QFont &base)
{
    QFont f = base;
    if (!c.family.isEmpty())
        f.setFamily(c.family);
    if (c.pointSize > 0)
        f.setPointSize(c.pointSize);
    f.setBold(c.bold);
    f.setItalic(c.italic);
    f.setUnderline(c.underline);
    f.setStrikeOut(c.strikeOut);
    return f;
}

} // namespace

// Binds the face to its window; m_risposta is initialised from the window's answer.
FacciaRisposta::FacciaRisposta(TIBLQueryForm &finestra) : m_w(finestra), m_risposta(finestra.m_risposta) { }

// Every widget made here is stored in the window's members, where the other methods and the
// window's handlers find them.
void FacciaRisposta::costruisci()
{
    m_w.Panel2 = new QWidget(&m_w);
    m_w.Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *l2 = new QHBoxLayout(m_w.Panel2);
    l2->setContentsMargins(3, 3, 3, 3);
    l2->setSpacing(2);
    // The button pointer is taken by reference so the new button lands in the window's member;
    // buttons join the row in call order.
    auto bottone = [this, l2](QPushButton *&b, const QString &name, const QString &text) {
        b = new QPushButton(text, m_w.Panel2);
        b->setObjectName(name);
        l2->addWidget(b);
    };
    bottone(m_w.ButtonNumeroRecord, QStringLiteral("ButtonNumeroRecord"), QStringLiteral("N.Rec."));
    // The font and single-record buttons are pictures, so that the row of
    // buttons fits the window's width.
    bottone(m_w.ButtonFont, QStringLiteral("ButtonFont"), QStringLiteral("Aa"));
    bottone(m_w.ButtonCappotta, QStringLiteral("ButtonCappotta"), QString());
    m_w.ButtonCappotta->setIcon(m_w.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_w.ButtonFont->setToolTip(QStringLiteral("Carattere della griglia"));
    m_w.ButtonCappotta->setToolTip(QStringLiteral("Mostra un record (F7)"));
    m_w.Panel2->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 7px; }"));
    bottone(m_w.ButtonSomma, QStringLiteral("ButtonSomma"), QStringLiteral("So&mma"));
    bottone(m_w.ButtonOrdina, QStringLiteral("ButtonOrdina"), QStringLiteral("&Ord./Tot."));
    bottone(m_w.ButtonGrafico, QStringLiteral("ButtonGrafico"), QStringLiteral("&Grafico"));
    bottone(m_w.ButtonStampa, QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    bottone(m_w.ButtonEsporta, QStringLiteral("ButtonEsporta"), QStringLiteral("&Esporta"));
    bottone(m_w.ButtonRitornaQuery, QStringLiteral("ButtonRitornaQuery"), QStringLiteral("&Ritorna a Query"));
    // The stretch keeps ButtonChiudi1 at the right end; it stays hidden until the one-record view
    // shows it in place of the other buttons.
    l2->addStretch();
    bottone(m_w.ButtonChiudi1, QStringLiteral("ButtonChiudi1"), QStringLiteral("&Chiudi"));
    m_w.ButtonChiudi1->hide();

    QObject::connect(m_w.ButtonNumeroRecord, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonNumeroRecordClick);
    QObject::connect(m_w.ButtonFont, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonFontClick);
    QObject::connect(m_w.ButtonCappotta, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonCappottaClick);
    QObject::connect(m_w.ButtonRitornaQuery, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonRitornaQueryClick);
    QObject::connect(m_w.ButtonChiudi1, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonChiudiClick);
    QObject::connect(m_w.ButtonSomma, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonSommaClick);
    QObject::connect(m_w.ButtonOrdina, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonOrdinaClick);
    QObject::connect(m_w.ButtonEsporta, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonEsportaClick);
    // Charts and printing are their own windows.
    QObject::connect(m_w.ButtonStampa, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonStampaClick);
    // Only the chart button is handled by this face directly; the other buttons go through the
    // window's handlers.
    QObject::connect(m_w.ButtonGrafico, &QPushButton::clicked, &m_w, [this] { grafico(); });

    m_w.DBGrid2 = new GrigliaQuery(&m_w);
    m_w.DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    m_w.DBGrid2->setModel(m_w.m_answerModel);
    // Read-only with single cell selection: the current cell gives the column for F3 and F5 and
    // the row for the one-record view.
    m_w.DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_w.DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_w.DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    m_w.DBGrid2->verticalHeader()->hide();
    // Row height is the font's height plus 4 px; scegliFont sets it again for a new font.
    m_w.DBGrid2->verticalHeader()->setDefaultSectionSize(m_w.fontMetrics().height() + 4);
    m_w.DBGrid2->horizontalHeader()->setSectionsMovable(true);
    m_w.DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_w.DBGrid2, &GrigliaQuery::tastoRilasciato, &m_w, &TIBLQueryForm::DBGrid2KeyUp);
    // fineRichiesta reads the answer through to its last row.
    QObject::connect(m_w.DBGrid2, &GrigliaQuery::fineRichiesta, &m_w, [this] { caricaFinoAllaFine(); });
    QObject::connect(m_w.DBGrid2->horizontalHeader(), &QHeaderView::sectionMoved, &m_w, [this] {
        // In the one-record view the grid holds m_tabRec, so moving its columns does not touch the
        // answer's layout.
        if (!m_singoloRecord)
            m_w.LayoutCorrente = false;
    });

    m_w.Panel1 = new QWidget(&m_w);
    m_w.Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *l1 = new QHBoxLayout(m_w.Panel1);
    l1->setContentsMargins(6, 3, 6, 3);
    // The labels are named LegendaRisposta1..3 from their count in the list; the one-record view
    // hides them with the buttons.
    for (const char *testo : {"F3: elimina campo", "F4: aspetto base", "F5: raggruppa cifre"}) {
        QLabel *l = dialogo::etichetta(QString::fromUtf8(testo), m_w.Panel1);
        l->setObjectName(QStringLiteral("LegendaRisposta%1").arg(m_w.LegendaRisposta.size() + 1));
        m_w.LegendaRisposta << l;
        l1->addWidget(l);
        l1->addSpacing(20);
    }
    l1->addStretch();
}

// The base look: every column shown, in model order, with widths from the columns' displayed
// lengths, then numeric columns widened to fit.
void FacciaRisposta::aspettoBase()
{
    QHeaderView *h = m_w.DBGrid2->horizontalHeader();
    const int n = m_w.m_answerModel->columnCount();
    // Moving logical column i to visual place i in increasing order leaves places 0..i settled, so
    // later moves never disturb them.
    for (int i = 0; i < n; ++i) {
        h->showSection(i);
        const int visual = h->visualIndex(i);
        if (visual != i)
            h->moveSection(visual, i);
    }
    // A character of the grid is as wide as a digit, as on the reports.
    const int carattere = m_w.DBGrid2->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < n; ++i) {
        const int caratteri = larghezzaVisualizzata(m_risposta.columns()[size_t(i)]);
        // Long texts get a readable width, not their whole length: more
        // columns fit the first screen. The title is never cut.
        m_w.DBGrid2->setColumnWidth(i, std::max(std::min(caratteri, 24) * carattere + 12, larghezzaTitolo(i)));
    }
    // With no rows, the last row is -1 and numeriInteri returns at once.
    numeriInteri(0, m_w.m_answerModel->rowCount() - 1);
}

int FacciaRisposta::larghezzaTitolo(int column) const
{
    // The width the header needs for the column's title, from its size hint.
    return m_w.DBGrid2->horizontalHeader()->sectionSizeHint(column);
}

// The statement is a UNION ALL of one-row selects on RDB$DATABASE, one per field, with each
// field's name and value bound as parameters.
output::RispostaDaEsportare FacciaRisposta::rispostaRecordCorrente(db::Transaction *transazione) const
{
    // The record as the one-record face shows it: one line per field, its
    // name and its value whole (memo lines joined again), as values of the
    // statement rather than text written into it.
    std::vector<std::pair<QString, QString>> campi;
    const int riga = m_rigaRecord;
    // Lines of one field follow each other in m_tabRec, as entraUnRecord adds them, so only a
    // name's first line is kept and its value is read again whole.
    for (const RigaRec &r : m_w.m_tabRec->righe()) {
        if (!campi.empty() && campi.back().first == r.NomeCampo)
            continue; // the further lines of a long text
        const int col = m_risposta.indexOfColonna(r.NomeCampo);
        QString valore = r.Dato;
        // If the name no longer finds a column, or there was no row, the text held in the record
        // line stays; blob values come raw from the answer, others as the grid formats them.
        if (col >= 0 && riga >= 0)
            valore =
                eBlob(m_risposta.tipoColonna(col)) ? m_risposta.text(riga, col) : m_w.m_answerModel->testo(riga, col);
        campi.emplace_back(r.NomeCampo, valore);
    }
    // Starting at 1 keeps VARCHAR(0) out of the casts when every name or value is empty.
    int nome = 1, valore = 1;
    for (const auto &[n, v] : campi) {
        nome = std::max(nome, int(n.size()));
        valore = std::max(valore, int(v.size()));
    }
    // Values longer than a print line are a memo: with "memo estesi" they
    // wrap over as many lines as they need, as the answer's memos do.
    const QString tipoValore =
        valore > 100 ? QStringLiteral("BLOB SUB_TYPE 1") : QStringLiteral("VARCHAR(%1)").arg(valore);
    output::RispostaDaEsportare r;
    r.transazione = transazione;
    QStringList righe;
    for (const auto &[n, v] : campi) {
        righe << QStringLiteral("SELECT CAST(? AS VARCHAR(%1)) AS CAMPO, CAST(? AS %2) AS VALORE FROM RDB$DATABASE")
                     .arg(nome)
                     .arg(tipoValore);
        // Parameters go in pairs, name then value, in the order of the selects' placeholders.
        r.parametri.push_back(db::FieldValue(n));
        r.parametri.push_back(db::FieldValue(v));
    }
    // With no fields, one empty row keeps the statement valid with the same two column names.
    if (righe.isEmpty())
        righe << QStringLiteral(
            "SELECT CAST('' AS VARCHAR(1)) AS CAMPO, CAST('' AS VARCHAR(1)) AS VALORE FROM RDB$DATABASE");
    r.sql = QStringList{righe.join(QStringLiteral("\nUNION ALL\n"))};
    // Output widths: the name capped at 31, the value held between 20 and 100; a value width of 8
    // prints as 20, one of 150 as 100.
    r.campi = {{0, QStringLiteral("CAMPO"), {}, std::min(nome, 31), 0},
               {1, QStringLiteral("VALORE"), {}, std::clamp(valore, 20, 100), 0}};
    return r;
}

QString FacciaRisposta::cartellaBin() const
{
    // The company's "Directory bin" of the settings, else the user's bin
    // folder of the work context: the layouts are found wherever the
    // program was started from; the current folder only when neither is set.
    const QString ini =
        platform::IniFile(m_w.m_fileImpostazioni.isEmpty() ? QStringLiteral("ostrel.ini") : m_w.m_fileImpostazioni)
            .readString(m_w.m_ditta, QStringLiteral("Directory bin"));
    // A setting of only blanks counts as unset; a set one is returned untrimmed.
    return ini.trimmed().isEmpty() ? m_w.m_directoryBin : ini;
}

// Columns only grow here, never shrink.
void FacciaRisposta::numeriInteri(int primo, int ultimo)
{
    // Nothing to do in the one-record view (the grid holds m_tabRec), with the answer closed, or
    // on an empty range.
    if (m_singoloRecord || !m_risposta.isOpen() || primo > ultimo)
        return;
    const QFontMetrics fm = m_w.DBGrid2->fontMetrics();
    // Bounded by both counts, so columns() is never indexed past the answer's column list.
    const int colonne = std::min<int>(m_w.m_answerModel->columnCount(), int(m_risposta.columns().size()));
    for (int c = 0; c < colonne; ++c) {
        if (!m_risposta.columns()[size_t(c)].isNumeric() || m_w.DBGrid2->isColumnHidden(c))
            continue;
        int serve = 0;
        // The widest formatted text among rows primo..ultimo of the column.
        for (int r = primo; r <= ultimo; ++r)
            serve = std::max(serve, fm.horizontalAdvance(m_w.m_answerModel->index(r, c).data().toString()));
        // Adds the focus frame margin on both sides plus 8 px.
        serve += 2 * m_w.DBGrid2->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_w.DBGrid2) + 8;
        if (m_w.DBGrid2->columnWidth(c) < serve)
            m_w.DBGrid2->setColumnWidth(c, serve);
    }
}

// Grows each visible column narrower than its title, then widens the numbers over all rows.
void FacciaRisposta::titoliInteri()
{
    if (m_singoloRecord)
        return;
    for (int i = 0; i < m_w.m_answerModel->columnCount(); ++i)
        if (!m_w.DBGrid2->isColumnHidden(i) && m_w.DBGrid2->columnWidth(i) < larghezzaTitolo(i))
            m_w.DBGrid2->setColumnWidth(i, larghezzaTitolo(i));
    numeriInteri(0, m_w.m_answerModel->rowCount() - 1);
}

// Callers that hold a saved layout apply it after this, as rimostraRisposta and prepara do.
void FacciaRisposta::mostraPrimaPagina()
{
    // The reset drops the rows read before, so the fetch starts from the first batch.
    m_w.m_answerModel->reset();
    // One batch covers any screen: the first page is there before the
    // window is painted; the rest comes as the grid scrolls.
    if (m_w.m_answerModel->canFetchMore(QModelIndex()))
        m_w.m_answerModel->fetchMore(QModelIndex());
    aspettoBase();
    if (m_w.m_answerModel->rowCount() > 0)
        m_w.DBGrid2->setCurrentIndex(m_w.m_answerModel->index(0, 0));
}

// Counted so that F3 can never hide the last visible column.
int FacciaRisposta::colonneVisibili() const
{
    int n = 0;
    for (int i = 0; i < m_w.m_answerModel->columnCount(); ++i)
        if (!m_w.DBGrid2->isColumnHidden(i))
            ++n;
    return n;
}

// The grid's current row, else the first row when there are rows, else -1.
int FacciaRisposta::rigaCorrente() const
{
    const int row = m_w.DBGrid2->currentIndex().row();
    if (row >= 0)
        return row;
    return m_w.m_answerModel->rowCount() > 0 ? 0 : -1;
}

void FacciaRisposta::tastoRilasciato(int key)
{
    // F7 works in both views; the other keys only on the answer grid.
    if (key == Qt::Key_F7) {
        alternaUnRecord();
        return;
    }
    if (m_singoloRecord)
        return;
    const int column = m_w.DBGrid2->currentIndex().column();
    switch (key) {
    case Qt::Key_F3:
        // Example: with two visible columns F3 hides the current one; with one left it does
        // nothing.
        if (column >= 0 && colonneVisibili() > 1) {
            m_w.DBGrid2->setColumnHidden(column, true);
            m_w.LayoutCorrente = false;
        }
        break;
    // On a read error the model is reset, the error shown and the layout flag left as it was.
    case Qt::Key_F4: try { m_risposta.reopen();
        } catch (const db::Error &e) {
            m_w.m_answerModel->reset();
            mostraErroreLettura(e.message());
            return;
        }
        mostraPrimaPagina();
        m_w.LayoutCorrente = false;
        break;
    case Qt::Key_F5: {
        CodiciColonne &codici = m_w.sessione().codici();
        // A column refused by CodiciColonne::valida, as with no current cell, leaves everything
        // unchanged.
        if (!CodiciColonne::valida(column))
            return;
        // Grouping cycles 0, 1, 2 and back to 0 on each press.
        codici.setRaggruppamento(column, (codici.raggruppamento(column) + 1) % 3);
        m_w.m_answerModel->raggruppamentoCambiato(column);
        // The model is told of the change and the viewport repainted so the cells show the new
        // grouping.
        m_w.DBGrid2->viewport()->update();
        m_w.LayoutCorrente = false;
        break;
    }
    default: break;
    }
}

void FacciaRisposta::caricaFinoAllaFine()
{
    // The wait cursor covers the reading of all remaining rows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_w.m_answerModel->fetchAll();
    QApplication::restoreOverrideCursor();
}

void FacciaRisposta::numeroRecord()
{
    // When reading all rows fails no count is shown; the count is the rows read, with grouped
    // digits.
    if (!m_w.m_answerModel->fetchAll())
        return;
    platform::showMessage(QStringLiteral("Numero record presenti: ")
                          + core::groupedText(core::integerText(m_risposta.fetchedCount())));
}

void FacciaRisposta::scegliFont()
{
    // The dialog opens on the last choice; a cancel leaves font and layout as they were.
    const std::optional<platform::FontChoice> scelto = platform::fileDialogs().chooseFont(m_fontDialogo);
    if (!scelto)
        return;
    m_fontDialogo = *scelto;
    const QFont f = daFontChoice(*scelto, m_w.font());
    m_w.DBGrid2->setFont(f);
    m_w.DBGrid2->horizontalHeader()->setFont(f);
    m_w.DBGrid2->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
    // A larger font must not cut the titles: their columns grow.
    titoliInteri();
    m_w.LayoutCorrente = false;
}

void FacciaRisposta::alternaUnRecord()
{
    // Either direction marks the layout as not current.
    m_w.LayoutCorrente = false;
    if (m_singoloRecord)
        esciUnRecord();
    else
        entraUnRecord();
}

void FacciaRisposta::esciUnRecord()
{
    QHeaderView *h = m_w.DBGrid2->horizontalHeader();
    m_singoloRecord = false;
    // Built before the model swap from the cell held on entry; column -1 becomes 0, and a row of
    // -1 gives an invalid index, so no cell is made current.
    const QModelIndex corrente = m_w.m_answerModel->index(m_rigaRecord, std::max(0, m_colonnaRecord));
    m_w.DBGrid2->setModel(m_w.m_answerModel);
    h->setStretchLastSection(false);
    // The header state saved on entry brings back the answer's widths, order and hidden columns;
    // it is restored after setModel, once the header has the answer's columns again.
    h->restoreState(m_statoIntestazione);
    m_w.DBGrid2->verticalHeader()->hide();
    if (corrente.isValid())
        m_w.DBGrid2->setCurrentIndex(corrente);
    // Hidden first, so that the row of buttons never needs more than
    // the window's width.
    m_w.ButtonChiudi1->hide();
    // Buttons disabled on entry are shown again; whether they are enabled is left to
    // SettaggioControlli.
    for (QPushButton *b :
         {m_w.ButtonSomma, m_w.ButtonOrdina, m_w.ButtonEsporta, m_w.ButtonGrafico, m_w.ButtonRitornaQuery})
        b->show();
    for (QLabel *l : m_w.LegendaRisposta)
        l->show();
    m_w.SettaggioControlli();
}

void FacciaRisposta::entraUnRecord()
{
    QHeaderView *h = m_w.DBGrid2->horizontalHeader();
    // Held so that esciUnRecord, stampa and rispostaRecordCorrente use the same record.
    const int row = rigaCorrente();
    m_rigaRecord = row;
    m_colonnaRecord = m_w.DBGrid2->currentIndex().column();
    m_w.m_tabRec->svuota();
    // Fields follow the columns' order on screen; hidden columns are left out.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int col = h->logicalIndex(visual);
        if (h->isSectionHidden(col))
            continue;
        const QString nome = m_risposta.nomeColonna(col);
        const TipoCampo tipo = m_risposta.tipoColonna(col);
        if (eBlob(tipo)) {
            // A blob's text becomes several lines under the same name; with no row, the lines of
            // an empty text.
            for (const QString &riga : spezzaTesto(row >= 0 ? m_risposta.text(row, col) : QString()))
                m_w.m_tabRec->aggiungi(nome, riga);
        } else {
            // As the grid shows it: numbers with the thousands point, the
            // column's grouping.
            QString testo = m_w.m_answerModel->testo(row, col).left(kLunghezzaDato);
            testo.replace(QLatin1Char('\r'), QLatin1Char(' '));
            testo.replace(QLatin1Char('\n'), QLatin1Char(' '));
            m_w.m_tabRec->aggiungi(nome, testo);
        }
    }
    // Saved before the model swap, while the header still holds the answer's sections.
    m_statoIntestazione = h->saveState();
    m_singoloRecord = true;
    m_w.DBGrid2->setModel(m_w.m_tabRec);
    const int carattere = m_w.DBGrid2->fontMetrics().averageCharWidth();
    m_w.DBGrid2->setColumnWidth(0, 21 * carattere + 10);
    // Example: a grid 800 px wide gives (800 - 270) / 8 + 1 = 67 characters, so 536 px, never
    // under ten average characters; the stretch then fills any remainder.
    const int caratteriDato = std::max(1, (m_w.DBGrid2->width() - 270) / 8 + 1);
    m_w.DBGrid2->setColumnWidth(1, std::max(caratteriDato * 8, 10 * carattere));
    h->setStretchLastSection(true);
    // Hidden and disabled, so their handlers cannot act on the record's model.
    for (QPushButton *b :
         {m_w.ButtonSomma, m_w.ButtonOrdina, m_w.ButtonEsporta, m_w.ButtonGrafico, m_w.ButtonRitornaQuery}) {
        b->hide();
        b->setEnabled(false);
    }
    for (QLabel *l : m_w.LegendaRisposta)
        l->hide();
    m_w.ButtonChiudi1->show();
    m_w.SettaggioControlli();
}

// Shows a column's whole text for the current row in a modal window; with no rows the text is
// empty.
void FacciaRisposta::mostraCampo(int column)
{
    const int row = rigaCorrente();
    const QString testo = row >= 0 ? m_risposta.text(row, column) : QString();
    TMostraMemoForm form(m_risposta.nomeColonna(column), testo, &m_w);
    form.exec();
}

void FacciaRisposta::mostraErroreLettura(const QString &serverMessage)
{
    platform::error(QStringLiteral("Errore durante la lettura della risposta"), serverMessage);
}

int FacciaRisposta::larghezzaCaratteri(int caratteri) const
{
    // The inverse of caratteriLarghezza: n digit widths plus 12 px, with at least one character.
    return std::max(1, caratteri) * m_w.DBGrid2->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 12;
}

int FacciaRisposta::caratteriLarghezza(int pixel) const
{
    const int carattere = std::max(1, m_w.DBGrid2->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // Rounds to the nearest character: with a 7 px digit, 180 px gives (168 + 3) / 7 = 24, and 24
    // characters give 180 px back.
    return std::max(1, (pixel - 12 + carattere / 2) / carattere);
}

// One row per answer column in logical order; the list is emptied first, so a closed answer leaves
// it empty.
void FacciaRisposta::salvaAspetto()
{
    m_w.m_tabAspRTmp.clear();
    if (!m_risposta.isOpen())
        return;
    const QHeaderView *h = m_w.DBGrid2->horizontalHeader();
    for (int i = 0; i < m_risposta.columnCount(); ++i) {
        const bool nascosta = m_w.DBGrid2->isColumnHidden(i);
        // A hidden column has no width on screen: it keeps its default one.
        const int caratteri = nascosta ? std::min(larghezzaVisualizzata(m_risposta.columns()[size_t(i)]), 24)
                                       : caratteriLarghezza(m_w.DBGrid2->columnWidth(i));
        m_w.m_tabAspRTmp.push_back(querystore::RigaStoAsp{i, m_risposta.nomeColonna(i), caratteri, nascosta ? 0 : 1,
                                                          h->visualIndex(i), m_w.sessione().codici().codice(i)});
    }
}

// Saved rows are matched to the answer by name, not by place; a row whose name finds no column is
// skipped.
void FacciaRisposta::applicaAspetto(const RigheAspetto &aspetto)
{
    QHeaderView *h = m_w.DBGrid2->horizontalHeader();
    // Only as many rows as both the answer and the layout have are read.
    const int n = std::min(m_risposta.columnCount(), int(aspetto.size()));
    std::vector<std::pair<int, int>> posizioni; // (display position, column)
    for (int k = 0; k < n; ++k) {
        const querystore::RigaStoAsp &a = aspetto[size_t(k)];
        const QString nome = a.NomeCampo.trimmed();
        const int col = m_risposta.indexOfColonna(nome);
        if (col < 0)
            continue;
        const int dim = std::max(1, a.Dim);
        // Example: a column named IMPORTO saved with Dim 3 gets the title IMP and a width of three
        // characters.
        m_w.m_answerModel->setTitolo(col, dim < nome.size() ? nome.left(dim) : nome);
        m_w.DBGrid2->setColumnWidth(col, larghezzaCaratteri(dim));
        m_w.DBGrid2->setColumnHidden(col, a.Vis != 1);
        posizioni.emplace_back(a.Pos, col);
    }
    // Placing positions in increasing order keeps earlier moves settled, as in aspettoBase; equal
    // positions keep their saved order.
    std::stable_sort(posizioni.begin(), posizioni.end());
    for (const auto &[pos, col] : posizioni)
        if (pos >= 0 && pos < h->count() && h->visualIndex(col) != pos)
            h->moveSection(h->visualIndex(col), pos);
    numeriInteri(0, m_w.m_answerModel->rowCount() - 1);
}

void FacciaRisposta::rimostraRisposta(const RigheAspetto &aspetto)
{
    mostraPrimaPagina();
    applicaAspetto(aspetto);
}

void FacciaRisposta::ordina()
{
    if (!m_risposta.isOpen() || m_singoloRecord)
        return;
    // The layout is captured before sorting, because reopening the answer resets the model and the
    // base look would replace it.
    salvaAspetto();
    const RigheAspetto catturato = m_w.m_tabAspRTmp;
    std::vector<TipoCampo> tipi;
    QStringList nomi;
    for (int i = 0; i < m_risposta.columnCount(); ++i) {
        tipi.push_back(classeOrdETot(m_risposta.columns()[size_t(i)]));
        nomi << m_risposta.nomeColonna(i);
    }
    TOrdETotForm form(nomi, RiempiOrdETot(tipi, m_w.sessione().codici()), &m_w);
    if (form.exec() == QDialog::Accepted) {
        const ListeOrdETot liste = form.liste();
        // The dialog's key, totals and descending choices become the session's column codes, which
        // ApplicaOrdinamento then uses.
        AggiornaCodici(m_w.sessione().codici(), m_risposta.columnCount(), liste.chiave, liste.totali,
                       liste.decrescente);
        m_w.m_answerModel->reset();
        try {
            m_w.m_engine->ApplicaOrdinamento(m_risposta);
        } catch (const db::Error &e) {
            // On failure the answer is shown again with its previous layout before the error is
            // told.
            rimostraRisposta(catturato);
            platform::error(QStringLiteral("Errore durante l'ordinamento della risposta"), e.message());
            m_w.LayoutCorrente = false;
            return;
        }
        rimostraRisposta(catturato);
    }
    // Marked even when the dialog is cancelled.
    m_w.LayoutCorrente = false;
}

void FacciaRisposta::somma()
{
    if (!m_risposta.isOpen() || m_singoloRecord)
        return;
    std::vector<std::pair<QString, int>> colonne;
    // Only numeric columns are offered, each with its answer index.
    for (int i = 0; i < m_risposta.columnCount(); ++i)
        if (eNumerica(m_risposta.columns()[size_t(i)]))
            colonne.emplace_back(m_risposta.nomeColonna(i), i);
    TSommaForm form(
        colonne,
        [this](int colonna) {
            // Through the grid's model, so that the grid knows every row
            // read and its current row stays where it is.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const bool letta = m_w.m_answerModel->fetchAll();
            QApplication::restoreOverrideCursor();
            if (!letta)
                return;
            core::SommaEsatta somma;
            try {
                // A read error is told as the other reading errors are, and no sum is shown.
                somma = SommaColonna(m_risposta, colonna);
            } catch (const db::Error &e) {
                mostraErroreLettura(e.message());
                return;
            }
            platform::showMessage(testoSomma(somma));
        },
        &m_w);
    form.exec();
}

void FacciaRisposta::esporta()
{
    if (!m_risposta.isOpen())
        return;
    output::ContestoEsportazione c;
    c.risposta.sql = m_risposta.SQL();
    // The answer's own transaction when it has one, else the window's.
    c.risposta.transazione = m_risposta.transaction() ? m_risposta.transaction() : &m_w.m_transazione;
    // The visible columns in screen order, as the grid shows them.
    c.risposta.campi = campiVisibili();
    c.store = m_w.m_store.get();
    c.ditta = m_w.m_ditta;
    c.dirLavoro = m_w.m_directory;
    c.fileImpostazioni = m_w.m_fileImpostazioni;
    // Example: with no export name set and table clienti, the file is CLIENTI.CSV.
    c.nomeFile = !m_w.m_nomeExport.isEmpty() ? m_w.m_nomeExport : m_w.m_tabella.toUpper() + QStringLiteral(".CSV");
    c.caricaParametro = [this](const QString &nome) { return m_w.CaricaParametro(nome); };
    // The callback only raises the window's flag; a call with false leaves it as it is.
    c.esportazioneInCorso = [this](bool on) {
        if (on)
            m_w.EsportazioneInCorso = true;
    };
    output::ButtonEsportaClick(&m_w, c);
}

std::vector<output::CampoEsportato> FacciaRisposta::campiVisibili() const
{
    std::vector<output::CampoEsportato> campi;
    const QHeaderView *h = m_w.DBGrid2->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int i = h->logicalIndex(v);
        // Logical indices outside the answer's columns, and hidden columns, are skipped.
        if (i < 0 || i >= m_risposta.columnCount() || m_w.DBGrid2->isColumnHidden(i))
            continue;
        // Each field carries its index, name, the title shown in the header, width in characters
        // and column code.
        campi.push_back({i, m_risposta.nomeColonna(i), m_w.m_answerModel->headerData(i, Qt::Horizontal).toString(),
                         caratteriLarghezza(m_w.DBGrid2->columnWidth(i)), m_w.sessione().codici().codice(i)});
    }
    return campi;
}

void FacciaRisposta::stampa()
{
    if (!m_risposta.isOpen())
        return;
    output::report::ContestoStampa c;
    c.risposta.sql = m_risposta.SQL();
    c.risposta.transazione = m_risposta.transaction() ? m_risposta.transaction() : &m_w.m_transazione;
    // In the one-record view the whole request is replaced by the record's statement, keeping the
    // transaction chosen just above.
    if (m_singoloRecord)
        c.risposta = rispostaRecordCorrente(c.risposta.transazione);
    else
        c.risposta.campi = campiVisibili();
    c.ditta = m_w.m_ditta;
    c.tabella = m_w.m_tabella;
    c.dirLavoro = m_w.m_directory;
    c.fileImpostazioni = m_w.m_fileImpostazioni;
    c.dirBin = cartellaBin();
    c.fontGriglia = m_w.DBGrid2->font();
    c.unRecord = m_singoloRecord;
    output::report::ButtonStampaClick(&m_w, c);
}

void FacciaRisposta::grafico()
{
    if (!m_risposta.isOpen())
        return;
    // The chart gets the statement and transaction only, with no column list, in either view.
    output::report::ContestoGrafico c;
    c.risposta.sql = m_risposta.SQL();
    c.risposta.transazione = m_risposta.transaction() ? m_risposta.transaction() : &m_w.m_transazione;
    c.ditta = m_w.m_ditta;
    c.dirBin = cartellaBin();
    c.dirLavoro = m_w.m_directory;
    c.font = m_w.font();
    output::report::ButtonGraficoClick(&m_w, c);
}

void FacciaRisposta::prepara()
{
    // The font dialog's starting choice for this answer.
    m_fontDialogo = platform::FontChoice{QStringLiteral("BorlandTE"), 9, true};
    m_w.DBGrid2->setFont(m_w.font());
    m_w.DBGrid2->horizontalHeader()->setFont(m_w.font());

    mostraPrimaPagina();
    // A pending layout is applied once over the base look and then cleared, so a later prepara
    // starts from the base look.
    if (m_w.m_aspettoDaApplicare) {
        applicaAspetto(*m_w.m_aspettoDaApplicare);
        m_w.m_aspettoDaApplicare.reset();
    }

    // Cleared so entries for a previous answer's columns do not remain; each entry captures its
    // column index by value.
    m_w.PopupMenu2->clear();
    for (int i = 0; i < m_risposta.columnCount(); ++i) {
        if (!eBlob(m_risposta.tipoColonna(i)))
            continue;
        const QString nome = m_risposta.nomeColonna(i);
        QAction *a = m_w.PopupMenu2->addAction(QStringLiteral("Mostra campo ") + nome);
        QObject::connect(a, &QAction::triggered, &m_w, [this, i] { mostraCampo(i); });
    }
}

} // namespace vardof::qbe
