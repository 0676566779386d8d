#pragma once
// One slot of a partial row: absent, or given a value (for a NULL-able column the value may be null).
#include <concepts>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace korvel {

template <typename T>
class Value {
public:
    Value() = default;
    template <typename U>
        requires(!std::same_as<std::remove_cvref_t<U>, Value> && std::constructible_from<T, U &&>)
    Value(U &&v) : _v(std::in_place, std::forward<U>(v)) {}

    static Value absent() { return Value(); }

    bool present() const { return _v.has_value(); }
    const T &value() const
    {
        if (!_v)
            throw std::logic_error("Value.absent() has no value");
        return *_v;
    }

    bool operator==(const Value &) const = default;

private:
    std::optional<T> _v;
};

} // namespace korvel
