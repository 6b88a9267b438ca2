/*
 * Builds and drives the interrogation face of the query window: the condition grid DBGrid1 with
 * DBGrid2 under it, the button panel with its key legend, and the handlers behind buttons,
 * function keys and the advanced menu. It works on the window's fields through m_w and on the
 * shared row table m_tabInt, which the grid shows through the window's InterrogationModel.
 * Handlers follow one order: postEdit commits any open cell edit, the row table changes, the model
 * is reset or told of the changed row, and vaiARiga restores the current row. Selecting,
 * deselecting and adding or removing tables are refused while the session is locked.
 */
#include "qbe/ui/FacciaInterrogazione.h"

#include "core/CellFormat.h"
#include "core/TypedInput.h"
#include "db/Error.h"
#include "entry/ui/TZunDataForm.h"
#include "entry/ui/TZunIn1Form.h"
#include "platform/Messages.h"
#include "qbe/Aiuti.h"
#include "qbe/ElaborazioniAvanzate.h"
#include "qbe/Ordinamento.h"
#include "qbe/TIBFQuerForm.h"
#include "qbe/TabelleAggiunte.h"
#include "qbe/Unione.h"
#include "qbe/ui/ElementiDialogo.h"
#include "qbe/ui/GrigliaQuery.h"
#include "qbe/ui/InterrogationModel.h"
#include "qbe/ui/TBloccaQForm.h"
#include "qbe/ui/TCalcSommaForm.h"
#include "qbe/ui/TEditCondForm.h"
#include "qbe/ui/TElabAvanForm.h"
#include "qbe/ui/TEliminaForm.h"
#include "qbe/ui/TFormuleForm.h"
#include "qbe/ui/TIBAggForm.h"
#include "qbe/ui/TIBCamVisForm.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "qbe/ui/TQRaggruppamentiForm.h"
#include "qbe/ui/TRaggMesiForm.h"
#include "qbe/ui/TRangeForm.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace vardof::qbe {

namespace {

const QString kMsgBloccata = QStringLiteral("Attenzione: operazione non possibile, la Query è bloccata!");

} // namespace

// m_tabInt is bound to the window's table here, so the face and the window always work on one row
// table.
FacciaInterrogazione::FacciaInterrogazione(TIBLQueryForm &finestra) : m_w(finestra), m_tabInt(finestra.m_tabInt) { }

void FacciaInterrogazione::costruisci()
{
    // The grid comes first: costruisciPulsanti connects to DBGrid1's selection model, and
    // mostraConfronto reads the grid's model.
    costruisciGriglia();
    costruisciPulsanti();
}

