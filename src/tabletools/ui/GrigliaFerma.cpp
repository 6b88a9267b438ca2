/*
 * Covers a visible grid with a label holding its snapshot, placed on the grid's parent at the
 * grid's geometry, and deletes that label on destruction.
 */
#include "tabletools/ui/GrigliaFerma.h"

#include <QLabel>
#include <QTableView>

namespace vardof::tabletools {

GrigliaFerma::GrigliaFerma(QTableView *griglia)
{
    if (!griglia || !griglia->isVisible() || !griglia->parentWidget())
        return;
    m_foto = new QLabel(griglia->parentWidget());
    m_foto->setObjectName(QStringLiteral("GrigliaFerma"));
    m_foto->setPixmap(griglia->grab());
    m_foto->setGeometry(griglia->geometry());
    m_foto->show();
    m_foto->raise();
}

GrigliaFerma::~GrigliaFerma()
{
    delete m_foto;
}

} // namespace vardof::tabletools
