/*
 * Declares the "Sincro database" window over STOAGGSINCRODBFAST as a StoredRowsForm subclass. The
 * widgets are public members, so code outside the class can reach them. The base class drives
 * editing through the overridden row methods, and this window adds the file and table pickers and
 * the run. setOpener replaces how the databases are opened, and ultimoEsito gives the outcome of
 * the last run.
 */
#pragma once

// "Sincro database": the stored fast synchronisations of the work database
// (STOAGGSINCRODBFAST), their editing and the run of the enabled ones.

#include "maintenance/TSincroDB.h"
#include "maintenance/ui/StoredRowsForm.h"

// Forward declarations are enough here, since the header only holds pointers to these widgets.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vardof::maintenance {

class TAggSincroDBFastForm : public StoredRowsForm
{
    Q_OBJECT
public:
    TAggSincroDBFastForm(context::TTabForm *context, int userNumber, QWidget *parent = nullptr);
    ~TAggSincroDBFastForm() override;

    // Refers to the base class's grid; it does not own a grid of its own.
    QTableWidget *GridSto;
    QLineEdit *EditCodice;
    QLineEdit *EditTitolo;
    QLineEdit *EditDBOrigine;
    QLineEdit *EditTabOrigine;
    QLineEdit *EditDBDestinazione;
    QLineEdit *EditTabDestinazione;
    QPlainTextEdit *MemoNote;
    QCheckBox *CheckAbilitata;
    QComboBox *ComboTipoElab;
    QLabel *LabelCodice;
    QPushButton *ButtonTitolo;
    QPushButton *ButtonNote;
    QPushButton *ButtonTipoElab;
    QPushButton *ButtonDBOrigine;
    QPushButton *ButtonTabOrigine;
    QPushButton *ButtonDBDestinazione;
    QPushButton *ButtonTabDestinazione;

    void ButtonElaboraClick();
    void ButtonDBOrigineClick();
    void ButtonTabOrigineClick();
    void ButtonDBDestinazioneClick();
    void ButtonTabDestinazioneClick();

    // These only move the focus to their field.
    void Inserimento_ButtonTitoloClick();
    void Inserimento_ButtonDBOrigineClick();
    void Inserimento_ButtonTabOrigineClick();
    void Inserimento_ButtonDBDestinazioneClick();
    void Inserimento_ButtonTabDestinazioneClick();
    void Inserimento_ButtonNoteClick();
    void Inserimento_ButtonTipoElabClick();

    // For tests and the command line: how the databases are opened.
    void setOpener(DatabaseOpener opener) { m_opener = std::move(opener); }
    // Nessuna until a run has completed in this window.
    EsitoSincro ultimoEsito() const { return m_esito; }

protected:
    void enableFields(bool editing) override;
    void showRow(int row) override;
    void newRow(int codice) override;
    QMap<QString, db::FieldValue> rowValues() const override;
    int codiceCorrente() const override;
    bool commitRetaining() const override { return true; }
    void afterEditEntered() override;

private:
    int m_user;
    // Used both for the run and for the destination table picker.
    DatabaseOpener m_opener;
    EsitoSincro m_esito = EsitoSincro::Nessuna;
};

} // namespace vardof::maintenance