void FacciaInterrogazione::costruisciGriglia()
{
    m_w.Panel5 = new QWidget(&m_w);
    m_w.Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *l5 = new QVBoxLayout(m_w.Panel5);
    l5->setContentsMargins(0, 0, 0, 0);
    m_w.DBGrid1 = new GrigliaQuery(m_w.Panel5);
    m_w.DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_w.DBGrid1->setModel(m_w.m_intModel);
    // Only the condition column gets this editor, built with kLunghezzaCondizione, the same limit
    // scriviCondizione enforces on helper-written text.
    m_w.DBGrid1->setItemDelegateForColumn(InterrogationModel::ColCondizione,
                                          new EditorCella(m_w.DBGrid1, kLunghezzaCondizione));
    m_w.DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_w.DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_w.DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
    m_w.DBGrid1->verticalHeader()->setDefaultSectionSize(m_w.fontMetrics().height() + 4);
    m_w.DBGrid1->verticalHeader()->hide();
    const int carattere = m_w.fontMetrics().averageCharWidth();
    // Titles are never cut: a column is at least as wide as its title.
    QHeaderView *titoli = m_w.DBGrid1->horizontalHeader();
    // Example: with an average character width of 7 pixels, the name column is max(155, title
    // hint) pixels wide.
    m_w.DBGrid1->setColumnWidth(InterrogationModel::ColNome,
                                std::max(21 * carattere + 8, titoli->sectionSizeHint(InterrogationModel::ColNome)));
    m_w.DBGrid1->setColumnWidth(InterrogationModel::ColMostra,
                                std::max(m_w.fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 6,
                                         titoli->sectionSizeHint(InterrogationModel::ColMostra)));
    // The last column, the condition, takes whatever width remains.
    m_w.DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The window may be made narrow, never so narrow that the conditions
    // scroll out of view: the grid keeps the name, the mark and the first
    // 20 characters of the condition.
    m_w.DBGrid1->setMinimumWidth(m_w.DBGrid1->columnWidth(InterrogationModel::ColNome)
                                 + m_w.DBGrid1->columnWidth(InterrogationModel::ColMostra) + 20 * carattere
                                 + m_w.DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                                 + 2 * m_w.DBGrid1->frameWidth());
    m_w.DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    l5->addWidget(m_w.DBGrid1);
    l5->addWidget(m_w.DBGrid2);
    // DBGrid2, which the window already holds, is placed under DBGrid1 and moved into this panel.
    m_w.DBGrid2->setParent(m_w.Panel5);
    QObject::connect(m_w.DBGrid1, &QAbstractItemView::doubleClicked, &m_w, [this](const QModelIndex &index) {
        // A double click on the condition edits it; elsewhere it toggles the row.
        if (index.column() != InterrogationModel::ColCondizione || !(m_w.m_intModel->flags(index) & Qt::ItemIsEditable))
            selezionaRiga();
    });
    // Key releases go to the window's DBGrid1KeyUp, not straight to this face.
    QObject::connect(m_w.DBGrid1, &GrigliaQuery::tastoRilasciato, &m_w, &TIBLQueryForm::DBGrid1KeyUp);
}

