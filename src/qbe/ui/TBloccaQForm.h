/*
 * Declares the lock dialog. Its widgets are public so callers can reach them by name. It holds
 * references to the caller's table and session, which must outlive it. statoIniziale gives the
 * starting lock state, and chiaveAccettata tells whether a key passed the check.
 */
#pragma once

#include "qbe/BloccoQuery.h"
#include "qbe/Interrogazione.h"
#include "qbe/SessioneQuery.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vardof::qbe {

// "Elaborazione Blocco/Sblocco query".
class TBloccaQForm : public QDialog
{
    Q_OBJECT
public:
    TBloccaQForm(const QString &ditta, TabIntTmp &tab, SessioneQuery &sessione, QWidget *parent = nullptr);

    void ButtonAccettaChiaveClick();
    void ButtonOKClick();

    StatoBlocco statoIniziale() const { return m_iniziale; }
    bool chiaveAccettata() const { return m_chiaveAccettata; }

    QCheckBox *ButtonQueryBloccata;
    QCheckBox *ButtonBloccoConChiave;
    QWidget *Panel2;
    QLineEdit *EditChiave;
    QPushButton *ButtonAccettaChiave;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

private:
    TabIntTmp &m_tab;
    SessioneQuery &m_sessione;
    StatoBlocco m_iniziale;
    bool m_chiaveAccettata = false;
};

} // namespace vardof::qbe
