#pragma once
// "Risultato della query di tipo SELECT ...": the result of a stored query,
// and "Elabora Query", which copies it into TMP222 and opens the query
// window on that table.
//
// Who owns what: the work context (connection, default transaction) is
// lent by the opener for the window's lifetime; the window owns its grid
// source. Every message goes through the platform messages.
#include "tabletools/StoSql.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QPushButton;

namespace vardof::context {
class TTabForm;
}
namespace vardof::grid {
class SorgenteQuery;
class TQmtGrid;
} // namespace vardof::grid

namespace vardof::tabletools {

class TSelectRisForm : public QDialog
{
    Q_OBJECT
public:
    // The result of `sql`, run on `context`'s connection and transaction
    // with `parametri` bound to its ":NAME" parameters.
    TSelectRisForm(context::TTabForm *context, const QString &sql, QWidget *parent = nullptr,
                   ValoriParametri parametri = {});
    ~TSelectRisForm() override;

    QString DirectoryTemp;
    QString DirectoryLavoro;
    QString DirectoryBin;
    QString NomeProgetto;

    // A seam (platform/Hooks.h): opens the query window on TMP222 (the
    // registry's, by default); replaceable by tests.
    struct ApriQuery
    {
        using Funzione = std::function<void(TSelectRisForm &)>;
        static Funzione predefinita();
    };

    grid::TQmtGrid *GridRisultato;
    QPushButton *ButtonElabora;
    QPushButton *ButtonChiudi;

    // Throws db::Error when the query cannot be opened.
    void apri();
    void ButtonElaboraClick();
    context::TTabForm *contesto() const { return m_context; }

private:
    context::TTabForm *m_context;
    QString m_sql;
    ValoriParametri m_parametri;
    std::unique_ptr<grid::SorgenteQuery> m_sorgente;
};

} // namespace vardof::tabletools
