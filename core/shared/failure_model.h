#pragma once
// The value-or-failure results that repositories and other never-throwing operations return.
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace korvel {

// An error result: message texts and an optional status code.
struct FailureModel {
    QStringList messages;
    std::optional<int> statusCode;

    FailureModel() = default;
    explicit FailureModel(QString message, std::optional<int> code = std::nullopt)
        : messages{std::move(message)}, statusCode(code) {}
    FailureModel(QStringList msgs, std::optional<int> code) : messages(std::move(msgs)), statusCode(code) {}

    // The single message of the usual one-message failure ("" when there is none).
    QString message() const { return messages.isEmpty() ? QString() : messages.first(); }

    static FailureModel fromException(const std::exception &e) { return FailureModel(QString::fromUtf8(e.what())); }

    bool operator==(const FailureModel &) const = default;
};

// Either a FailureModel or a value. Result<void> carries no value on success.
template <typename T>
class Result {
public:
    Result(T value) : _v(std::in_place_index<1>, std::move(value)) {}
    Result(FailureModel failure) : _v(std::in_place_index<0>, std::move(failure)) {}

    bool isOk() const { return _v.index() == 1; }
    bool isFailure() const { return _v.index() == 0; }
    explicit operator bool() const { return isOk(); }

    const T &value() const & { return std::get<1>(_v); }
    T &value() & { return std::get<1>(_v); }
    T &&value() && { return std::get<1>(std::move(_v)); }
    const FailureModel &failure() const { return std::get<0>(_v); }

private:
    std::variant<FailureModel, T> _v;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(FailureModel failure) : _failure(std::move(failure)) {}

    bool isOk() const { return !_failure.has_value(); }
    bool isFailure() const { return _failure.has_value(); }
    explicit operator bool() const { return isOk(); }
    const FailureModel &failure() const { return *_failure; }

private:
    std::optional<FailureModel> _failure;
};

// Runs fn, turning any exception into a FailureModel with the error's text.
template <typename Fn>
auto catchToResult(Fn &&fn) -> Result<decltype(fn())>
{
    using T = decltype(fn());
    try {
        if constexpr (std::is_void_v<T>) {
            fn();
            return Result<void>();
        } else {
            return Result<T>(fn());
        }
    } catch (const std::exception &e) {
        return FailureModel::fromException(e);
    } catch (...) {
        return FailureModel(QStringLiteral("unknown error"));
    }
}

} // namespace korvel
