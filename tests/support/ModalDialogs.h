#pragma once

// Window tests drive modal dialogs from inside their exec(): a short timer
// waits for the dialog to become the active modal widget, then acts on it.
// A dialog that never comes fails the test after a deadline instead of
// leaving it to hang until ctest's limit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vardof::test {

// How long a test waits for a dialog it expects: far past what showing one
// takes, even under the sanitizers.
inline constexpr int kDialogDeadlineMs = 60'000;

// Runs `act` on the next modal dialog of type T once it is shown and
// `ready` holds for it: a dialog that is up while it still prepares (a
// preview counting its pages) is acted on only when that is done. The timer
// that waits is returned: a test that expects no dialog deletes it.
template <typename T>
QTimer *whenReady(std::function<bool(T *)> ready, std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    const QDeadlineTimer deadline(kDialogDeadlineMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, act, deadline] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (dialog && ready(dialog)) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected dialog " << T::staticMetaObject.className() << " never came";
        }
    });
    timer->start();
    return timer;
}

// Runs `act` on the next modal dialog of type T once it is shown.
template <typename T>
QTimer *whenShown(std::function<void(T *)> act)
{
    return whenReady<T>([](T *) { return true; }, std::move(act));
}

} // namespace vardof::test
