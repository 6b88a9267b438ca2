#pragma once

// The query window: the interrogation face (one row per column of the
// questioned table, with the command buttons on the right) and the answer
// face (the answer grid with the output buttons on top), plus the
// single-record face that shows the current answer row vertically.
//
// Who owns what: the caller lends the connection and its transaction for
// the window's lifetime (the window rolls the transaction back and starts
// it again before every execution, so each answer sees committed data); the
// window owns the interrogation, the answer, the engine and its dialogs.
// Errors of the engine are shown by the engine's messages; errors met while
// reading the answer are shown here with the server's text.
//
// The window is always shown modally (exec()). Its controls are its own:
// they carry their names as object names, for whoever must find them. What
// the handlers do lives in the two faces (FacciaInterrogazione,
// FacciaRisposta) and, for the chain moves, in the engine's
// NavigatoreCatena; the window switches between the faces, executes, closes
// and keeps the stored query's rows.

#include "core/TypedInput.h"
#include "db/Attachment.h"
#include "db/Transaction.h"
#include "output/Risposta.h"
#include "platform/FileDialogs.h"
#include "platform/widgets/WindowRunFeedback.h"
#include "qbe/Interrogazione.h"
#include "qbe/SessioneQuery.h"
#include "qbe/StoricoQuery.h"
#include "qbe/TabRispTmp.h"
#include "qbe/ui/FacciaInterrogazione.h"
#include "qbe/ui/FacciaRisposta.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace vardof::params {
class TTabXForm;
}

namespace vardof::qbe {

class AnswerModel;
class GrigliaQuery;
class InterrogationModel;
class NavigatoreCatena;
class TIBFQuerForm;
class TabRecTmp;

class TIBLQueryForm : public QDialog
{
    Q_OBJECT
    friend class FacciaInterrogazione;
    friend class FacciaRisposta;

public:
    // `directory` is the working directory (or, for a table of another
    // database file, that file's folder); `tabella` the table questioned.
    TIBLQueryForm(QWidget *owner, int numeroUtente, db::Attachment &connessione, db::Transaction &transazione,
                  const QString &ditta, const QString &directory, const QString &directoryBin, const QString &tabella);
    ~TIBLQueryForm() override;

    // ---- what the opener sets before exec() -------------------------------
    void setArchivio(const QString &directoryArchivio) { m_sessione.setArchivio(directoryArchivio); }
    // A stored query of the registry: its key and export name.
    void setModoStorico(int codice1, double codice2, const QString &nomeExport);
    void setEseguiAllApertura(bool on) { m_eseguiAllApertura = on; }
    void setFileImpostazioni(const QString &path) { m_fileImpostazioni = path; }
    void setNomeExport(const QString &nome) { m_nomeExport = nome; }
    // The registry's generic mode: a query that was run but never stored is
    // offered for storing when the window closes, as a changed stored query
    // is. The hook asks what it needs, creates the stored query, calls
    // `scriviRighe` with its code (the window writes the interrogation and
    // the appearance under (0, code); a db::Error thrown there makes the
    // hook take its row back and rethrow) and answers the code; 0 when
    // nothing was stored (cancelled, or refused and told).
    using NuovaQueryStorico = std::function<int(const std::function<void(int codice)> &scriviRighe)>;
    void setNuovaQueryStorico(NuovaQueryStorico hook) { m_nuovaQueryStorico = std::move(hook); }

    // ---- state -------------------------------------------------------------
    int numeroUtente() const { return m_utente; }
    const QString &ditta() const { return m_ditta; }
    const QString &tabella() const { return m_tabella; }
    const QString &archivio() const { return m_corrente->archivio(); }
    const QString &directoryLavoro() const { return m_directory; }
    const QString &directoryBin() const { return m_directoryBin; }
    const QString &fileImpostazioni() const { return m_fileImpostazioni; }
    const QString &nomeExport() const { return m_nomeExport; }
    bool modoStorico() const { return m_sessione.modoStorico(); }
    int codice1() const { return m_sessione.codice1(); }
    double codice2() const { return m_sessione.codice2(); }
    // Level, chained query, key, flags and column codes of the query shown
    // (the session of the chain level on screen).
    SessioneQuery &sessione() { return *m_corrente; }
    int livello() const { return m_corrente->livello(); }

    TabIntTmp &tabIntTmp() { return m_tabInt; }
    TabRispTmp &tabRispTmp() { return m_risposta; }
    TabRecTmp &tabRecTmp() { return *m_tabRec; }
    TIBFQuerForm &engine() { return *m_engine; }
    AnswerModel &answerModel() { return *m_answerModel; }
    InterrogationModel &interrogationModel() { return *m_intModel; }

    bool rispostaVisibile() const;
    bool singoloRecord() const { return m_facciaRisposta.singoloRecord(); }
    // The font the font dialog offers next.
    const platform::FontChoice &fontDialogo() const { return m_facciaRisposta.fontDialogo(); }

