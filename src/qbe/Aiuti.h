#pragma once

// The texts the condition helpers (F4 to F10 of the interrogation grid)
// write into a row's condition, with their checks and refusals. No widgets: the window's
// dialogs ask, these decide what is written.
//
// Values typed into a helper go into SQL literals with their single quotes
// doubled, once; what the user writes as a whole condition (F9) or a
// formula (F7) stays raw.

#include "core/TypedInput.h"
#include "qbe/Interrogazione.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vardof::qbe {

// Which keys a row takes: F4 to F8 and F10 only on column rows (0, 1, 5,
// 6), F9 on any; F3, F7, F8 and F9 are refused on a locked query.
bool tastoAmmesso(int key, int mostra, bool bloccata);

// ---- F4, F5 ------------------------------------------------------------------

struct EsitoParentesi
{
    QString condizione;
    bool apriEditor = false; // the cell editor opens on the new text
};
// Empty -> "(" (editor); "(..." -> "(...)"; any other c -> "(" + c (editor).
EsitoParentesi MettiParentesi(const QString &condizione);
// The row's Nome appended, no separator.
QString InserisciNomeCampo(const QString &condizione, const QString &nome);

// ---- values typed into a helper --------------------------------------------------

// What a helper writes, or why it writes nothing.
struct EsitoAiuto
{
    std::optional<QString> condizione; // nothing: refused, `messaggio` says why
    QString messaggio;

    explicit operator bool() const { return condizione.has_value(); }
};

// ---- F6, range ---------------------------------------------------------------

inline const QString kMsgRange = QStringLiteral("Impostare correttamente i valori del range");

// The condition of a range on `nome` from `da` to `a` (either may be
// empty), each read as a value of the column's type `tipo` (the one
// reading of typed values; more decimals than the column keeps are fine,
// as the value is only compared). A DATE or TIMESTAMP column's bounds are
// written 'gg/mm/aaaa', the form every date of a condition has until the
// statement is composed; on a TIMESTAMP the last day is whole, its upper
// bound the day after ((N<'13/06/2021') for 12/06/2021); numbers bare with the decimal point; times and
// texts as SQL literals, quotes doubled. Refused with the reading's Italian
// message when a bound is not a value of the column, with kMsgRange when
// the first bound comes after the second (compared as values: 5000 before
// 10000, dates by day, texts as text). An empty condition when neither
// bound is filled (the condition stays as it is).
EsitoAiuto testoRange(const QString &nome, const QString &da, const QString &a, const core::ValueType &tipo);

// ---- F7, formulas -------------------------------------------------------------

inline const QString kMsgFormulaVuota = QStringLiteral("Formula non impostata!");
inline const QString kMsgCastSenzaCampo =
    QStringLiteral("Per la funzione CAST è necessario indicare un campo di riferimento");
inline const QString kMsgTipoCast = QStringLiteral("Tipo dato obbligatorio");
// The types offered for CAST. DATETIME is not a type of the server's SQL:
// TIMESTAMP stands in its place, so that the formula can run.
QStringList tipiCast();
// The formula is the single word CAST (any case, blanks around ignored).
bool eFormulaCast(const QString &formula);
QString formulaCast(const QString &campo, const QString &tipo);
// "(CALC (" + formula + ")" [+ " AS " + nome] + ")".
QString testoFormula(const QString &formula, const QString &nome);

// ---- F8, year or month -------------------------------------------------------

enum class DatoEstratto { Nessuno, Anno, Mese };
// The message that keeps the dialog open, empty when it may close.
QString verificaEstrazione(const QString &campo, DatoEstratto dato, const QString &nome);
QString testoEstrazione(const QString &campo, DatoEstratto dato, const QString &nome);
// The name the choice proposes for an empty answer column: "Anno" / "Mese".
QString nomeEstrazione(DatoEstratto dato);

// ---- F9, F10 -----------------------------------------------------------------

// The memo text as one line: every CR and LF removed.
QString testoEditor(const QString &memo);
// (N=v) with v read as a value of the column's type and written as the
// range writes its bounds: (QTA=5), (FIDO=1500.50), (DATA='29/02/2024'),
// (COGNOME='D''ANGELO'). A blank value on a column other than text gives
// (N IS NULL). Refused with the reading's Italian message.
EsitoAiuto testoValore(const QString &nome, const QString &valore, const core::ValueType &tipo);

} // namespace vardof::qbe
