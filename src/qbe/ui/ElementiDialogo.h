#pragma once

// The pieces the query window's dialogs are built from: named buttons, the
// read-only lists with their navigator, the OK/Cancel row, the caption with
// the company. Widgets only; no rule of the query lives here.

#include "db/Attachment.h"
#include "db/Transaction.h"
#include "platform/widgets/Bottone.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QDialog;
class QEvent;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;

namespace vardof::qbe {

// The columns of a table of the work database in definition order; throws
// db::Error when the table cannot be read or does not exist.
QStringList colonneDiTabella(db::Attachment &att, db::Transaction &tra, const QString &tabella);

namespace dialogo {

// A label of the window's panels, a little away from the left edge.
QLabel *etichetta(const QString &testo, QWidget *parent);
// "<testo> - Ditta: <ditta>".
QString didascalia(const QString &testo, const QString &ditta);
// A button with its object name that never takes Enter for itself.
using platform::bottone;
// "OK" (the default) and "Cancel" on the right, wired to accept and reject.
QHBoxLayout *okCancel(QDialog *d, QPushButton *&ok, QPushButton *&cancel,
                      const QString &testoOk = QStringLiteral("OK"));
// A read-only list: the dialogs' own operations change it, never a cell
// typed by the user.
QTableWidget *lista(const QString &nome, const QStringList &titoli, QWidget *parent);
void cella(QTableWidget *t, int riga, int colonna, const QString &testo, const QColor &sfondo = QColor());
// First, prior, next, last over a list.
QWidget *navigatore(QTableWidget *t, QWidget *parent);
// A list of names to pick from, with its object name.
QListWidget *listaVoci(QWidget *parent, const char *nome);
// A list under its title.
QWidget *colonnaConTitolo(QWidget *parent, const QString &titolo, QListWidget *l);
bool rilascioF3(QEvent *event);
// Sized and centred on the screen (`alto` from its top when given).
void centra(QWidget *w, int larghezza, int altezza, int alto = -1);

} // namespace dialogo

} // namespace vardof::qbe