    // The user's parameter store, opened for a user number (null without one,
    // or when the user's database cannot be read).
    params::TTabXForm *storeParametri() const { return m_store.get(); }
    // The user's remembered option: the parameter store with a user number,
    // the settings file (section = company text) without one.
    QString CaricaParametro(const QString &nome);

    // Flags the later outputs and chains read and write.
    bool LayoutCorrente = false; // the generated report layout matches the answer
    bool EsportazioneInCorso = false;

    // ---- handlers ----------------------------------------------------------
    void FormActivate();
    void ButtonEseguiInterrogazioneClick();
    void SettaFormRisposta();
    void ButtonRitornaQueryClick();
    void ButtonChiudiClick();
    void ButtonSelezionaTuttoClick() { m_facciaInterrogazione.selezionaTutto(); }
    void ButtonDeselezionaTuttoClick() { m_facciaInterrogazione.deselezionaTutto(); }
    void SelezionaRigaInt() { m_facciaInterrogazione.selezionaRiga(); }
    void DBGrid1KeyUp(int key) { m_facciaInterrogazione.tastoRilasciato(key); }
    void DBGrid2KeyUp(int key) { m_facciaRisposta.tastoRilasciato(key); }
    void ButtonNumeroRecordClick() { m_facciaRisposta.numeroRecord(); }
    void ButtonFontClick() { m_facciaRisposta.scegliFont(); }
    void ButtonCappottaClick();
    void MostraUnRecord() { m_facciaRisposta.alternaUnRecord(); }
    void CopiaSqlnelclipboard1Click();
    void MostraCampo(int column) { m_facciaRisposta.mostraCampo(column); }
    void SettaggioControlli();

    // ---- stored interrogation and appearance ------------------------------
    // Loads the stored rows and column codes of the stored query's key.
    void CheckArchiviStorico();
    // The appearance of the answer on screen, into TabAspRTmp.
    void SalvaAspetto() { m_facciaRisposta.salvaAspetto(); }
    // The captured appearance (TabAspRTmp).
    const RigheAspetto &tabAspRTmp() const { return m_tabAspRTmp; }
    // The key the current query's rows are stored under.
    int codice1Corrente() const { return m_corrente->codice1Aspetto(); }
    double codice2Corrente() const { return m_corrente->codice2Aspetto(); }
    // The stored-mode part of closing: true when the window may close.
    bool ChiusuraStorico();
    // The same for a query of the generic mode: the offer to store it.
    bool ChiusuraGenerica();
    // Whether the query that follows this one accepts the new answer; the
    // chain operations replace it. Without them: accepted.
    std::function<bool()> ValidazioneNuovaRisposta;

    // ---- added tables, advanced processing, chains ------------------------
    void ButtonAggiungiTClick() { m_facciaInterrogazione.aggiungiTabellaCollegata(); }
    void ButtonEliminaTClick() { m_facciaInterrogazione.eliminaTabellaCollegata(); }
    void ButtonElabAvanzateClick() { m_facciaInterrogazione.elaborazioniAvanzate(); }
    // Moves along the chain; each takes the internal-edit flag for the move.
    void PassaAQuerySuccessiva();
    void PassaAQueryPrecedente(bool ask);
    void EliminaUltimaQuerySuccessiva();
    void AggiungiUnioneQuery() { m_facciaInterrogazione.affiancaUnione(); }
    void EliminaUltimaQueryAffiancata() { m_facciaInterrogazione.togliAffiancata(); }
    // The chain semaphore of this user: true when held (taken now or
    // before); a refusal is told here.
    bool PrendiSemaforoCatena();
    bool semaforoCatenaPreso() const;
    // F11 and F12 (the pop-up menu's "Precedente" and "Successiva").
    void Precedente1Click();
    void Successiva1Click();

    // ---- ordering, totals, sums -------------------------------------------
    void ButtonOrdinaClick() { m_facciaRisposta.ordina(); }
    void ButtonSommaClick() { m_facciaRisposta.somma(); }
    // "&Esporta": the export dialog over the answer as the grid shows it.
    void ButtonEsportaClick() { m_facciaRisposta.esporta(); }
    void ButtonStampaClick() { m_facciaRisposta.stampa(); }
    void ButtonCountClick();
    void ButtonSumClick();
    void Inseriscisomma1Click() { m_facciaInterrogazione.inserisciSomma(); }

    // ---- condition helpers (F4..F10) --------------------------------------
    void MettiParentesi() { m_facciaInterrogazione.mettiParentesi(); }
    void InserisciNomeCampo() { m_facciaInterrogazione.inserisciNomeCampo(); }
    void InserisciRange() { m_facciaInterrogazione.inserisciRange(); }
    void InserisciFormule() { m_facciaInterrogazione.inserisciFormule(); }
    void RaggruppaMesi() { m_facciaInterrogazione.raggruppaMesi(); }
    void EditorCondizione() { m_facciaInterrogazione.editorCondizione(); }
    void InserisciValore() { m_facciaInterrogazione.inserisciValore(); }
    // The type of a row's column as typed values are read for it.
    core::ValueType tipoValore(const QString &nome) const;

