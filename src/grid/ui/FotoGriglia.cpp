/*
 * Covers a grid with a QLabel holding a grab of it. scatta places the label and also starts
 * watching the grid's window; togli deletes it and stops watching. The filter keeps the label
 * sized on Resize and removes it on Hide or window activation.
 */
#include "grid/ui/FotoGriglia.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>

namespace vardof::grid {

FotoGriglia::FotoGriglia(QAbstractScrollArea *griglia) : QObject(griglia), m_griglia(griglia)
{
    griglia->installEventFilter(this);
}

FotoGriglia::~FotoGriglia()
{
    togli();
}

void FotoGriglia::scatta()
{
    // A second call keeps the first picture.
    if (!m_griglia->isVisible() || m_foto)
        return;
    auto *foto = new QLabel(m_griglia);
    foto->setObjectName(QStringLiteral("FotoGriglia"));
    foto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    foto->setAutoFillBackground(true);
    foto->setPixmap(m_griglia->grab());
    foto->setGeometry(m_griglia->rect());
    foto->show();
    foto->raise();
    m_foto = foto;
    // Its window active again with the source still closed: no box is up
    // any more, and the empty grid is the truth.
    m_finestra = m_griglia->window();
    m_finestra->installEventFilter(this);
}

void FotoGriglia::togli()
{
    if (m_finestra)
        m_finestra->removeEventFilter(this);
    m_finestra = nullptr;
    // m_foto then reads null, so presente() is false and the filter lets everything through.
    delete m_foto;
}

bool FotoGriglia::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_foto)
        return false;
    if (watched == m_griglia) {
        if (event->type() == QEvent::Hide)
            togli();
        else if (event->type() == QEvent::Resize)
            m_foto->setGeometry(m_griglia->rect());
    } else if (watched == m_finestra && event->type() == QEvent::WindowActivate) {
        togli();
    }
    // Events are only watched, never consumed.
    return false;
}

} // namespace vardof::grid
