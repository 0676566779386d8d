/*
 * Builds and prints the account client's error lines. format joins four parts: where, the trimmed
 * message if any, a bracketed list of status, apiStatus and note, and then an indented line of
 * context and a cause line. error prints that text with qDebug and, when a stack trace is set,
 * prints it as a second line.
 */
#include "hollbex_payment/payment_log.h"

#include <QDebug>

namespace korvel {

QString PaymentLog::format(const QString &where, const QString &message, const Details &d)
{
    QString line = QStringLiteral("❌ [HollbexPayment] ") + where;
    const QString m = message.trimmed();
    if (!m.isEmpty())
        line += QStringLiteral(" — ") + m;
    QStringList parts;
    if (d.statusCode)
        parts << QStringLiteral("status ") + QString::number(*d.statusCode);
    if (d.apiStatus)
        parts << QStringLiteral("apiStatus ") + QString::number(*d.apiStatus);
    if (!d.note.isEmpty())
        parts << d.note;
    if (!parts.isEmpty())
        line += QStringLiteral(" [") + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    // Context entries with a null value are left out. The rest come in the map's key order, so {b:
    // 2, a: 1} prints "a=1, b=2".
    QStringList context;
    for (auto it = d.context.cbegin(); it != d.context.cend(); ++it)
        if (!it.value().isNull())
            context << it.key() + QLatin1Char('=') + it.value().toString();
    if (!context.isEmpty())
        line += QStringLiteral("\n   ") + context.join(QStringLiteral(", "));
    if (!d.error.isEmpty())
        line += QStringLiteral("\n   cause: ") + d.error;
    return line;
}

void PaymentLog::error(const QString &where, const QString &message, const Details &details)
{
    qDebug().noquote() << format(where, message, details);
    if (!details.stackTrace.isEmpty())
        qDebug().noquote() << QStringLiteral("❌ [HollbexPayment] ") + details.stackTrace;
}

} // namespace korvel
