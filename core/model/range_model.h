#pragma once
// A filter range over a quantity (raas date, amount, count); an absent bound leaves that side open.
#include <optional>

namespace korvel {

template <typename T>
struct RangeModel {
    std::optional<T> from;
    std::optional<T> to;

    bool isOpen() const { return !from && !to; }
    // True when value lies within the given bounds (inclusive).
    bool contains(const T &value) const { return (!from || !(value < *from)) && (!to || !(*to < value)); }
    bool operator==(const RangeModel &) const = default;
};

} // namespace korvel
