#pragma once
// The outcome of an account request: either a PaymentFailure (what the user may be told, the HTTP
// and body statuses, and whether a toast already showed it) or the value.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>

namespace korvel {

struct PaymentFailure {
    QStringList errors; // at least one
    std::optional<int> statusCode;
    std::optional<int> apiStatus;
    bool alreadySurfaced = false;

    QString joined(const QString &separator = QStringLiteral(" | ")) const { return errors.join(separator); }
    bool operator==(const PaymentFailure &) const = default;
};

template <typename T>
class PaymentEither {
public:
    PaymentEither(T value) : _v(std::in_place_index<1>, std::move(value)) {}
    PaymentEither(PaymentFailure failure) : _v(std::in_place_index<0>, std::move(failure)) {}

    bool isSuccess() const { return _v.index() == 1; }
    bool isFailure() const { return _v.index() == 0; }
    const T &value() const { return std::get<1>(_v); }
    T &value() { return std::get<1>(_v); }
    const PaymentFailure &failure() const { return std::get<0>(_v); }

private:
    std::variant<PaymentFailure, T> _v;
};

inline PaymentFailure paymentFailure(QString error)
{
    return PaymentFailure{{std::move(error)}, std::nullopt, std::nullopt, false};
}

} // namespace korvel
