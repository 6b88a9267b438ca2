#pragma once
// The push button of every table tool window: named for the tests and the
// handlers, and never the dialog's default (Enter belongs to the grid and
// the edits).
#include <QPushButton>
#include <QString>

namespace vardof::tabletools {

inline QPushButton *bottone(const QString &testo, const char *nome, QWidget *parent)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

} // namespace vardof::tabletools
