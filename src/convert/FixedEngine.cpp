/*
 * Turns each definition line into a FixedField and then writes every source line as those fields,
 * in definition order, each followed by ";". compile reads value 1 of a line as the name, 2 as the
 * position, 3 as the length and 4 as the type letter. It makes a field for every line, even a bad
 * one, and returns the reason for the first cut that cannot be used. FileConverter::run does not
 * call convertLine when that reason is non-empty.
 */
#include "convert/FixedEngine.h"

#include "convert/ConversionDefinition.h"
#include "convert/ConversionTexts.h"

#include <algorithm>

namespace vardof::convert {

namespace {

// A cut's start and length; the reason when either cannot be used, empty
// when both can.
QString readCut(const QByteArray &position, const QByteArray &length, FixedField *field)
{
    // Reasons are tried in a fixed order (start not a number, start below 1, length not a number,
    // length negative), so only the first one found is reported.
    const auto start = parseInt(position);
    const auto count = parseInt(length);
    QString reason;
    if (!start)
        reason = texts::notANumber(texts::startPosition(), visible(position));
    else if (*start < 1)
        reason = texts::notValid(texts::startPosition(), visible(position));
    else if (!count)
        reason = texts::notANumber(texts::fieldLength(), visible(length));
    else if (*count < 0)
        reason = texts::notValid(texts::fieldLength(), visible(length));
    // The field gets usable values even with a reason. Position "abc" with length "5" gives start
    // 1 and length 5. Position "0" with length "-3" gives start 0 and length 0, which cut turns
    // into an empty value.
    field->start = start.value_or(1);
    field->length = std::max(0, count.value_or(0));
    return reason;
}

} // namespace

QString FixedEngine::compile(const DefinitionFile &definition)
{
    QString error;
    for (const DefinitionLine &line : definition.lines) {
        FixedField field;
        field.name = visible(line.value(1));
        m_names << line.value(1);
        field.type = typeLetter(line.value(4));
        const QByteArray position = line.value(2);
        const QByteArray length = line.value(3);
        // This is an exact byte comparison made before the constant test, so length "0" makes an
        // empty field even when the position says COSTANTE. " 0" instead goes on to be read as a
        // cut.
        if (length == "0") {
            field.kind = FixedField::Empty;
        } else if (position.toUpper().contains("COSTANTE")) {
            field.kind = FixedField::Constant;
            field.constant = withoutQuotes(length);
        } else {
            field.kind = FixedField::Cut;
            const QString reason = readCut(position, length, &field);
            // Later bad lines still compile, but only the first reason is kept.
            if (!reason.isEmpty() && error.isEmpty())
                error = texts::definitionError(line.lineNumber, visible(line.text), reason);
        }
        m_fields.push_back(field);
    }
    return error;
}

bool FixedEngine::convertLine(Bytes line, qint64 row, OutputBuffer &out, QString *)
{
    for (const FixedField &field : m_fields) {
        switch (field.kind) {
        case FixedField::Empty:
            // An empty numeric field writes "0", so the column still holds a number; other types
            // leave it empty.
            if (field.type == 'N')
                out.append('0');
            break;
        case FixedField::Constant: out.append(field.constant); break;
        case FixedField::Cut: {
            const Bytes value = cut(line, field.start, field.length);
            // Only 'A' values lose their trailing blanks and control bytes. A field with no known
            // type is copied exactly as cut.
            if (field.type == 'N' || field.type == 'D')
                appendChecked(field.type, value, row, field.name, out);
            else if (field.type == 'A')
                appendReplacingSemicolons(trimRight(value), row, field.name, out);
            else
                appendReplacingSemicolons(value, row, field.name, out);
            break;
        }
        }
        // The last field is also followed by ";": three fields "a", "b", "c" give "a;b;c;".
        out.append(';');
    }
    // A line is never refused here, and the error argument is never set.
    return true;
}

} // namespace vardof::convert
