/*
 * Turns raw single-byte values into text for messages and reads the small values of definition
 * lines.
 */
#include "convert/SourceBytes.h"

#include "core/Cp1252.h"

#include <algorithm>

namespace vardof::convert {

namespace {

bool isControl(char c)
{
    // A control byte is anything below 0x20 except tab, plus 0x7F. NUL shows as \x00 and 0x1B as
    // \x1B.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F;
}

} // namespace

QString decode(Bytes bytes)
{
    return core::fromCp1252(bytes);
}

QString decode(const QByteArray &bytes)
{
    return core::fromCp1252(bytes);
}

QString visible(Bytes bytes)
{
    // A value without control bytes is decoded whole.
    const bool plain = std::none_of(bytes.begin(), bytes.end(), isControl);
    if (plain)
        return decode(bytes);
    QString text;
    text.reserve(qsizetype(bytes.size()) + 8);
    for (char c : bytes) {
        if (isControl(c))
            text += QStringLiteral("\\x")
                    + QString::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            text += decode(Bytes(&c, 1));
    }
    return text;
}

QString visible(const QByteArray &bytes)
{
    return visible(Bytes(bytes.constData(), size_t(bytes.size())));
}

std::optional<int> parseInt(const QByteArray &text)
{
    bool ok = false;
    // Blanks around the number are dropped, so " 12 " gives 12, while "12a" or an empty value
    // gives nullopt.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

char typeLetter(const QByteArray &text)
{
    // The match is exact: "a" or "A " gives 0.
    if (text == "A" || text == "N" || text == "D")
        return text.at(0);
    return 0;
}

} // namespace vardof::convert
