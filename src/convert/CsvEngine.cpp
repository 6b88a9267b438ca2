/*
 * Runs the ";"-delimited engine. compile turns each definition line into a CsvField: an empty
 * field, a constant, a source field with an optional range, or a concatenation of terms. It also
 * records the field names in the definition's order. convertLine splits the source line into views
 * kept in m_parts, then appends each field's value followed by ";". N and D values go through the
 * base class checks, while A values may be cut to a range, joined and trimmed. m_parts and
 * m_joined are reused from one line to the next, so values that point into them are valid only
 * during the current convertLine.
 */
#include "convert/CsvEngine.h"

#include "convert/ConversionDefinition.h"
#include "convert/ConversionTexts.h"

#include <algorithm>

namespace vardof::convert {

namespace {

bool isWordChar(char c)
{
    // Only ASCII letters and digits count, so PPI and UPI treat accented CP1252 letters as word
    // breaks.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The number between two markers of a range; unreadable numbers count as 1.
int rangeNumber(const QByteArray &nrIn, char open, char close)
{
    // With nrIn "3(5,10)", the search from "(" to "," yields 5. The caller passes the text from
    // "(" onward to find "10" between "," and ")". A missing marker or an unreadable number gives
    // 1.
    const qsizetype from = nrIn.indexOf(open);
    const qsizetype to = from < 0 ? -1 : nrIn.indexOf(close, from + 1);
    if (to < 0)
        return 1;
    return parseInt(nrIn.mid(from + 1, to - from - 1)).value_or(1);
}

bool isWholeNumber(const QByteArray &text)
{
    // The text is trimmed first, so " 3 " counts; an empty term or one with a sign does not.
    const QByteArray t = text.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// n(start,length) with PPI (keep the first word whole) and UPI (keep the last
// word whole). Positions are 1-based as in the definition.
Bytes applyRange(Bytes value, const CsvField &field)
{
    qint64 start = std::max(field.start, 1);
    qint64 length = std::max(field.length, 0);
    const qint64 size = qint64(value.size());
    if (size < start)
        return {};
    auto at = [&](qint64 pos) { return value[size_t(pos - 1)]; };
    // PPI moves the start back while it lands on a word character, and the length stays the same.
    // For "ABC DEF" with start 6, the start becomes 4, which is the blank before "DEF".
    if (field.ppi && start > 1 && isWordChar(at(start - 1))) {
        while (start > 1 && isWordChar(at(start)))
            --start;
    }
    if (field.upi) {
        qint64 end = start + length - 1;
        // UPI steps the end back while the next character continues a word. For "ABC DEF" with
        // start 1 and length 5, the end moves from 5 to 4, giving "ABC ", whose blank is later
        // trimmed for type A.
        if (end < size && end >= 1 && isWordChar(at(end + 1))) {
            while (end > start && isWordChar(at(end))) {
                --end;
                --length;
            }
        }
    }
    return cut(value, start, length);
}

} // namespace

QString CsvEngine::compile(const DefinitionFile &definition)
{
    // fail keeps only the first error, but every line is still compiled, so m_names and m_fields
    // always match the definition's count and order.
    QString error;
    for (const DefinitionLine &line : definition.lines) {
        m_names << line.value(1);
        m_fields.push_back(compileField(line, &error));
    }
    return error;
}

CsvField CsvEngine::compileField(const DefinitionLine &line, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error->isEmpty())
            *error = texts::definitionError(line.lineNumber, visible(line.text), reason);
    };
    CsvField field;
    field.name = visible(line.value(1));
    field.type = typeLetter(line.value(3));
    field.lineNumber = line.lineNumber;
    field.lineText = visible(line.text);
    field.noBlankIni = line.noBlankIni;
    const QByteArray nrIn = line.value(2);
    const bool plus = nrIn.contains('+');
    // A field number of "0" writes nothing, or "0" when the type is N.
    if (nrIn == "0") {
        field.kind = CsvField::Empty;
        return field;
    }
    // A quote without "+" makes a constant. When "+" is present, quoted pieces become literals of
    // a concatenation instead.
    if (nrIn.contains('\'') && !plus) {
        field.kind = CsvField::Constant;
        field.constant = withoutQuotes(nrIn);
        return field;
    }
    field.kind = CsvField::FromSource;
    field.concatenation = plus;
    const qsizetype paren = nrIn.indexOf('(');
    // The field number is the text before "(", for example 4 from "4(2,3)". A concatenation
    // without "(" skips this step, so field stays 0 and only the terms supply the value.
    if (paren >= 0 || !plus) {
        const QByteArray number = paren >= 0 ? nrIn.left(paren) : nrIn;
        const auto n = parseInt(number);
        if (!n)
            fail(texts::notANumber(texts::fieldNumber(), visible(number)));
        else if (*n < 1)
            fail(texts::notValid(texts::fieldNumber(), visible(number)));
        field.field = std::max(0, n.value_or(0));
    }
    if (paren >= 0) {
        field.hasRange = true;
        field.start = rangeNumber(nrIn, '(', ',');
        field.length = rangeNumber(nrIn.mid(paren), ',', ')');
        field.ppi = nrIn.contains("PPI");
        field.upi = nrIn.contains("UPI");
    }
    if (!plus)
        return field;
    // An empty term ends the loop, so "1++2" keeps only term 1.
    for (const QByteArray &term : nrIn.split('+')) {
        if (term.isEmpty())
            break;
        CsvTerm t;
        if (isWholeNumber(term)) {
            t.field = term.trimmed().toInt();
            if (t.field < 1)
                fail(texts::notValid(texts::fieldNumber(), visible(term)));
        } else {
            t.literal = withoutQuotes(term);
        }
        field.terms.push_back(t);
    }
    return field;
}

void CsvEngine::splitLine(Bytes line)
{
    m_parts.clear();
    size_t from = 0;
    for (size_t semi = line.find(';'); semi != Bytes::npos; semi = line.find(';', from)) {
        m_parts.push_back(line.substr(from, semi - from));
        from = semi + 1;
    }
    // A trailing ";" adds no empty part. "a;b;" gives 2 parts, "a;;b" gives 3 with an empty middle
    // one, and an empty line gives none.
    if (from < line.size())
        m_parts.push_back(line.substr(from));
}

// Field n of the current line; a line shorter than the definitions reads
// as padded with empty fields, anything further is a definition error.
bool CsvEngine::sourceField(const CsvField &def, int n, qint64 row, Bytes *value, QString *error)
{
    // With a definition of 5 fields and a line of 3 parts, field 4 reads as empty and field 6 is
    // an error.
    const int available = std::max(int(m_parts.size()), int(m_fields.size()));
    if (n < 1 || n > available) {
        *error =
            texts::definitionError(def.lineNumber, def.lineText, texts::fieldBeyondLine(n, row, int(m_parts.size())));
        return false;
    }
    *value = n <= int(m_parts.size()) ? m_parts[size_t(n - 1)] : Bytes();
    return true;
}

bool CsvEngine::convertLine(Bytes line, qint64 row, OutputBuffer &out, QString *error)
{
    splitLine(line);
    for (const CsvField &def : m_fields) {
        switch (def.kind) {
        case CsvField::Empty:
            if (def.type == 'N')
                out.append('0');
            break;
        case CsvField::Constant: out.append(def.constant); break;
        case CsvField::FromSource:
            if (!appendFromSource(def, row, out, error))
                return false;
            break;
        }
        // Every field, the last one included, is followed by ";", just as in the header line.
        out.append(';');
    }
    return true;
}

bool CsvEngine::appendFromSource(const CsvField &def, qint64 row, OutputBuffer &out, QString *error)
{
    Bytes value;
    // A pure concatenation has field 0, so value stays empty and the terms fill it.
    if (def.field > 0 && !sourceField(def, def.field, row, &value, error))
        return false;
    // N and D values are checked even when they are empty; range and concatenation are never
    // applied to them.
    if (def.type == 'N' || def.type == 'D') {
        appendChecked(def.type, value, row, def.name, out);
    } else if (def.type == 'A' && (!value.empty() || def.concatenation)) {
        if (def.hasRange)
            value = applyRange(value, def);
        if (def.concatenation) {
            if (!joinTerms(def, row, error))
                return false;
            // From here, value points into m_joined, which stays valid until the next call to
            // joinTerms.
            value = m_joined;
        }
        if (def.noBlankIni)
            value = trimLeft(value);
        // Trailing blanks are always removed from A values, while leading ones are removed only
        // with noBlankIni.
        out.append(trimRight(value));
    } else {
        out.append(value);
    }
    return true;
}

// The terms of a concatenation, joined into m_joined.
bool CsvEngine::joinTerms(const CsvField &def, qint64 row, QString *error)
{
    m_joined.clear();
    for (const CsvTerm &term : def.terms) {
        // A field of 0 marks a quoted literal, which is copied as it stands.
        if (term.field == 0) {
            m_joined.append(term.literal.constData(), size_t(term.literal.size()));
            continue;
        }
        Bytes part;
        // A term that refers beyond the line fails the whole line, not only this field.
        if (!sourceField(def, term.field, row, &part, error))
            return false;
        m_joined.append(part);
    }
    return true;
}

} // namespace vardof::convert