    // The title bar's close button goes through "&Chiudi"; Esc only cancels
    // the cell being edited.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The second click of a double click on "&Esegui Query" or "&Ritorna a
    // Query" (which stand where the other was) is not taken; any key or
    // click other than F11 ends a run of F11 presses.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ---- controls ----------------------------------------------------------
    QWidget *Panel4; // interrogation face, right
    QWidget *Panel5; // client area of both grids
    QWidget *Panel2; // answer face, top
    QWidget *Panel1; // answer face, bottom legend
    GrigliaQuery *DBGrid1;
    GrigliaQuery *DBGrid2;

    QPushButton *ButtonEseguiInterrogazione;
    QPushButton *ButtonSelezionaTutto;
    QPushButton *ButtonDeselezionaTutto;
    QPushButton *ButtonAggiungiT;
    QPushButton *ButtonEliminaT;
    QPushButton *ButtonElabAvanzate;
    QPushButton *ButtonChiudi;
    QPushButton *ButtonCount;
    QPushButton *ButtonSum;
    QLabel *LabelPrec;
    QLabel *LabelSucc;
    // How a comparison on the current row's column is written: "(ZONA = 'valore')",
    // "(FIDO = 1234.50)", "(CODICE = 123)", "(DATAINSERIMENTO = 'gg/mm/aaaa')".
    QLabel *LabelConfronto;

    QPushButton *ButtonNumeroRecord;
    QPushButton *ButtonFont;
    QPushButton *ButtonCappotta;
    QPushButton *ButtonSomma;
    QPushButton *ButtonOrdina;
    QPushButton *ButtonGrafico;
    QPushButton *ButtonStampa;
    QPushButton *ButtonEsporta;
    QPushButton *ButtonRitornaQuery;
    QPushButton *ButtonChiudi1;
    QList<QLabel *> LegendaRisposta;

    QMenu *PopupMenu1;
    QAction *Precedente1;
    QAction *Successiva1;
    QAction *CopiaSqlnelclipboard1;
    QAction *Inseriscisomma1;
    QMenu *PopupMenu2;

    // The checks of a new answer against the queries that follow it.
    void installaValidazioni();
    // Both faces and the menu built and laid out.
    void disponiFacce();
    void costruisciMenu();
    void apriStoreParametri();
    // Execution as "&Esegui Query" does it; true when the answer shows.
    bool eseguiInterrogazione();
    // The seams of the chain check (linked answers): true lets the run go on.
    bool ControlloRispostaCollegata();
    void FormClose();
    void aggiornaLegendaCatena();
    // The interrogation face: its grid shown with the focus, the answer's
    // panels, legend and grid hidden, the buttons set for it.
    void mostraInterrogazione();
    // Before a chain move: the cell being typed posted, the answer let go of.
    void preparaMovimento();
    // After a chain move: the level's session on the engine, the grids and
    // the legend over the interrogation loaded.
    void dopoMovimentoCatena();
    // The answer let go of before the interrogation changes under it.
    void chiudiRisposta();
    bool chiedi(const QString &domanda);
    void erroreStorico(const QString &lead, const QString &serverMessage);

    int m_utente;
    db::Attachment &m_connessione;
    db::Transaction &m_transazione;
    db::Transaction m_traStorico;
    QString m_ditta;
    QString m_tabella;
    QString m_directory;
    QString m_directoryBin;
    QString m_fileImpostazioni;
    QString m_nomeExport;
    SessioneQuery m_sessione;
    // The session of the level on screen: m_sessione at level 0, else the
    // chain engine's.
    SessioneQuery *m_corrente = &m_sessione;
    bool m_eseguiAllApertura = false;
    bool m_attivata = false;
    bool m_chiusa = false;
    bool m_eseguita = false;      // an answer was shown since the window opened
    bool m_f11HaRisalito = false; // the last key was an F11 that moved back to level 0
    QElapsedTimer m_cambioFaccia; // since the last switch between the two faces
    NuovaQueryStorico m_nuovaQueryStorico;

    // How the engine and the chain moves tell the user: boxes of this window.
    platform::WindowRunFeedback m_avvisi;
    TabIntTmp m_tabInt;
    TabRispTmp m_risposta;
    FacciaInterrogazione m_facciaInterrogazione;
    FacciaRisposta m_facciaRisposta;
    std::unique_ptr<TIBFQuerForm> m_engine;
    std::unique_ptr<params::TTabXForm> m_store;
    std::unique_ptr<StoricoQuery> m_storico;
    std::unique_ptr<NavigatoreCatena> m_catena;
    RigheAspetto m_tabAspRTmp;
    // A saved appearance handed over by the engine, put on the grid once
    // the answer face shows.
    std::optional<RigheAspetto> m_aspettoDaApplicare;
    InterrogationModel *m_intModel;
    AnswerModel *m_answerModel;
    TabRecTmp *m_tabRec;
    // Controls whose behaviour other windows provide: kept disabled until
    // those are wired.
    QList<QWidget *> m_nonCollegati;
};

} // namespace vardof::qbe
