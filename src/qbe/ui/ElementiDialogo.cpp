/*
 * Provides the widget helpers shared by the query window's dialogs, plus a catalogue lookup of a
 * table's columns. Each helper creates a widget parented to the caller, gives it its object name
 * and behaviour, and returns it. The navigator's buttons and the OK/Cancel row are connected to
 * the widgets passed in, so they act on those widgets for as long as both exist.
 */
#include "qbe/ui/ElementiDialogo.h"

#include "db/Catalog.h"
#include "db/Error.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>

namespace vardof::qbe {

QStringList colonneDiTabella(db::Attachment &att, db::Transaction &tra, const QString &tabella)
{
    // Only the transaction is used; the catalogue is read through it.
    Q_UNUSED(att);
    // Read under the name the catalogue holds: a table created quoted in
    // lower case has no upper-case form to read its columns by.
    const QString nome = db::catalog::relationName(tra, tabella);
    // An empty name from the catalogue means no relation matched. It becomes a db::Error naming
    // the table, so callers handle a missing table the same way as a failed read.
    if (nome.isEmpty())
        throw db::Error(QStringLiteral("la tabella ") + tabella + QStringLiteral(" non esiste"));
    QStringList out;
    for (const db::TableColumn &c : db::catalog::relationColumns(tra, nome))
        out << c.name;
    return out;
}

namespace dialogo {

QLabel *etichetta(const QString &testo, QWidget *parent)
{
    auto *l = new QLabel(testo, parent);
    l->setContentsMargins(4, 0, 0, 0);
    return l;
}

QString didascalia(const QString &testo, const QString &ditta)
{
    return testo + QStringLiteral(" - Ditta: ") + ditta;
}

// A read-only list: the dialogs' own operations change it, never a cell
// typed by the user.
QTableWidget *lista(const QString &nome, const QStringList &titoli, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(titoli.size()), parent);
    t->setObjectName(nome);
    t->setHorizontalHeaderLabels(titoli);
    // No edit triggers and single whole-row selection: clicking selects a row and never opens a
    // cell.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    t->horizontalHeader()->setStretchLastSection(false);
    return t;
}

void cella(QTableWidget *t, int riga, int colonna, const QString &testo, const QColor &sfondo)
{
    auto *item = new QTableWidgetItem(testo);
    // An invalid colour, the default, leaves the item's colours alone. A given background is
    // paired with black text.
    if (sfondo.isValid()) {
        item->setBackground(sfondo);
        item->setForeground(Qt::black);
    }
    t->setItem(riga, colonna, item);
}

// First, prior, next, last over a list.
QWidget *navigatore(QTableWidget *t, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    const struct
    {
        const char *testo;
        int passo;
    } tasti[] = {{"|<", -2}, {"<", -1}, {">", 1}, {">|", 2}};
    for (const auto &tasto : tasti) {
        auto *b = new QPushButton(QString::fromLatin1(tasto.testo), w);
        b->setAutoDefault(false);
        b->setFixedWidth(28);
        const int passo = tasto.passo;
        QObject::connect(b, &QPushButton::clicked, t, [t, passo] {
            const int n = t->rowCount();
            if (n == 0)
                return;
            // With no current row, currentRow is -1: ">" goes to 0 (-1+1), and "<" gives -2, which
            // is clamped to 0.
            int r = t->currentRow();
            if (passo == -2)
                r = 0;
            else if (passo == 2)
                r = n - 1;
            else
                r = std::clamp(r + passo, 0, n - 1);
            // The current column is kept, or column 0 when there is none.
            t->setCurrentCell(r, std::max(0, t->currentColumn()));
        });
        l->addWidget(b);
    }
    l->addStretch();
    return w;
}

bool rilascioF3(QEvent *event)
{
    // Only the release of F3 matches, not its press or repeat.
    return event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3;
}

void centra(QWidget *w, int larghezza, int altezza, int alto)
{
    w->resize(larghezza, altezza);
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        // A negative alto centres vertically; otherwise alto is an offset from the top of the
        // available area. Example: an 800x600 area at (0,0) and a 400x300 widget with no alto land
        // at (200,150).
        w->move(g.x() + (g.width() - larghezza) / 2, alto >= 0 ? g.y() + alto : g.y() + (g.height() - altezza) / 2);
    }
}

QHBoxLayout *okCancel(QDialog *d, QPushButton *&ok, QPushButton *&cancel, const QString &testoOk)
{
    ok = bottone(d, "ButtonOk", testoOk);
    cancel = bottone(d, "ButtonCancel", QStringLiteral("Cancel"));
    ok->setDefault(true);
    auto *l = new QHBoxLayout;
    l->addStretch();
    l->addWidget(ok);
    l->addWidget(cancel);
    // A click on OK goes to the dialog's virtual accept, so any override with checks runs first.
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return l;
}

QListWidget *listaVoci(QWidget *parent, const char *nome)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QLatin1String(nome));
    l->setMinimumHeight(160);
    return l;
}

QWidget *colonnaConTitolo(QWidget *parent, const QString &titolo, QListWidget *l)
{
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(titolo, w));
    v->addWidget(l);
    return w;
}

} // namespace dialogo

} // namespace vardof::qbe
