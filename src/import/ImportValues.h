#pragma once

// Turning the text of a data-file field or of a script constant into the
// value a column receives, through the reading the whole library shares
// (core/TypedInput.h) with the data file's own rules where they differ:
// decimals use the comma and no thousands point (a point makes the value
// invalid rather than silently a thousand times larger); dates are
// day/month/year only. Used for each field of every line, so the common
// cases do not allocate.

#include "import/ImportScript.h"

#include "db/ValueText.h"

#include <QStringView>

#include <optional>

namespace vardof::importcsv {

// "12,5", "-3", "+0,25", "1E3": a decimal with the comma, no thousands point.
std::optional<double> decimaleDaTesto(QStringView testo);

// The value for a non-empty text of a column of kind `tipo`; nullopt when it
// does not convert. Text columns take the text unchanged. Decimals that fit
// an exact decimal travel exact, so NUMERIC(18,4) values are not rounded
// through a double.
std::optional<db::Value> convertiValore(QStringView testo, TipoCampo tipo, bool intero64 = false);
// The same for a column, with its limits: a value with more decimals than
// an exact decimal column keeps, or too large for it, does not convert (the
// server would round or refuse it; what is stored is what the file says).
std::optional<db::Value> convertiValore(QStringView testo, const TCampo &campo);
// A text cell of a spreadsheet in a column of another kind, typed by hand:
// read by the one reading of typed values with the column's limits
// ("1.500,50", "12/06/2021", "2021-06-12"). nullopt when it does not read.
std::optional<db::Value> convertiTestoCella(QStringView testo, const TCampo &campo);

// Why a number the conversion refuses does not fit its exact decimal
// column, in the words of the one reading of typed values: "ha più di 2
// decimali", "è troppo grande per il campo (al massimo 327,67)". Empty when
// the text is no such number (it is then a value that does not convert).
QString fuoriDallaColonna(QStringView testo, const TCampo &campo);

// Line numbers and counters in the run's messages: "1.234.567".
QString formatoNumero(qint64 n);

} // namespace vardof::importcsv
