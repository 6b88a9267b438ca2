/*
 * Shows the editor's help note on registering a server and a database as a modal dialog: a
 * read-only plain text view holding fixed instructions for the server computer and for the client,
 * laid out vertically to fill the window.
 */
#include "tabletools/ui/NoteServer.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vardof::tabletools {

void mostraNoteServer(QWidget *parent)
{
    // The dialog lives on the stack and exec blocks until it is closed; the text view and layout,
    // parented to it, are destroyed with it when the function returns.
    QDialog nota(parent);
    nota.setWindowTitle(QStringLiteral("Note"));
    nota.resize(560, 420);
    auto *testo = new QPlainTextEdit(&nota);
    // Read only, so the note can be selected and copied but not edited.
    testo->setReadOnly(true);
    testo->setPlainText(QStringLiteral(
        "Per lavorare su un archivio di un altro computer occorre registrare il server e il database nella console di "
        "amministrazione del database server.\n\n"
        "Sul computer server:\n"
        "1. Aprire la console di amministrazione del database server.\n"
        "2. Registrare il server locale (Register Server, Local Server).\n"
        "3. Registrare il database indicando il percorso dell'archivio (.fdb) e un alias.\n"
        "4. Verificare la connessione con l'utente SYSDBA.\n\n"
        "Sul computer client:\n"
        "1. Aprire la console di amministrazione del database server.\n"
        "2. Registrare il server remoto indicandone il nome di rete e il protocollo TCP/IP.\n"
        "3. Registrare il database con il percorso visto dal server (server:percorso o alias).\n"
        "4. Verificare la connessione con l'utente SYSDBA."));
    auto *l = new QVBoxLayout(&nota);
    l->addWidget(testo);
    nota.exec();
}

} // namespace vardof::tabletools
