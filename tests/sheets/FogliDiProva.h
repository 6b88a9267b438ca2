#pragma once

// Spreadsheets for the tests, none written by hand byte by byte: small
// workbooks put together from their XML parts (for the edges a writer
// seldom produces: inline strings, the 1904 system, a damaged stream), and
// workbooks written by LibreOffice from a CSV file, headless, as an office
// would save them.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vardof::sheets::test {

using Parti = QList<QPair<QString, QByteArray>>;

// A zip of the parts, deflated, in order.
void scriviZip(const QString &percorso, const Parti &parti);

struct FoglioXml
{
    QString nome;
    QByteArray righe;    // the inside of <sheetData>
    bool intero = false; // `righe` is the whole part, declaration included
};

// An XLSX: its sheets, the shared strings (each an <si>), the cell formats
// (numFmtId of each xf of cellXfs, with custom codes from 164 on), the
// 1904 date system.
void scriviXlsx(const QString &percorso, const QList<FoglioXml> &fogli, const QStringList &condivise = {},
                const QList<int> &formati = {0}, const QStringList &codici = {}, bool sistema1904 = false);

// An ODS: the tables (the inside of each <table:table>, by name), and
// whether its manifest says it is encrypted.
void scriviOds(const QString &percorso, const QList<FoglioXml> &tabelle, bool cifrato = false);

// An OLE container as an Office program writes a workbook saved with a
// password: its directory names the stream "EncryptedPackage".
void scriviCifrato(const QString &percorso);

// `csv` (";"-separated, UTF-8) saved by LibreOffice as `formato` ("xlsx",
// "ods", "xls") in `cartella`, read with Italian settings; `colonne` the
// CSV import's column formats ("1/2/2/1/7/4": 2 text, 4 day/month/year).
// The path of the workbook; empty (with the reason on stderr) on failure.
QString convertiConLibreOffice(const QString &csv, const QString &formato, const QString &cartella,
                               const QString &colonne);

} // namespace vardof::sheets::test
