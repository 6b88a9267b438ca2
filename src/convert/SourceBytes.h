#pragma once

// The engines' handling of raw bytes: source values and definition values
// are never decoded on the way (the Windows code page is single-byte, so a
// position is a character), only the texts of anomalies and errors are.
// Internal to the conversion engines.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace vardof::convert {

using Bytes = std::string_view;

// CP1252 bytes as text, for messages.
QString decode(Bytes bytes);
QString decode(const QByteArray &bytes);

// For messages: a control character read from a file (a NUL above all,
// which would end the text on a terminal) is written as \xNN.
QString visible(Bytes bytes);
QString visible(const QByteArray &bytes);

// A whole number in a definition value (blanks around it allowed).
std::optional<int> parseInt(const QByteArray &text);

// The type of a field: 'A', 'N', 'D', or 0 for anything else.
char typeLetter(const QByteArray &text);

inline QByteArray withoutQuotes(QByteArray text)
{
    return text.replace('\'', QByteArray());
}

inline Bytes trimRight(Bytes value)
{
    size_t end = value.size();
    // Padding comes in runs of blanks: eight at a time first.
    std::uint64_t word = 0;
    while (end >= 8 && (std::memcpy(&word, value.data() + end - 8, 8), word == 0x2020202020202020ULL))
        end -= 8;
    while (end > 0 && static_cast<unsigned char>(value[end - 1]) <= ' ')
        --end;
    return value.substr(0, end);
}

inline Bytes trimLeft(Bytes value)
{
    size_t start = 0;
    while (start < value.size() && static_cast<unsigned char>(value[start]) <= ' ')
        ++start;
    return value.substr(start);
}

// Copy(value, start, length) with 1-based start, shorter at the end.
inline Bytes cut(Bytes value, qint64 start, qint64 length)
{
    if (start < 1)
        start = 1;
    if (length <= 0 || size_t(start) > value.size())
        return {};
    return value.substr(size_t(start - 1), size_t(length));
}

} // namespace vardof::convert
