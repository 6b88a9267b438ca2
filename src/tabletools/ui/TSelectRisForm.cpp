/*
 * Shows the rows of a stored SELECT in a grid fed by a SorgenteQuery that the window owns, and
 * offers a copy of those rows into TMP222 followed by a query window on that table. The
 * constructor only builds widgets; apri() must run before exec() to bind the source to the lent
 * context's database and transaction and open it. ButtonElaboraClick repeats the query with the
 * same text and parameter values for the copy, reports the step that failed, and on success calls
 * the ApriQuery seam. The default seam opens the registry's generic-query form on the copy.
 */
#include "tabletools/ui/TSelectRisForm.h"

#include "context/TTabForm.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/Hooks.h"
#include "platform/Messages.h"
#include "storedqueries/ui/TIBQGenForm.h"
#include "tabletools/ui/Bottone.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardof::tabletools {

TSelectRisForm::ApriQuery::Funzione TSelectRisForm::ApriQuery::predefinita()
{
    // The copy lies in the database of the result: the registry opens the
    // query window on it over the same work context.
    return [](TSelectRisForm &finestra) {
        // The registry form is a local on the stack with the result window as its parent, so it
        // lives only for this call.
        storedqueries::TIBQGenForm registro(finestra.contesto(), 0, storedqueries::TIBQGenForm::Mode::QueryGenerica,
                                            &finestra);
        registro.NomeProgetto = finestra.NomeProgetto;
        registro.DirectoryBin = finestra.DirectoryBin;
        registro.DirectoryLavoro = finestra.DirectoryLavoro;
        registro.DirectoryTemp = finestra.DirectoryTemp;
        // The table name is set before ButtonGeneraQueryClick, which builds the query on the table
        // named in that field.
        registro.EditTabella->setText(kTabellaCopia);
        registro.ButtonGeneraQueryClick();
    };
}

TSelectRisForm::TSelectRisForm(context::TTabForm *context, const QString &sql, QWidget *parent,
                               ValoriParametri parametri)
    : QDialog(parent)
    , m_context(context)
    , m_sql(sql)
    , m_parametri(std::move(parametri))
{
    setObjectName(QStringLiteral("TSelectRisForm"));
    setWindowTitle(QStringLiteral("Risultato della query di tipo SELECT ..."));
    resize(900, 560);
    GridRisultato = new grid::TQmtGrid(this);
    GridRisultato->setObjectName(QStringLiteral("GridRisultato"));
    GridRisultato->AbilitaRicerca = false;
    GridRisultato->TabellaPiccola = false;
    ButtonElabora = bottone(this, "ButtonElabora", QStringLiteral("Elabora Query"));
    ButtonChiudi = bottone(this, "ButtonChiudi", QStringLiteral("Chiudi"));
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch(1);
    bottoni->addWidget(ButtonElabora);
    bottoni->addWidget(ButtonChiudi);
    bottoni->addStretch(1);
    auto *l = new QVBoxLayout(this);
    l->addWidget(GridRisultato, 1);
    l->addLayout(bottoni);
    // Chiudi accepts rather than rejects; the opener's exec() returns Accepted either way.
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonElabora, &QPushButton::clicked, this, &TSelectRisForm::ButtonElaboraClick);
}

TSelectRisForm::~TSelectRisForm()
{
    // m_sorgente is null when apri() never ran; otherwise the source is closed through
    // chiudiSenzaGestori before the grid and the rest of the window are torn down.
    if (m_sorgente)
        m_sorgente->chiudiSenzaGestori();
}

void TSelectRisForm::apri()
{
    // Each call makes a new source; assigning it destroys any previous one held by m_sorgente.
    m_sorgente = std::make_unique<grid::SorgenteQuery>();
    m_sorgente->setTesto(m_sql);
    m_sorgente->setParametri(m_parametri);
    // Bound to the opener's connection and transaction, so the rows read are the ones that
    // transaction sees.
    m_sorgente->collega(m_context->database(), m_context->transaction());
    GridRisultato->CodiceProgetto = m_context->CodiceProgetto;
    GridRisultato->DatabaseImpostazioni = &m_context->database();
    // As in the list window: the work transaction, which creates TMP222,
    // starts again after the layout tables were made.
    if (GridRisultato->CreaTabelleAspetto() && m_context->transaction().isActive())
        m_context->transaction().commit();
    // The grid receives the source before the source is opened.
    GridRisultato->SetSorgenteDati(m_sorgente.get());
    m_sorgente->apri();
}

void TSelectRisForm::ButtonElaboraClick()
{
    // Repainting is off while the copy runs and comes back before any message is shown.
    GridRisultato->setUpdatesEnabled(false);
    // The copy reads the rows again on a cursor of its own: the grid keeps
    // only what was scrolled to.
    const EsitoCopia esito = copiaRisultatoInTmp222(m_context->transaction(), m_sql, m_parametri);
    GridRisultato->setUpdatesEnabled(true);
    // Each failing step gets its own message, with the server text in esito.messaggio, and returns
    // without opening the query window.
    switch (esito.fallito) {
    case PassoCopia::Drop:
        platform::error(
            QStringLiteral("Errore interno di DROP: impossibile eliminare la tabella temporanea TMP222. Riprovare."),
            esito.messaggio);
        return;
    case PassoCopia::Create:
        platform::error(QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TMP222. Riprovare"),
                        esito.messaggio);
        return;
    case PassoCopia::Insert:
        platform::error(QStringLiteral("Errore interno di INSERT: impossibile elaborare la query. Riprovare"),
                        esito.messaggio);
        return;
    case PassoCopia::Nessuno: break;
    }
    // The function comes from the hooks registry (predefinita unless replaced) and is called with
    // this window.
    platform::hooks::di<ApriQuery>()(*this);
}

} // namespace vardof::tabletools
