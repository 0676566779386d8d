#pragma once
// The account client's error lines on the debug console (never the log file).
#include <QString>
#include <QVariantMap>
#include <optional>

namespace korvel {

class PaymentLog {
public:
    struct Details {
        std::optional<int> statusCode;
        std::optional<int> apiStatus;
        QString note;
        QVariantMap context;
        QString error;
        QString stackTrace;

        static Details with(std::optional<int> statusCode, std::optional<int> apiStatus = std::nullopt, QString note = {},
                            QVariantMap context = {})
        {
            Details d;
            d.statusCode = statusCode;
            d.apiStatus = apiStatus;
            d.note = std::move(note);
            d.context = std::move(context);
            return d;
        }
        static Details cause(QString error)
        {
            Details d;
            d.error = std::move(error);
            return d;
        }
    };
    static void error(const QString &where, const QString &message, const Details &details = {});
    // The text error() writes (without the stack trace).
    static QString format(const QString &where, const QString &message, const Details &details);
};

} // namespace korvel
