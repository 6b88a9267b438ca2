#pragma once

// The lines of a layout file as the writers of LayoutLst.h put them
// together: Windows-1252, each line ended by CR LF. The older text format
// indents by blanks; the newer one nests blocks ("[nome]", "{", "}") and
// indents a depth as TABs of four levels, then blanks. Private to the
// writers of this folder.

#include "core/Cp1252.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace vardof::output::report::detail {

class RigheLayout
{
public:
    void operator()(const QString &riga)
    {
        core::appendCp1252(riga, m_out);
        m_out.append("\r\n");
    }
    // A line at a nesting depth: one TAB per four levels, then blanks.
    void aProfondita(int d, const QString &riga)
    {
        (*this)(QString(d / 4, QLatin1Char('\t')) + QString(d % 4, QLatin1Char(' ')) + riga);
    }
    // "[nome]" at d, "{" and "}" and the contents at d + 1.
    void blocco(int d, const QString &nome, const std::function<void(int)> &contenuto)
    {
        aProfondita(d, QLatin1Char('[') + nome + QLatin1Char(']'));
        aProfondita(d + 1, QStringLiteral("{"));
        if (contenuto)
            contenuto(d + 1);
        aProfondita(d + 1, QStringLiteral("}"));
    }
    QByteArray testo() const { return m_out; }

private:
    QByteArray m_out;
};

} // namespace vardof::output::report::detail
