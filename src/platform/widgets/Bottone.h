#pragma once

// The push button of the library's windows: named for the tests and the
// handlers. In a dialog Enter belongs to the edits and grids and to the
// dialog's own default, so a button is not made the default by taking the
// focus, unless its window asks for that (Enter presses the focused button).

#include <QString>

class QPushButton;
class QWidget;

namespace vardof::platform {

enum class Invio { AlDialogo, AlBottone };

QPushButton *bottone(QWidget *parent, const char *nome, const QString &testo, Invio invio = Invio::AlDialogo);

} // namespace vardof::platform
