// The record operations of the registry's history and the definition files
// of its popup menu: each handler reads the controls, calls the history's
// engine (storedqueries/RegistroStorico.h) and shows the list again.

#include "storedqueries/ui/TIBQGenForm.h"

#include "context/WorkContext.h"
#include "db/Error.h"
#include "grid/SorgenteDati.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"
#include "platform/HostPaths.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "storedqueries/RegistroStorico.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

namespace vardof::storedqueries {

namespace {

// The pattern is written as description and mask separated by a bar, the form the platform file
// dialogs take for both saving and opening.
const QString kFiltroTesto = QStringLiteral("File Testo (*.txt)|*.txt");

} // namespace

// ---- record operations ---------------------------------------------------------------------

void TIBQGenForm::ButtonNuovoClick()
{
    // nullopt means the engine refused or failed, and the layout stays in browsing.
    const std::optional<int> codice = m_registro->nuovo();
    if (!codice)
        return;
    // The new row has no classification yet: a filter would hide it. The
    // filters' entries go to the row's lists instead.
    const QString classe1 = FiltroClassificazione1->currentText();
    const QString classe2 = FiltroClassificazione2->currentText();
    azzeraFiltri();
    // The list reopens on the new code; if that row is not current, the warning follows and the
    // list goes back to its first row, still in browsing.
    riapriStorico(*codice);
    if (codiceCorrente() != *codice) {
        platform::warning(QStringLiteral("Errore interno durante il riposizionamento sul nuovo record, riprovare"));
        riapriStorico(std::nullopt);
        return;
    }
    // State 2 marks a row just created, so that Annulla discards it instead of reopening on it.
    SettaInterfaccia(2);
    // This is set after SettaInterfaccia, so the lists bound to the row receive the filters'
    // entries.
    ComboClassificazione1->setCurrentText(classe1);
    ComboClassificazione2->setCurrentText(classe2);
    Tabella->setFocus();
}

void TIBQGenForm::ButtonEditClick()
{
    if (!controlliRiga())
        return;
    // Without the lock, the layout stays in browsing.
    if (!m_registro->blocca(codiceCorrente()))
        return;
    // The fields are filled before the layout switches to editing.
    riempiCampi();
    SettaInterfaccia(0);
    Titolo->setFocus();
}

void TIBQGenForm::ButtonMemorizzaClick()
{
    // Only a row being edited (state 0 or 2) can be saved.
    if (m_stato == 1)
        return;
    const RigaStoQuer riga = rigaDaiCampi();
    if (!m_registro->memorizza(riga))
        return;
    // The layout goes back to browsing, and the filters and any active grid search are cleared, so
    // the saved row is shown when the list reopens on its code.
    SettaInterfaccia(1);
    azzeraFiltri();
    if (GridStorico->property("Tag").toInt() != 0)
        GridStorico->AnnullaRicerca();
    riapriStorico(riga.Codice);
}

void TIBQGenForm::ButtonAnnullaClick()
{
    if (m_stato == 1)
        return;
    const int codice = Codice->text().toInt();
    // A row just created reopens the list on its first row; an existing row reopens on its own
    // code.
    const bool appenaCreata = m_stato == 2;
    m_registro->annulla(codice, appenaCreata);
    SettaInterfaccia(1);
    riapriStorico(appenaCreata ? std::nullopt : std::optional<int>(codice));
}

void TIBQGenForm::ButtonEliminaClick()
{
    if (!controlliRiga())
        return;
    // After a deletion the list goes back to its first row.
    if (m_registro->elimina(codiceCorrente()))
        riapriStorico(std::nullopt);
}

void TIBQGenForm::ButtonDuplicaClick()
{
    if (!controlliRiga())
        return;
    if (const std::optional<int> codice = m_registro->duplica(codiceCorrente()))
        riapriStorico(*codice);
}

void TIBQGenForm::IBLQueryFormRiassegnanumeroquery1Click()
{
    // Only in the history, while browsing, and with a current row.
    if (!m_storico || m_stato != 1 || codiceCorrente() == 0)
        return;
    const int vecchio = codiceCorrente();
    const std::optional<QString> risposta =
        platform::inputBox(QStringLiteral("Query"), QStringLiteral("Inserire il nuovo codice"), QString());
    if (!risposta)
        return;
    // The raw answer goes to the engine; on success, the list reopens on the new code.
    if (const std::optional<int> codice = m_registro->rinumera(vecchio, *risposta))
        riapriStorico(*codice);
}

void TIBQGenForm::ButtonChiudiClick()
{
    if (!postInSospeso())
        return;
    // The engine is null when the history has never been opened.
    if (m_registro)
        m_registro->conferma();
    close();
}

void TIBQGenForm::closeEvent(QCloseEvent *event)
{
    // The dialog's own close goes through reject(), where the refusal is.
    QDialog::closeEvent(event);
}

void TIBQGenForm::reject()
{
    if (m_storico && m_stato != 1) {
        platform::warning(
            QStringLiteral("E' necessario memorizzare o annullare le modifiche in corso prima di chiudere la finestra"));
        return;
    }
    if (m_storico) {
        try {
            GridStorico->SalvaAspetto();
        } catch (const db::Error &e) {
            platform::error(e.message());
        }
    }
    QDialog::reject();
}

// ---- definition files ----------------------------------------------------------------------

bool TIBQGenForm::storicoAperto() const
{
    if (m_tabStoQuer && m_tabStoQuer->eAperta() && m_registro)
        return true;
    platform::showMessage(QStringLiteral("Bisogna aprire lo storico."));
    return false;
}

bool TIBQGenForm::storicoPronto(int codice) const
{
    if (!storicoAperto())
        return false;
    // A current code of 0 means the grid has no row, which is reported as an empty history.
    if (codice == 0) {
        platform::showMessage(QString::fromUtf8("Lo storico è vuoto!"));
        return false;
    }
    return true;
}

void TIBQGenForm::SalvaQuerySuFileClick()
{
    const int codice = codiceCorrente();
    if (!storicoPronto(codice))
        return;
    std::optional<QString> scelto = platform::fileDialogs().saveFile(QString(), DirectoryLavoro, kFiltroTesto,
                                                                     QStringLiteral("txt"));
    if (!scelto || scelto->isEmpty())
        return;
    QString file = *scelto;
    // Only the file name is checked, so a dot in a folder name does not count: "query" becomes
    // "query.txt", while "query.sql" stays as it is.
    if (QFileInfo(platform::extractFileName(file)).suffix().isEmpty())
        file += QStringLiteral(".txt");
    const std::optional<QStringList> righe = m_registro->definizione(codice);
    // A failure here stops silently, with no confirmation shown.
    if (!righe || !m_registro->scriviDefinizione(file, *righe))
        return;
    platform::showMessage(QStringLiteral("Creato file per esportazione."));
}

void TIBQGenForm::CopiaQueryInRitaglioClick()
{
    const int codice = codiceCorrente();
    if (!storicoPronto(codice))
        return;
    const std::optional<QStringList> righe = m_registro->definizione(codice);
    if (!righe)
        return;
    // The text a file would hold, line ends included.
    platform::clipboard().setText(righe->join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    platform::showMessage(QStringLiteral("Copia in ritaglio effettuata!"));
}

void TIBQGenForm::CaricaQueryDaFileClick()
{
    if (!storicoAperto())
        return;
    const std::optional<QString> scelto = platform::fileDialogs().openFile(QString(), DirectoryLavoro, kFiltroTesto);
    if (!scelto || scelto->isEmpty())
        return;
    caricaDaFile(*scelto);
}

void TIBQGenForm::CaricaQueryDaRitaglioClick()
{
    if (!storicoAperto())
        return;
    // The clipboard text is first written to qrydef.txt in the working directory, then loaded like
    // any other definition file.
    const QString file = platform::ensureTrailingSeparator(DirectoryLavoro) + QStringLiteral("qrydef.txt");
    QString testo = platform::clipboard().text();
    // Line ends are made uniform and a final empty line is dropped: "a\r\nb\r\n" gives the two
    // lines "a" and "b".
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList righe = testo.split(QLatin1Char('\n'));
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    if (!m_registro->scriviDefinizione(file, righe))
        return;
    caricaDaFile(file);
}

void TIBQGenForm::caricaDaFile(const QString &file)
{
    std::optional<int> ultimo;
    // The list reopens only on success: on the code the engine reports, or on the first row when
    // it reports none.
    if (m_registro->caricaDefinizione(file, ultimo))
        riapriStorico(ultimo);
}

} // namespace vardof::storedqueries
