#pragma once

// The seams the windows leave to whoever builds the library: what a window
// calls but cannot name from its layer (the grid's "Stampa" opens a report
// window from above it), or what tests replace (the table pickers, the
// printer dialog). Each seam is a tag declared next to the window that
// calls it; the tag names the function's type and its default:
//
//   struct Stampa {                                   // in grid/ui/TQmtGrid.h
//       using Funzione = std::function<void(const RichiestaStampa &, QWidget *)>;
//       static Funzione predefinita() { return {}; }  // none: the caller says so
//   };
//
// The library installs those a window cannot reach from its layer, in one
// function, before each entry's window (src/exports); a window asks for the
// one to call with di<Tag>(); a test puts its own in for a scope with
// Sostituzione<Tag>.
//
// One function per tag per module: the library's windows and src/exports
// live in the same module, so they see the same one. Install at start-up on
// the user-interface thread, as the windows call them there.

#include <QCoreApplication>
#include <QThread>

#include <cassert>
#include <utility>

namespace vardof::platform::hooks {

namespace detail {

template <typename Tag>
typename Tag::Funzione &installata()
{
    static typename Tag::Funzione funzione;
    return funzione;
}

} // namespace detail

// Installs `funzione` for the seam and returns the one it replaces (empty
// when the default was in use). An empty function puts back the default.
template <typename Tag>
typename Tag::Funzione installa(typename Tag::Funzione funzione)
{
    // Windows read the seams on the interface thread without a lock.
    assert(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    return std::exchange(detail::installata<Tag>(), std::move(funzione));
}

// The installed function, else the tag's default (which may be empty: the
// caller then tells the user the function is not available).
template <typename Tag>
typename Tag::Funzione di()
{
    const typename Tag::Funzione &installata = detail::installata<Tag>();
    return installata ? installata : Tag::predefinita();
}

// For tests: installs a function for the seam and puts the previous one
// back when it goes out of scope.
template <typename Tag>
class Sostituzione
{
public:
    explicit Sostituzione(typename Tag::Funzione funzione) : m_precedente(installa<Tag>(std::move(funzione))) { }
    ~Sostituzione() { installa<Tag>(std::move(m_precedente)); }
    Sostituzione(const Sostituzione &) = delete;
    Sostituzione &operator=(const Sostituzione &) = delete;

private:
    typename Tag::Funzione m_precedente;
};

} // namespace vardof::platform::hooks
