#pragma once

// The print options of a data grid: two header lines and their alignment,
// orientation, page numbers, cut texts, the last column forced in, the
// data font size; "Anteprima" prints to the preview, the context menu's
// "Apri editazione report (assistenza tecnica)" opens the layout.

#include "output/report/TQmtGridStampa.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vardof::grid {
struct RichiestaStampa;
}

namespace vardof::output::report {

class FinestraAnteprima;

class TStQmtGridForm : public QDialog
{
    Q_OBJECT
public:
    TStQmtGridForm(QWidget *owner, TQmtGridStampa &stampa);

    QGroupBox *GroupIntestazione;
    QLineEdit *EditIntestazione1, *EditIntestazione2;
    QRadioButton *RadioAllineaSinistra, *RadioAllineaCentro;
    QGroupBox *GroupOpzioni;
    QRadioButton *RadioVerticale, *RadioOrizzontale;
    QCheckBox *CheckNumeraPagine, *CheckTroncaTesti, *CheckForzaUltimaColonna;
    QRadioButton *RadioFont6, *RadioFont8, *RadioFont10, *RadioFont12;
    QPushButton *ButtonAnteprima, *ButtonChiudi;
    QAction *AzioneEditaReport;

    // Replaces exec() of the preview in tests.
    std::function<int(FinestraAnteprima &)> esegui;
    // Replaces exec() of the designer in tests.
    std::function<int(QDialog &)> eseguiDisegno;

public slots:
    void ButtonAnteprimaClick();
    void EditaReportClick();

private:
    // The constructor's groups of controls.
    QWidget *creaIntestazione();
    QWidget *creaOpzioni();
    QWidget *creaDimensioneFont(QWidget *padre);
    QLayout *creaBottoni();

    void copiaOpzioni();
    void mostraAnteprima(QWidget *sopra, const ModelloReport &m);

    TQmtGridStampa &m_stampa;
    QString m_didascalia;
};

// The grid's "Stampa" (the grid knows nothing of reports): these options
// over the grid's statement. The library installs it (TQmtGrid::Stampa).
void stampaGriglia(const grid::RichiestaStampa &r, QWidget *parent);

} // namespace vardof::output::report
