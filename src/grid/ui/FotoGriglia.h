#pragma once

// What a grid shows while its owner has the source closed: owners close
// the source before they write (the write ends the transaction the cursor
// reads in) and open it again afterwards, and in between they may ask
// ("Memorizzo le ultime modifiche?") or tell. An empty model would leave a
// blank grid, headers included, behind that box; instead a picture of the
// grid as it was stays over it until the source opens again, the grid is
// hidden, or its window is active again with the source still closed (then
// the grid is truly empty and shows so).

#include <QLabel>
#include <QObject>
#include <QPointer>

class QAbstractScrollArea;

namespace vardof::grid {

class FotoGriglia : public QObject
{
    Q_OBJECT
public:
    explicit FotoGriglia(QAbstractScrollArea *griglia);
    ~FotoGriglia() override;

    // Takes the picture now, when the grid is on screen; before the model
    // empties.
    void scatta();
    void togli();
    bool presente() const { return !m_foto.isNull(); }
    QLabel *foto() const { return m_foto; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractScrollArea *m_griglia;
    QPointer<QLabel> m_foto;
    QPointer<QWidget> m_finestra;
};

} // namespace vardof::grid
