/*
 * Writes the workbook files the sheet-reader tests open. scriviZip packs named parts into one
 * deflated zip in the order given. scriviXlsx and scriviOds build the XML parts of an XLSX or ODS
 * as byte strings and hand them to scriviZip. scriviCifrato writes a short file directly, with no
 * zip: a fixed eight-byte start, zero padding and a UTF-16 name. convertiConLibreOffice instead
 * runs a headless soffice on a CSV file and returns the path of the workbook it wrote. The
 * builders neither check nor escape the XML they are given: sheet names, rows, strings and codes
 * go into the parts exactly as passed.
 */
#include "FogliDiProva.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <zip.h>

#include <cstdio>

namespace vardof::sheets::test {

void scriviZip(const QString &percorso, const Parti &parti)
{
    // Any earlier file at the path is deleted first, so each call writes a fresh archive rather
    // than adding to an old one.
    QFile::remove(percorso);
    zipFile z = zipOpen64(QFile::encodeName(percorso).constData(), APPEND_STATUS_CREATE);
    for (const auto &[nome, dati] : parti) {
        // A zeroed zip_fileinfo gives every entry the same empty date and attributes.
        zip_fileinfo info{};
        // Each part becomes one entry named by its UTF-8 path, compressed with deflate at the
        // default level, and is closed before the next one opens.
        zipOpenNewFileInZip(z, nome.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(z, dati.constData(), unsigned(dati.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

void scriviXlsx(const QString &percorso, const QList<FoglioXml> &fogli, const QStringList &condivise,
                const QList<int> &formati, const QStringList &codici, bool sistema1904)
{
    // Both namespaces go on the root of the workbook and of every wrapped worksheet, so unprefixed
    // elements and r:id resolve in either part.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    Parti parti;
    // The content-types part is an empty Types element, with no Default or Override entries.
    parti << qMakePair(
        QStringLiteral("[Content_Types].xml"),
        QByteArray(
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"));
    parti << qMakePair(
        QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\""
            + rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    QByteArray wb = "<?xml version=\"1.0\"?><workbook " + ns + ">";
    if (sistema1904)
        wb += "<workbookPr date1904=\"1\"/>";
    wb += "<sheets>";
    QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Sheets are numbered from 1: the sheet at index 0 gets sheetId 1, r:id "rId1" and the part
    // xl/worksheets/sheet1.xml. The workbook rels entry rId1 points at that same file.
    for (int i = 0; i < fogli.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        wb += "<sheet name=\"" + fogli[i].nome.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet" + n
                + ".xml\"/>";
        // With intero set, righe is stored as the whole part. Otherwise it is wrapped in a
        // worksheet and sheetData, for example "<row r=\"1\">…</row>" becomes "<?xml…?><worksheet
        // …><sheetData><row r=\"1\">…</row></sheetData></worksheet>".
        parti << qMakePair(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                           fogli[i].intero ? fogli[i].righe
                                           : "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + fogli[i].righe
                                                 + "</sheetData></worksheet>");
    }
    // The styles target is written as an absolute package path, while the sheet and shared-string
    // targets are relative to xl/.
    rels += "<Relationship Id=\"rS\" Type=\"" + rel
            + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
              "<Relationship Id=\"rT\" Type=\""
            + rel + "styles\" Target=\"/xl/styles.xml\"/></Relationships>";
    wb += "</sheets></workbook>";
    parti << qMakePair(QStringLiteral("xl/workbook.xml"), wb)
          << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    QByteArray sst = "<?xml version=\"1.0\"?><sst " + ns + ">";
    // Each entry of condivise is raw markup inside its <si>. A cell with t="s" and <v>k</v> refers
    // to the k-th entry, counting from 0.
    for (const QString &s : condivise)
        sst += "<si>" + s.toUtf8() + "</si>";
    parti << qMakePair(QStringLiteral("xl/sharedStrings.xml"), sst + "</sst>");
    QByteArray st = "<?xml version=\"1.0\"?><styleSheet " + ns + "><numFmts>";
    // Custom codes take numFmtId 164, 165, … in the order of codici; for example, {"hh:mm",
    // "dd/mm/yyyy"} gives 164 and 165.
    for (int i = 0; i < codici.size(); ++i)
        st += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\"" + codici[i].toUtf8() + "\"/>";
    st += "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
    // The position of an entry in formati is the value a cell's s attribute names. With formati
    // {0, 14}, s="1" points to numFmtId 14 and a cell with no s uses entry 0.
    for (int f : formati)
        st += "<xf numFmtId=\"" + QByteArray::number(f) + "\"/>";
    parti << qMakePair(QStringLiteral("xl/styles.xml"), st + "</cellXfs></styleSheet>");
    scriviZip(percorso, parti);
}

void scriviOds(const QString &percorso, const QList<FoglioXml> &tabelle, bool cifrato)
{
    QByteArray c = "<?xml version=\"1.0\"?><office:document-content "
                   "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                   "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                   "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>";
    // Each table is named by nome and gets righe unchanged as its content.
    for (const FoglioXml &t : tabelle)
        c += "<table:table table:name=\"" + t.nome.toUtf8() + "\">" + t.righe + "</table:table>";
    c += "</office:spreadsheet></office:body></office:document-content>";
    QByteArray m = "<?xml version=\"1.0\"?><manifest:manifest "
                   "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                   "<manifest:file-entry manifest:full-path=\"content.xml\">";
    // The encryption-data element is added only when cifrato is set. The manifest lists
    // content.xml alone either way.
    if (cifrato)
        m += "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\"/>";
    m += "</manifest:file-entry></manifest:manifest>";
    // The mimetype entry is written first, then content.xml, then the manifest.
    scriviZip(percorso,
              {qMakePair(QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.spreadsheet")),
               qMakePair(QStringLiteral("content.xml"), c), qMakePair(QStringLiteral("META-INF/manifest.xml"), m)});
}

void scriviCifrato(const QString &percorso)
{
    // The file is 8 + 504 = 512 bytes of start and padding, then the 32-byte name, then 1024 zero
    // bytes: 1568 bytes in all.
    QByteArray b("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    b += QByteArray(504, '\0');
    // A directory entry: the name in UTF-16, as the container keeps it.
    for (const char c : QByteArray("EncryptedPackage"))
        b += c, b += '\0';
    b += QByteArray(1024, '\0');
    QFile f(percorso);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}

QString convertiConLibreOffice(const QString &csv, const QString &formato, const QString &cartella,
                               const QString &colonne)
{
    // A profile of its own: a LibreOffice the user has open, or a test
    // running beside this one, would otherwise take the conversion.
    const QString profilo = QDir(cartella).filePath(QStringLiteral("profilo-") + formato);
    // Any formato other than "xlsx" or "xls" is exported with the plain "ods" filter.
    const QString filtro = formato == QLatin1String("xlsx")  ? QStringLiteral("xlsx:Calc MS Excel 2007 XML")
                           : formato == QLatin1String("xls") ? QStringLiteral("xls:MS Excel 97")
                                                             : QStringLiteral("ods");
    QProcess p;
    // Standard error is merged with standard output, so the readAll on failure reports both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Only the column-format field of the CSV import options varies, taken from colonne; the other
    // fields are fixed for every conversion.
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + profilo, QStringLiteral("--headless"),
             QStringLiteral("--infilter=CSV:59,34,76,1,%1,1040").arg(colonne), QStringLiteral("--convert-to"), filtro,
             QStringLiteral("--outdir"), cartella, csv});
    // The wait is 180000 ms, three minutes. waitForFinished also returns false when soffice cannot
    // be started, so a missing program lands here too.
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        std::fprintf(stderr, "soffice: %s\n", p.readAll().constData());
        return QString();
    }
    // soffice names its output after the input's complete base name. For example, "dati.prova.csv"
    // converted to "xlsx" gives cartella/dati.prova.xlsx.
    const QString uscita = QDir(cartella).filePath(QFileInfo(csv).completeBaseName() + u'.' + formato);
    // An exit code of 0 is not taken as proof of output: the file itself must exist.
    if (!QFileInfo::exists(uscita)) {
        std::fprintf(stderr, "soffice non ha scritto %s: %s\n", qPrintable(uscita), p.readAll().constData());
        return QString();
    }
    return uscita;
}

} // namespace vardof::sheets::test
