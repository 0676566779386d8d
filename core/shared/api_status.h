#pragma once
// The state of one asynchronous action of a screen controller: idle, loading, success with a
// result, or failure with a FailureModel. Immutable; shared freely.
//
// Equality: same variant and, for success, equal results (containers element by element, sets
// and maps by members); two failures are equal only when they carry the same FailureModel object,
// so a holder that notifies on change always notifies a new failure.
#include <QDebug>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "shared/failure_model.h"

namespace korvel {

template <typename T>
class ApiStatus {
public:
    using Message = std::shared_ptr<const FailureModel>;

    static ApiStatus idle() { return ApiStatus(Idle{}); }
    static ApiStatus loading() { return ApiStatus(Loading{}); }
    static ApiStatus success(T result) { return ApiStatus(Success{std::move(result)}); }
    // Each call makes a new message object.
    static ApiStatus failure(FailureModel message)
    {
        return ApiStatus(Failure{std::make_shared<const FailureModel>(std::move(message))});
    }
    static ApiStatus failure(Message message = nullptr) { return ApiStatus(Failure{std::move(message)}); }

    ApiStatus() : ApiStatus(Idle{}) {}

    bool isIdle() const { return _v.index() == 0; }
    bool isLoading() const { return _v.index() == 1; }
    bool isSuccess() const { return _v.index() == 2; }
    bool isFailure() const { return _v.index() == 3; }

    // The result of a success, nothing otherwise.
    std::optional<T> valueOrNull() const
    {
        if (const auto *s = std::get_if<Success>(&_v))
            return s->result;
        return std::nullopt;
    }
    // The failure's message, or null (also for the other variants).
    const FailureModel *message() const
    {
        if (const auto *f = std::get_if<Failure>(&_v))
            return f->message.get();
        return nullptr;
    }

    template <typename R>
    R when(const std::function<R()> &onIdle, const std::function<R()> &onLoading,
           const std::function<R(const T &)> &onSuccess, const std::function<R(const FailureModel *)> &onFailure) const
    {
        switch (_v.index()) {
        case 0:
            return onIdle();
        case 1:
            return onLoading();
        case 2:
            return onSuccess(std::get<Success>(_v).result);
        default:
            return onFailure(message());
        }
    }

    template <typename R>
    R maybeWhen(const std::function<R()> &orElse, const std::function<R()> &onIdle = {},
                const std::function<R()> &onLoading = {}, const std::function<R(const T &)> &onSuccess = {},
                const std::function<R(const FailureModel *)> &onFailure = {}) const
    {
        switch (_v.index()) {
        case 0:
            return onIdle ? onIdle() : orElse();
        case 1:
            return onLoading ? onLoading() : orElse();
        case 2:
            return onSuccess ? onSuccess(std::get<Success>(_v).result) : orElse();
        default:
            return onFailure ? onFailure(message()) : orElse();
        }
    }

    bool operator==(const ApiStatus &other) const
    {
        if (_v.index() != other._v.index())
            return false;
        if (const auto *s = std::get_if<Success>(&_v))
            return s->result == std::get<Success>(other._v).result;
        if (const auto *f = std::get_if<Failure>(&_v))
            return f->message == std::get<Failure>(other._v).message;
        return true;
    }

    // Consistent with ==; needs qHash of T only when used on a success.
    size_t hash(size_t seed = 0) const
    {
        size_t h = qHash(static_cast<int>(_v.index()), seed);
        if (const auto *s = std::get_if<Success>(&_v))
            return h ^ qHash(s->result, seed);
        if (const auto *f = std::get_if<Failure>(&_v))
            return h ^ std::hash<const void *>()(f->message.get());
        return h;
    }

    QString toString() const
    {
        const QString prefix = QStringLiteral("ApiStatus<%1>.").arg(typeName());
        switch (_v.index()) {
        case 0:
            return prefix + QStringLiteral("idle()");
        case 1:
            return prefix + QStringLiteral("loading()");
        case 2:
            return prefix + QStringLiteral("success(result: %1)").arg(describe(std::get<Success>(_v).result));
        default: {
            const FailureModel *m = message();
            const QString text = m ? QStringLiteral("FailureModel(%1)").arg(m->messages.join(QStringLiteral(", ")))
                                   : QStringLiteral("null");
            return prefix + QStringLiteral("failure(message: %1)").arg(text);
        }
        }
    }

private:
    struct Idle {};
    struct Loading {};
    struct Success {
        T result;
    };
    struct Failure {
        Message message;
    };

    template <typename V>
    explicit ApiStatus(V v) : _v(std::move(v))
    {
    }

    static QString typeName()
    {
        if constexpr (requires { QMetaType::fromType<T>(); }) {
            const char *name = QMetaType::fromType<T>().name();
            if (name)
                return QString::fromLatin1(name);
        }
        return QStringLiteral("?");
    }

    static QString describe(const T &value)
    {
        if constexpr (requires(QDebug d, const T &v) { d << v; }) {
            QString out;
            QDebug(&out).noquote().nospace() << value;
            return out;
        } else {
            return QStringLiteral("?");
        }
    }

    std::variant<Idle, Loading, Success, Failure> _v;
};

} // namespace korvel
