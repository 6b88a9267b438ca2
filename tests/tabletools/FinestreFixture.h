/*
 * Fixture for the table tools' windows. On the FbFixture database it builds CLIENTI with a primary
 * key, a NULL PUNTI on every row, a note only on row 1 and a name with an apostrophe, then opens a
 * TTabForm work context named DEMO on that database. It also installs three hooks in place of user
 * choices and displays, so tests read their effects from the fixture's fields. TearDown installs
 * the saved hooks again, then releases the context, and only then lets FbFixture finish. valori
 * reads results through a separate attachment.
 */
#pragma once
// The windows of the table tools over a work context on a fresh database
// with a table CLIENTI of three rows, driven through their handlers with
// scripted boxes and file dialogs; the table pickers answer what the test
// sets.
#include "entry/ui/TListTabForm.h"
#include "qbe/TIBFQuerForm.h"
#include "qbe/ui/TIBLQueryForm.h"
#include "tabletools/ui/ModelloEditabile.h"
#include "tabletools/ui/TAzioniForm.h"
#include "tabletools/ui/TEdTabIBImportForm.h"
#include "tabletools/ui/TEdTabIBListTabForm.h"
#include "tabletools/ui/TEditMemoForm.h"
#include "tabletools/ui/TFormEdTab.h"
#include "tabletools/ui/TGenProForm.h"
#include "tabletools/ui/TParametriSQLForm.h"
#include "tabletools/ui/TSelectRisForm.h"
#include "tabletools/ui/TSostApForm.h"
#include "tabletools/ui/TStoSQL.h"

#include "context/TTabForm.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/Hooks.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/FbFixture.h"
#include "support/ModalDialogs.h"
#include "tabletools/TabellaEditor.h"

#include <QAbstractButton>
#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::tabletools;

namespace vardof::tabletools::finestre {

class Finestre : public test::FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), "
                            "PUNTI INTEGER, NOTE BLOB SUB_TYPE 1)"));
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (1, 'ROSSI', NULL, 'uno')"));
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (2, 'BIANCHI', NULL, NULL)"));
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (3, 'O''NEIL', NULL, NULL)"));
        // The context's folder is the fixture's temporary directory, with a trailing slash.
        m_context = std::make_unique<context::TTabForm>(m_dir.path() + QLatin1Char('/'));
        m_context->NomeProgetto = QStringLiteral("DEMO");
        m_context->database().connect(dbPath(), test::adminParams());
        // installa returns the function it replaced. It is kept so TearDown can install it again.
        m_vecchiaScelta = platform::hooks::installa<entry::TListTabForm::SceltaTabella>(
            [](db::Attachment &, db::Transaction &, QWidget *) {
                return std::optional<QString>(QStringLiteral("CLIENTI"));
            });
        // A stored SQL's result is not shown. Its text and bound parameters are recorded in
        // m_mostrate and m_parametriMostrati.
        m_vecchioRisultato = platform::hooks::installa<TStoSQL::MostraRisultato>(
            [this](TStoSQL &, const QString &sql, const ValoriParametri &p) {
                m_mostrate << sql;
                m_parametriMostrati = p;
            });
        // The editor's table choice answers m_tabellaScelta and m_fileScelto as they are when it
        // asks, so a test may change them after SetUp.
        m_vecchiaTabella = platform::hooks::installa<TFormEdTab::SceltaTabella>(
            [this](TFormEdTab &) -> std::optional<TFormEdTab::Scelta> {
                return TFormEdTab::Scelta{m_tabellaScelta, m_fileScelto};
            });
    }
    void TearDown() override
    {
        platform::hooks::installa<entry::TListTabForm::SceltaTabella>(m_vecchiaScelta);
        platform::hooks::installa<TStoSQL::MostraRisultato>(m_vecchioRisultato);
        platform::hooks::installa<TFormEdTab::SceltaTabella>(m_vecchiaTabella);
        // The context holds its own connection to the database, so it is released before
        // FbFixture::TearDown.
        m_context.reset();
        FbFixture::TearDown();
    }
    // First column of every row of sql, read through a fresh attachment so only committed data
    // counts. NULL is written as "<null>".
    QStringList valori(const QString &sql)
    {
        db::Attachment a = db::Attachment::attach(dbPath(), test::adminParams());
        db::Transaction t(a);
        db::Statement st(t, sql, db::ParamStyle::AsWritten);
        db::ResultSet rs = st.open();
        QStringList v;
        while (rs.next())
            v << (rs.isNull(0) ? QStringLiteral("<null>") : rs.text(0));
        return v;
    }
    platform::ScriptedMessages &msg() { return m_services.messages(); }

    platform::ScopedServices m_services;
    std::unique_ptr<context::TTabForm> m_context;
    entry::TListTabForm::SceltaTabella::Funzione m_vecchiaScelta;
    TStoSQL::MostraRisultato::Funzione m_vecchioRisultato;
    TFormEdTab::SceltaTabella::Funzione m_vecchiaTabella;
    QStringList m_mostrate;
    ValoriParametri m_parametriMostrati;
    // CLIENTI unless a test names another table before the editor chooses.
    QString m_tabellaScelta = QStringLiteral("CLIENTI");
    // Empty: the choice comes without an import file.
    QString m_fileScelto;
};

} // namespace vardof::tabletools::finestre
