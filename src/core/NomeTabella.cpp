/*
 * Checks a table name a user typed and, when it is refused, writes the whole Italian message
 * saying why. The name is trimmed first and quoted trimmed in the message. The checks run in a
 * fixed order and the first failure wins: a character that is not an ASCII letter, a digit or an
 * underscore; a first character that is not a letter; a length over kLunghezzaNomeTabella; a word
 * of the SQL reserved list; and last the names of the system's own work tables.
 */
#include "core/NomeTabella.h"

#include <QRegularExpression>
#include <QSet>

namespace vardof::core {

namespace {

bool lettera(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A character as a person reads it in a message.
QString detto(QChar c)
{
    if (c == QLatin1Char(' '))
        return QStringLiteral("uno spazio");
    if (c.isSpace() || !c.isPrint())
        return QStringLiteral("il carattere di codice %1").arg(c.unicode());
    return QStringLiteral("il carattere «%1»").arg(c);
}

// Words the server reads as its own wherever a name could stand: a table so
// named is reached only between quotes. Those of the server versions in use
// at our customers (3 and later).
bool parolaRiservata(const QString &nome)
{
    // The set is built once, on the first call, from the space-separated list. Lookups compare in
    // upper case, so "order" and "Order" are both reserved.
    static const QSet<QString> parole = [] {
        const QStringList elenco =
            QString::fromLatin1(
                "ADD ADMIN ALL ALTER AND ANY AS AT AVG BEGIN BETWEEN BIGINT BINARY BIT_LENGTH BLOB BOOLEAN BOTH BY "
                "CASE CAST CHAR CHARACTER CHARACTER_LENGTH CHAR_LENGTH CHECK CLOSE COLLATE COLUMN COMMIT CONNECT "
                "CONSTRAINT CORR COUNT COVAR_POP COVAR_SAMP CREATE CROSS CURRENT CURRENT_CONNECTION CURRENT_DATE "
                "CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP CURRENT_TRANSACTION CURRENT_USER CURSOR DATE DAY DEC "
                "DECFLOAT DECIMAL DECLARE DEFAULT DELETE DELETING DETERMINISTIC DISCONNECT DISTINCT DOUBLE DROP ELSE "
                "END ESCAPE EXECUTE EXISTS EXTERNAL EXTRACT FALSE FETCH FILTER FLOAT FOR FOREIGN FROM FULL FUNCTION "
                "GDSCODE GLOBAL GRANT GROUP HAVING HOUR IN INDEX INNER INSENSITIVE INSERT INSERTING INT INT128 "
                "INTEGER INTO IS JOIN LATERAL LEADING LEFT LIKE LOCAL LOCALTIME LOCALTIMESTAMP LONG LOWER MAX MERGE "
                "MIN MINUTE MONTH NATIONAL NATURAL NCHAR NO NOT NULL NUMERIC OCTET_LENGTH OF OFFSET ON ONLY OPEN OR "
                "ORDER OUTER OVER PARAMETER PLAN POSITION POST_EVENT PRECISION PRIMARY PROCEDURE PUBLIC REAL "
                "RECORD_VERSION RECREATE RECURSIVE REFERENCES REGR_AVGX REGR_AVGY REGR_COUNT REGR_INTERCEPT REGR_R2 "
                "REGR_SLOPE REGR_SXX REGR_SXY REGR_SYY RELEASE RESETTING RETURN RETURNING_VALUES RETURNS REVOKE "
                "RIGHT ROLLBACK ROW ROWS ROW_COUNT SAVEPOINT SCROLL SECOND SELECT SENSITIVE SET SIMILAR SMALLINT "
                "SOME SQLCODE SQLSTATE START STDDEV_POP STDDEV_SAMP SUM TABLE THEN TIME TIMESTAMP TIMEZONE_HOUR "
                "TIMEZONE_MINUTE TO TRAILING TRIGGER TRIM TRUE UNION UNIQUE UNKNOWN UPDATE UPDATING UPPER USER USING "
                "VALUE VALUES VARBINARY VARCHAR VARIABLE VARYING VAR_POP VAR_SAMP VIEW WHEN WHERE WHILE WINDOW WITH "
                "WITHOUT YEAR")
                .split(u' ', Qt::SkipEmptyParts);
        return QSet<QString>(elenco.begin(), elenco.end());
    }();
    return parole.contains(nome.toUpper());
}

// The work tables of the system: what it makes, it also drops.
QString riservato(const QString &nome)
{
    // Matches TMP_RSUCC, then at least four digits, an underscore and at least four more digits,
    // in any case. So "tmp_rsucc0012_0034" is reserved, while "TMP_RSUCC12_34" is not.
    static const QRegularExpression risposta(QStringLiteral("^TMP_RSUCC\\d{4,}_\\d{4,}$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (risposta.match(nome).hasMatch())
        return QStringLiteral("è riservato alle risposte delle query concatenate (TMP_RSUCC...)");
    if (nome.compare(QLatin1String("TMP_DUPLICATI"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("è riservato al controllo dei duplicati dell'importazione");
    if (nome.compare(QLatin1String("TMP222"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("è riservato alla copia delle istruzioni SQL memorizzate");
    return QString();
}

} // namespace

QString motivoNomeTabella(const QString &dato)
{
    const QString nome = dato.trimmed();
    // A name of blanks only is empty after trimming and gets the short message, without the rules.
    if (nome.isEmpty())
        return QStringLiteral("Nome della tabella non indicato");
    const QString testa = QStringLiteral("Nome della tabella \"%1\" non valido: ").arg(nome);
    const QString regola = QStringLiteral(". Un nome di tabella ha solo lettere senza accenti, cifre e _, "
                                          "e comincia con una lettera");
    // The character check runs before the others, so "MIA TABELLA" is refused for its space
    // whatever its length. After it, the first character can only be an ASCII letter, a digit or
    // an underscore.
    for (const QChar c : nome)
        if (!lettera(c) && !cifra(c) && c != QLatin1Char('_'))
            return testa + QStringLiteral("contiene ") + detto(c) + regola;
    // Only a leading digit or underscore can fail here: "1ABC" gives "comincia con il carattere
    // «1»".
    if (!lettera(nome.front()))
        return testa + QStringLiteral("comincia con ") + detto(nome.front()) + regola;
    // Only the trimmed name is counted, so blanks around it never make it too long.
    if (nome.size() > kLunghezzaNomeTabella)
        return testa
               + QStringLiteral("è lungo %1 caratteri, al massimo %2").arg(nome.size()).arg(kLunghezzaNomeTabella);
    if (parolaRiservata(nome))
        return testa + QStringLiteral("è una parola riservata del linguaggio SQL");
    if (const QString motivo = riservato(nome); !motivo.isEmpty())
        return testa + motivo;
    return QString();
}

} // namespace vardof::core