void FacciaInterrogazione::costruisciPulsanti()
{
    m_w.Panel4 = new QWidget(&m_w);
    m_w.Panel4->setObjectName(QStringLiteral("Panel4"));
    m_w.Panel4->setFixedWidth(145);
    auto *l4 = new QVBoxLayout(m_w.Panel4);
    l4->setContentsMargins(6, 6, 6, 6);
    l4->setSpacing(3);
    // Each button is created in Panel4, named, stacked in call order, and stored through the
    // reference into the window's field.
    auto bottone = [this, l4](QPushButton *&b, const QString &name, const QString &text) {
        b = new QPushButton(text, m_w.Panel4);
        b->setObjectName(name);
        l4->addWidget(b);
    };
    bottone(m_w.ButtonEseguiInterrogazione, QStringLiteral("ButtonEseguiInterrogazione"),
            QStringLiteral("&Esegui Query"));
    bottone(m_w.ButtonSelezionaTutto, QStringLiteral("ButtonSelezionaTutto"), QStringLiteral("&Seleziona Tutto"));
    bottone(m_w.ButtonDeselezionaTutto, QStringLiteral("ButtonDeselezionaTutto"), QStringLiteral("&Deselez. Tutto"));
    bottone(m_w.ButtonAggiungiT, QStringLiteral("ButtonAggiungiT"), QStringLiteral("&Aggiungi tabella"));
    bottone(m_w.ButtonEliminaT, QStringLiteral("ButtonEliminaT"), QStringLiteral("E&limina tabella "));
    bottone(m_w.ButtonElabAvanzate, QStringLiteral("ButtonElabAvanzate"), QStringLiteral("Elab. a&vanzate"));
    bottone(m_w.ButtonChiudi, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    auto *aggregati = new QHBoxLayout;
    m_w.ButtonCount = new QPushButton(QStringLiteral("COUNT"), m_w.Panel4);
    m_w.ButtonCount->setObjectName(QStringLiteral("ButtonCount"));
    m_w.ButtonSum = new QPushButton(QStringLiteral("SUM"), m_w.Panel4);
    m_w.ButtonSum->setObjectName(QStringLiteral("ButtonSum"));
    aggregati->addWidget(m_w.ButtonCount);
    aggregati->addWidget(m_w.ButtonSum);
    l4->addLayout(aggregati);
    l4->addSpacing(6);
    for (const char *testo : {"F3 Selez/Deselez", "F4 ins.parentesi", "F5 ins.nome campo", "F6 ins. range",
                              "F7 ins. formule", "F8 Estr.Anni/Mesi", "F9 Editor condiz.", "F10 Ins. valore"})
        l4->addWidget(dialogo::etichetta(QString::fromUtf8(testo), m_w.Panel4));
    l4->addSpacing(6);
    for (const char *testo :
         {"OPERATORI:", "like, IS NULL", "<, >, =, <>", "AND, OR, NOT", "+,-,*,/", "FORMATO DATE:", "'gg/mm/aaaa'"})
        l4->addWidget(dialogo::etichetta(QString::fromUtf8(testo), m_w.Panel4));
    // A text without parentheses is searched for as it is typed: the
    // panel shows how a comparison is written, on the current row's column.
    l4->addWidget(dialogo::etichetta(QStringLiteral("CONFRONTO:"), m_w.Panel4));
    m_w.LabelConfronto = dialogo::etichetta(QString(), m_w.Panel4);
    m_w.LabelConfronto->setObjectName(QStringLiteral("LabelConfronto"));
    m_w.LabelConfronto->setWordWrap(true);
    l4->addWidget(m_w.LabelConfronto);
    // Called once with an invalid index, so the label shows the generic example before any row is
    // current.
    mostraConfronto(QModelIndex());
    // From here on, the example follows DBGrid1's current row.
    QObject::connect(m_w.DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, &m_w,
                     [this](const QModelIndex &corrente) { mostraConfronto(corrente); });
    m_w.LabelPrec = dialogo::etichetta(QStringLiteral("F11 Prec."), m_w.Panel4);
    m_w.LabelSucc = dialogo::etichetta(QStringLiteral("F12 Succ."), m_w.Panel4);
    m_w.LabelPrec->setObjectName(QStringLiteral("LabelPrec"));
    m_w.LabelSucc->setObjectName(QStringLiteral("LabelSucc"));
    // The F11/F12 labels are styled and placed here but start hidden.
    for (QLabel *l : {m_w.LabelPrec, m_w.LabelSucc}) {
        l->setStyleSheet(QStringLiteral("color: #FF00FF; font-weight: bold;"));
        l->hide();
        l4->addWidget(l);
    }
    l4->addStretch();

    QObject::connect(m_w.ButtonEseguiInterrogazione, &QPushButton::clicked, &m_w,
                     &TIBLQueryForm::ButtonEseguiInterrogazioneClick);
    QObject::connect(m_w.ButtonSelezionaTutto, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonSelezionaTuttoClick);
    QObject::connect(m_w.ButtonDeselezionaTutto, &QPushButton::clicked, &m_w,
                     &TIBLQueryForm::ButtonDeselezionaTuttoClick);
    QObject::connect(m_w.ButtonChiudi, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonChiudiClick);
    QObject::connect(m_w.ButtonCount, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonCountClick);
    QObject::connect(m_w.ButtonSum, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonSumClick);
    QObject::connect(m_w.ButtonAggiungiT, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonAggiungiTClick);
    QObject::connect(m_w.ButtonEliminaT, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonEliminaTClick);
    QObject::connect(m_w.ButtonElabAvanzate, &QPushButton::clicked, &m_w, &TIBLQueryForm::ButtonElabAvanzateClick);
}

void FacciaInterrogazione::mostraConfronto(const QModelIndex &corrente)
{
    // The name is read from the model's name column and trimmed; with no valid index it is empty.
    QString nome = corrente.isValid()
                       ? m_w.m_intModel->index(corrente.row(), InterrogationModel::ColNome).data().toString().trimmed()
                       : QString();
    // No current row, an empty name, or a name containing a space all give the generic example.
    if (nome.isEmpty() || nome.contains(QLatin1Char(' '))) {
        m_w.LabelConfronto->setText(QStringLiteral("(CAMPO = 'valore')"));
        return;
    }
    // A number between quotes is a text the server fails to convert: the
    // example is written as the column's values are.
    QString esempio = QStringLiteral("'valore'");
    // Example: an integer column QTA shows (QTA = 123), a date column DATA shows (DATA =
    // 'gg/mm/aaaa'), and any other kind keeps 'valore' in quotes.
    switch (m_w.tipoValore(nome).kind) {
    case core::ValueType::Integer: esempio = QStringLiteral("123"); break;
    case core::ValueType::Exact:
    case core::ValueType::Float: esempio = QStringLiteral("1234.50"); break;
    case core::ValueType::Date:
    case core::ValueType::Timestamp: esempio = QStringLiteral("'gg/mm/aaaa'"); break;
    default: break;
    }
    m_w.LabelConfronto->setText(QStringLiteral("(%1 = %2)").arg(nome, esempio));
}

void FacciaInterrogazione::vaiARiga(int row)
{
    // The row table takes the row even when it is -1 or past the end; the grid's current cell
    // moves only for an existing row, and then onto its condition column.
    m_tabInt.setCurrentRow(row);
    if (row >= 0 && row < m_tabInt.size())
        m_w.DBGrid1->setCurrentIndex(m_w.m_intModel->index(row, InterrogationModel::ColCondizione));
}

void FacciaInterrogazione::selezionaTutto()
{
    if (m_w.sessione().bloccata()) {
        platform::warning(kMsgBloccata);
        return;
    }
    // postEdit first, so a condition still open in the editor is written before the rows change.
    m_w.DBGrid1->postEdit();
    // The row is read before the model reset, so it can be restored afterwards.
    const int corrente = m_w.DBGrid1->currentIndex().row();
    m_tabInt.selezionaTutto();
    m_w.m_intModel->reset();
    vaiARiga(corrente);
}

void FacciaInterrogazione::deselezionaTutto()
{
    if (m_w.sessione().bloccata()) {
        platform::warning(kMsgBloccata);
        return;
    }
    m_w.DBGrid1->postEdit();
    m_tabInt.deselezionaTutto();
    m_w.m_intModel->reset();
    // After deselecting, the cursor goes to the first row, or to none when the table is empty.
    vaiARiga(m_tabInt.isEmpty() ? -1 : 0);
}

void FacciaInterrogazione::selezionaRiga()
{
    // When locked, the toggle does nothing and shows no warning, unlike the select-all buttons.
    if (m_w.sessione().bloccata())
        return;
    const int row = m_w.DBGrid1->currentIndex().row();
    if (row < 0 || row >= m_tabInt.size())
        return;
    // Only the kind changes: the condition being typed stays in its editor.
    if (m_tabInt.toggle(row)) {
        // toggle reports whether the row's kind changed; only then are the mark and the condition
        // cell refreshed.
        m_w.m_intModel->mostraCambiato(row);
        m_w.DBGrid1->update(m_w.m_intModel->index(row, InterrogationModel::ColCondizione));
    }
}

void FacciaInterrogazione::tastoRilasciato(int key)
{
    const int row = m_w.DBGrid1->currentIndex().row();
    // Keys pressed with no current row, or outside the table's rows, are ignored.
    if (row < 0 || row >= m_tabInt.size())
        return;
    // The chain keys (F11, F12) belong to the chain operations.
    if (!tastoAmmesso(key, m_tabInt.at(row).Mostra, m_w.sessione().bloccata()))
        return;
    // F3 to F10 each map to one helper; any other key that passed tastoAmmesso does nothing here.
    switch (key) {
    case Qt::Key_F3: selezionaRiga(); break;
    case Qt::Key_F4: mettiParentesi(); break;
    case Qt::Key_F5: inserisciNomeCampo(); break;
    case Qt::Key_F6: inserisciRange(); break;
    case Qt::Key_F7: inserisciFormule(); break;
    case Qt::Key_F8: raggruppaMesi(); break;
    case Qt::Key_F9: editorCondizione(); break;
    case Qt::Key_F10: inserisciValore(); break;
    default: break;
    }
}

int FacciaInterrogazione::rigaColonnaCorrente() const
{
    const int row = m_w.DBGrid1->currentIndex().row();
    // The result is -1 when no row is current or the row is not a column row, so the condition
    // helpers below act only on column rows.
    if (row < 0 || row >= m_tabInt.size() || !eColonna(m_tabInt.at(row).Mostra))
        return -1;
    return row;
}

bool FacciaInterrogazione::scriviCondizione(int row, const QString &condizione)
{
    // An over-long condition is refused with a warning and the row keeps its old text. The false
    // result lets callers stop there.
    if (condizione.size() > kLunghezzaCondizione) {
        platform::warning(QStringLiteral("Attenzione: la condizione supera la lunghezza massima di %1 caratteri")
                              .arg(kLunghezzaCondizione));
        return false;
    }
    m_tabInt.setCondizione(row, condizione);
    // Only this row is refreshed, not the whole model.
    m_w.m_intModel->rigaCambiata(row);
    return true;
}

void FacciaInterrogazione::aggregato(bool conteggio)
{
    m_w.DBGrid1->postEdit();
    const int row = rigaColonnaCorrente();
    if (row < 0)
        return;
    const QString campo = m_tabInt.at(row).Nome;
    TQRaggruppamentiForm form(campo, conteggio ? QStringLiteral("TOT") : QStringLiteral("VALORE"), &m_w,
                              conteggio ? TQRaggruppamentiForm::Conteggio : TQRaggruppamentiForm::Somma);
    if (form.exec() != QDialog::Accepted)
        return;
    // The dialog's column name becomes the name of the computed total in both the count and the
    // sum.
    const QString condizione =
        conteggio ? condizioneConteggio(campo, form.nomeColonna()) : condizioneSomma(campo, form.nomeColonna());
    // A row holds one condition. When the column's row already filters the
    // rows ("Napoli"), the filter stays and the total goes to the row of a
    // column of the table that is neither shown nor conditioned; only when
    // there is none is the filter replaced, and the user asked first.
    int dove = row;
    const QString attuale = m_tabInt.at(row).Condizione.trimmed();
    // A condition from which neither EstraiCalc nor EstraiExtract extracts anything is treated as
    // a filter. A computed or extracted condition is overwritten in place with no question.
    if (!attuale.isEmpty() && EstraiCalc(attuale).isEmpty() && EstraiExtract(attuale).isEmpty()) {
        dove = -1;
        // The search stops at the first header row, so only rows before it are candidates.
        for (int i = 0; i < m_tabInt.size() && !eTestata(m_tabInt.at(i).Mostra); ++i) {
            const RigaInt &r = m_tabInt.at(i);
            // With "Deseleziona tutti i campi" every row is about to be hidden.
            const bool nascosta = !eVisibile(r.Mostra) || form.deselezionaTutti();
            // Example: a count on CITTA, whose row holds 'Napoli'; IMPORTO in row 3 is hidden with
            // an empty condition, so the count goes to row 3 and CITTA keeps its filter.
            if (i != row && eColonna(r.Mostra) && nascosta && r.Condizione.trimmed().isEmpty()) {
                dove = i;
                break;
            }
        }
        if (dove < 0) {
            if (!platform::confirm(QStringLiteral("Il campo %1 ha già la condizione \"%2\": il totale la sostituisce e "
                                                  "le righe non saranno più filtrate. Continuare?")
                                       .arg(campo, attuale)))
                return;
            dove = row;
        }
    }
    // When the total is too long for the chosen row, nothing is written, and the deselection below
    // is skipped too.
    if (!scriviCondizione(dove, condizione))
        return;
    // The total stands where the user did not put it: said once, now,
    // with the row that holds it.
    if (dove != row)
        platform::information(QStringLiteral("Il campo %1 tiene la sua condizione \"%2\": %3 nella riga del campo "
                                             "%4, non mostrato")
                                  .arg(campo, attuale,
                                       conteggio ? QStringLiteral("il conteggio è stato messo")
                                                 : QStringLiteral("la somma è stata messa"),
                                       m_tabInt.at(dove).Nome));
    // Deselecting runs last, after the total is written; deselezionaTutto itself refuses on a
    // locked session.
    if (form.deselezionaTutti())
        deselezionaTutto();
}

void FacciaInterrogazione::inserisciSomma()
{
    m_w.DBGrid1->postEdit();
    // A chained query questions the answer of the level before it.
    const QString questionata =
        m_w.livello() > 0 ? m_w.m_engine->nomeTabellaRisposta(m_w.livello() - 1) : m_w.m_tabella;
    TabellaSorgente tabella;
    try {
        tabella = TabellaSorgente::leggi(m_w.m_connessione, m_w.m_transazione, questionata);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Impossibile leggere le colonne della tabella ") + questionata, e.message());
        return;
    }
    QStringList campi;
    for (const db::TableColumn &c : tabella.colonne)
        if (eNumerica(classeCampo(c)) || c.typeCode == db::TypeBigint)
            campi << c.name;
    TCalcSommaForm form(campi, &m_w);
    if (form.exec() != QDialog::Accepted)
        return;
    const int corrente = m_w.DBGrid1->currentIndex().row();
    // The model is reset and the row restored only when InserisciSommaRaggruppamento reports a
    // change.
    if (InserisciSommaRaggruppamento(m_tabInt, form.campo(), form.titolo())) {
        m_w.m_intModel->reset();
        vaiARiga(corrente);
    }
}

void FacciaInterrogazione::mettiParentesi()
{
    m_w.DBGrid1->postEdit();
    const int row = rigaColonnaCorrente();
    if (row < 0)
        return;
    // MettiParentesi gives the new text and whether to open the editor; a refused write also skips
    // the editor.
    const EsitoParentesi e = qbe::MettiParentesi(m_tabInt.at(row).Condizione);
    if (!scriviCondizione(row, e.condizione) || !e.apriEditor)
        return;
    const QModelIndex cella = m_w.m_intModel->index(row, InterrogationModel::ColCondizione);
    m_w.DBGrid1->setCurrentIndex(cella);
    // After edit, editorAperto returns the line editor when one is open; without one, the new text
    // simply stands in the cell.
    m_w.DBGrid1->edit(cella);
    // The user goes on typing after the parenthesis.
    if (QLineEdit *editor = m_w.DBGrid1->editorAperto()) {
        editor->deselect();
        editor->end(false);
    }
}

void FacciaInterrogazione::inserisciNomeCampo()
{
    m_w.DBGrid1->postEdit();
    const int row = rigaColonnaCorrente();
    // The row's own name and condition go to InserisciNomeCampo, and the result passes the length
    // check like any helper text.
    if (row >= 0)
        scriviCondizione(row, qbe::InserisciNomeCampo(m_tabInt.at(row).Condizione, m_tabInt.at(row).Nome));
}

void FacciaInterrogazione::inserisciRange()
{
    m_w.DBGrid1->postEdit();
    const int row = rigaColonnaCorrente();
    if (row < 0)
        return;
    const QString nome = m_tabInt.at(row).Nome;
    TRangeForm form(nome, m_w.tipoValore(nome), &m_w);
    // Both an accepted dialog and a non-empty condition are needed; otherwise the row keeps its
    // condition.
    if (form.exec() == QDialog::Accepted && !form.condizione().isEmpty())
        scriviCondizione(row, form.condizione());
}

QStringList FacciaInterrogazione::campiCondizione(bool soloDate) const
{
    QStringList campi;
    for (const RigaInt &r : m_tabInt.righe())
        if ((r.Mostra == MostraNascosto || r.Mostra == MostraVisibile)
            && (!soloDate || m_w.m_engine->DeterminaTipoCampo(r.Nome, m_w.archivio()) == TipoCampo::Data))
            campi << r.Nome;
    return campi;
}

void FacciaInterrogazione::inserisciFormule()
{
    m_w.DBGrid1->postEdit();
    const int row = rigaColonnaCorrente();
    if (row < 0)
        return;
    TFormuleForm form(campiCondizione(false), m_tabInt.at(row).Nome, &m_w);
    if (form.exec() == QDialog::Accepted)
        scriviCondizione(row, form.condizione());
}

void FacciaInterrogazione::raggruppaMesi()
{
    m_w.DBGrid1->postEdit();
    const int row = rigaColonnaCorrente();
    if (row < 0)
        return;
    TRaggMesiForm form(campiCondizione(true), &m_w);
    if (form.exec() == QDialog::Accepted)
        scriviCondizione(row, form.condizione());
}

void FacciaInterrogazione::editorCondizione()
{
    m_w.DBGrid1->postEdit();
    // Unlike the other helpers, the editor works on any existing row, not only column rows.
    const int row = m_w.DBGrid1->currentIndex().row();
    if (row < 0 || row >= m_tabInt.size())
        return;
    TEditCondForm form(m_tabInt.at(row).Condizione, &m_w);
    if (form.exec() == QDialog::Accepted)
        scriviCondizione(row, form.condizione());
}

void FacciaInterrogazione::inserisciValore()
{
    m_w.DBGrid1->postEdit();
    const int row = rigaColonnaCorrente();
    if (row < 0)
        return;
    const QString nome = m_tabInt.at(row).Nome;
    const core::ValueType tipo = m_w.tipoValore(nome);
    const QString titolo = QStringLiteral("Inserisci valore - Ditta: ") + m_w.m_ditta;
    // OK reads the text as typed; a value that is not one of the column's
    // keeps the dialog open with its reason and the text, to be corrected.
    EsitoAiuto esito;
    // controllo keeps the last check in esito and returns its message, or an empty string when the
    // value passed; each dialog calls it through setControllo.
    const auto controllo = [&](const QString &testo) {
        esito = testoValore(nome, testo, tipo);
        return esito ? QString() : esito.messaggio;
    };
    if (tipo.kind == core::ValueType::Date || tipo.kind == core::ValueType::Timestamp) {
        entry::TZunDataForm form(&m_w);
        form.setWindowTitle(titolo);
        form.Label1->setText(QStringLiteral("Inserisci la data:"));
        form.setControllo([&] { return controllo(form.testo()); });
        form.exec();
        // Any Risposta other than 1 returns without writing.
        if (form.Risposta != 1)
            return;
    } else {
        entry::TZunIn1Form form(&m_w);
        form.setWindowTitle(titolo);
        form.Label1->setText(QStringLiteral("Inserisci il valore:"));
        form.Edit1->clear();
        form.setControllo([&] { return controllo(form.Edit1->text()); });
        form.exec();
        if (form.Risposta != 1)
            return;
    }
    // esito holds the last check made, so only a value that passed is written.
    if (esito)
        scriviCondizione(row, *esito.condizione);
}

void FacciaInterrogazione::aggiungiTabellaCollegata()
{
    m_w.DBGrid1->postEdit();
    if (m_w.sessione().bloccata()) {
        platform::warning(kMsgBloccata);
        return;
    }
    const int corrente = m_w.DBGrid1->currentIndex().row();
    // setModificaInterna(true) brackets the dialog's own changes to m_tabInt, and it is switched
    // off whatever the outcome. The reset and cursor restore follow only on acceptance.
    m_w.m_intModel->setModificaInterna(true);
    TIBAggForm form(m_w.m_ditta, m_w.m_connessione, m_w.m_transazione, m_tabInt, &m_w);
    const bool aggiunta = form.exec() == QDialog::Accepted;
    m_w.m_intModel->setModificaInterna(false);
    if (!aggiunta)
        return;
    m_w.m_intModel->reset();
    vaiARiga(corrente);
}

void FacciaInterrogazione::eliminaTabellaCollegata()
{
    m_w.DBGrid1->postEdit();
    if (m_w.sessione().bloccata()) {
        platform::warning(kMsgBloccata);
        return;
    }
    // The dialog lists the header rows. An empty choice, or a reason from controlloEliminazione,
    // stops before the confirmation.
    TEliminaForm form(testate(m_tabInt), &m_w);
    if (form.exec() != QDialog::Accepted)
        return;
    const QString testata = form.scelta();
    if (testata.isEmpty())
        return;
    const QString rifiuto = controlloEliminazione(m_tabInt, testata);
    if (!rifiuto.isEmpty()) {
        platform::warning(rifiuto);
        return;
    }
    if (!platform::confirmOkCancel(QStringLiteral("Elimino la tabella e gli elementi ad essa collegata?")))
        return;
    // The header and its linked rows go, and the cursor returns to the first row.
    eliminaTabella(m_tabInt, testata);
    m_w.m_intModel->reset();
    vaiARiga(m_tabInt.isEmpty() ? -1 : 0);
}

void FacciaInterrogazione::elaborazioniAvanzate()
{
    m_w.DBGrid1->postEdit();
    SessioneQuery &s = m_w.sessione();
    // The menu gets a copy of the session state taken now; later changes to the session do not
    // reach it.
    StatoElaborazione stato;
    stato.livello = s.livello();
    stato.catena = s.catena();
    stato.unione = s.unione();
    stato.bloccata = s.bloccata();
    stato.modoStorico = s.modoStorico();
    TElabAvanForm menu(stato, m_w.m_ditta, &m_w);
    // The side-by-side entry is relabelled here before the menu opens.
    menu.ButtonAggiungiAffiancata->setText(QStringLiteral("Affiancamento tramite UNION"));
    menu.exec();
    const std::optional<VoceElaborazione> voce = menu.voce();
    if (!voce)
        return;
    // Every chain entry needs a stored query to hang the chain on.
    if (voceCatena(*voce) && !s.modoStorico()) {
        platform::warning(kMsgSoloStorico);
        return;
    }
    switch (*voce) {
    case VoceElaborazione::CampiVisibili: campiVisibili(); break;
    case VoceElaborazione::BloccaQuery: bloccaQuery(); break;
    case VoceElaborazione::AffiancaUnione: affiancaUnione(); break;
    case VoceElaborazione::TogliAffiancata:
        if (platform::confirmOkCancel(QStringLiteral("Elimino l'ultima query affiancata?")))
            togliAffiancata();
        break;
    case VoceElaborazione::PassaPrecedente: m_w.PassaAQueryPrecedente(true); break;
    case VoceElaborazione::PassaSuccessiva:
        // The move to the next query happens only when PrendiSemaforoCatena succeeds.
        if (m_w.PrendiSemaforoCatena())
            m_w.PassaAQuerySuccessiva();
        break;
    case VoceElaborazione::EliminaSuccessiva:
        if (platform::confirmOkCancel(QStringLiteral("Elimino la query successiva?")))
            m_w.EliminaUltimaQuerySuccessiva();
        break;
    case VoceElaborazione::Chiudi: break;
    }
}

void FacciaInterrogazione::campiVisibili()
{
    m_w.m_intModel->setModificaInterna(true);
    TIBCamVisForm form(m_w.m_ditta, m_w.m_tabella, m_w.m_connessione, m_w.m_transazione, m_tabInt, &m_w);
    const bool cambiata = form.exec() == QDialog::Accepted;
    m_w.m_intModel->setModificaInterna(false);
    if (cambiata) {
        m_w.m_intModel->reset();
        vaiARiga(m_tabInt.isEmpty() ? -1 : 0);
    }
}

void FacciaInterrogazione::bloccaQuery()
{
    // Repaints are off while the lock dialog changes the rows, and they come back only after the
    // reset.
    m_w.DBGrid1->setUpdatesEnabled(false);
    m_w.m_intModel->setModificaInterna(true);
    TBloccaQForm form(m_w.m_ditta, m_tabInt, m_w.sessione(), &m_w);
    form.exec();
    m_w.m_intModel->setModificaInterna(false);
    m_w.m_intModel->reset();
    // The cursor ends on the last row; on an empty table the -1 is given to the row table and the
    // grid is left alone.
    vaiARiga(m_tabInt.size() - 1);
    m_w.DBGrid1->setUpdatesEnabled(true);
}

void FacciaInterrogazione::affiancaUnione()
{
    const int corrente = m_w.DBGrid1->currentIndex().row();
    // When AggiungiUnioneQuery refuses, the warning is shown and neither the model nor the cursor
    // changes.
    if (!qbe::AggiungiUnioneQuery(m_tabInt, m_w.m_tabella, m_w.sessione())) {
        platform::warning(kMsgSelezionareCampo);
        return;
    }
    m_w.m_intModel->reset();
    vaiARiga(corrente);
}

void FacciaInterrogazione::togliAffiancata()
{
    // The confirmation was asked in the menu handler; afterwards the cursor returns to the first
    // row, or to none.
    qbe::EliminaUltimaQueryAffiancata(m_tabInt, m_w.sessione());
    m_w.m_intModel->reset();
    vaiARiga(m_tabInt.isEmpty() ? -1 : 0);
}

} // namespace vardof::qbe
