#include "core/NomeTabella.h"

#include <QRegularExpression>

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

// The work tables of the system: what it makes, it also drops.
QString riservato(const QString &nome)
{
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
    if (nome.isEmpty())
        return QStringLiteral("Nome della tabella non indicato");
    const QString testa = QStringLiteral("Nome della tabella \"%1\" non valido: ").arg(nome);
    const QString regola = QStringLiteral(". Un nome di tabella ha solo lettere senza accenti, cifre e _, "
                                          "e comincia con una lettera");
    for (const QChar c : nome)
        if (!lettera(c) && !cifra(c) && c != QLatin1Char('_'))
            return testa + QStringLiteral("contiene ") + detto(c) + regola;
    if (!lettera(nome.front()))
        return testa + QStringLiteral("comincia con ") + detto(nome.front()) + regola;
    if (nome.size() > kLunghezzaNomeTabella)
        return testa
               + QStringLiteral("è lungo %1 caratteri, al massimo %2").arg(nome.size()).arg(kLunghezzaNomeTabella);
    if (const QString motivo = riservato(nome); !motivo.isEmpty())
        return testa + motivo;
    return QString();
}

} // namespace vardof::core
