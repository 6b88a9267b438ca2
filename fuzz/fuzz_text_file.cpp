// The line reader: the whole-file reader and the streaming reader, told
// the encoding the scan decides, must see the same lines whatever the chunk
// boundaries, and lines written back in CP1252 without loss must read back
// unchanged in CP1252.

#include "FuzzSupport.h"

#include "platform/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vardof::platform;
    const QString path = vardof::fuzz::writeFile(QStringLiteral("fuzz.txt"), data, size);

    const auto whole = readTextLines(path);
    VARDOF_FUZZ_CHECK(whole.has_value());
    const TextFileScan scan = scanTextFile(path, 5);
    VARDOF_FUZZ_CHECK(scan.ok);
    VARDOF_FUZZ_CHECK(scan.lines == whole->size());

    // Tiny chunks put a boundary inside every CR LF pair sooner or later.
    for (int chunk : {1, 2, 7}) {
        TextLineReader reader(chunk);
        reader.setEncoding(scan.encoding);
        VARDOF_FUZZ_CHECK(reader.open(path));
        QStringList lines;
        QString line;
        while (reader.readLine(line))
            lines << line;
        VARDOF_FUZZ_CHECK(!reader.failed());
        VARDOF_FUZZ_CHECK(lines == *whole);
        VARDOF_FUZZ_CHECK(reader.lineNumber() == lines.size());
        VARDOF_FUZZ_CHECK(reader.position() == qint64(size));
    }

    TextLineReader raw(3);
    VARDOF_FUZZ_CHECK(raw.open(path));
    QByteArray bytes;
    qsizetype count = 0;
    while (raw.readRawLine(bytes))
        ++count;
    VARDOF_FUZZ_CHECK(count == whole->size());

    const QString copy = vardof::fuzz::pathOf(QStringLiteral("copia.txt"));
    bool lossy = true;
    VARDOF_FUZZ_CHECK(writeTextLines(copy, *whole, &lossy));
    // A UTF-8 file may hold characters CP1252 has no byte for; those are
    // reported, and only a lossless copy must come back unchanged. The copy
    // is read as CP1252, the encoding it was written in: the scan alone may
    // take a CP1252 text like "Ã©" for UTF-8.
    VARDOF_FUZZ_CHECK(!lossy || scan.encoding == TextEncoding::Utf8);
    if (!lossy) {
        TextLineReader back;
        back.setEncoding(TextEncoding::Cp1252);
        VARDOF_FUZZ_CHECK(back.open(copy));
        QStringList again;
        QString line;
        while (back.readLine(line))
            again << line;
        VARDOF_FUZZ_CHECK(again == *whole);
    }
    return 0;
}
