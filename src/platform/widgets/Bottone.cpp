/*
 * Builds a named push button; unless AlBottone is asked, taking the focus does not make it the
 * dialog's default.
 */
#include "platform/widgets/Bottone.h"

#include <QPushButton>

namespace vardof::platform {

QPushButton *bottone(QWidget *parent, const char *nome, const QString &testo, Invio invio)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(QLatin1String(nome));
    if (invio == Invio::AlDialogo)
        b->setAutoDefault(false);
    return b;
}

} // namespace vardof::platform
