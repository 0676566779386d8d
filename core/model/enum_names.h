#pragma once
// Names, text forms and lookup by name for the application's enumerations. Each enumeration
// declares its value names in order through an EnumInfo specialisation next to its definition.
#include <QString>
#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace korvel {

template <typename E>
struct EnumInfo; // static constexpr std::string_view typeName; static constexpr std::array names;

template <typename E>
constexpr int enumIndex(E value) { return static_cast<int>(value); }

template <typename E>
constexpr std::size_t enumCount() { return EnumInfo<E>::names.size(); }

template <typename E>
constexpr E enumAt(std::size_t index) { return static_cast<E>(index); }

// The value's name exactly as the enumeration spells it ("red", "daily", "softDelete").
template <typename E>
QString enumName(E value)
{
    const auto name = EnumInfo<E>::names.at(std::size_t(enumIndex(value)));
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The text form used in logs and record texts: "RoundType.up".
template <typename E>
QString enumText(E value)
{
    const auto type = EnumInfo<E>::typeName;
    return QString::fromUtf8(type.data(), qsizetype(type.size())) + QLatin1Char('.') + enumName(value);
}

template <typename E>
std::optional<E> tryEnumByName(QStringView name)
{
    const auto &names = EnumInfo<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QString::fromUtf8(names[i].data(), qsizetype(names[i].size())))
            return enumAt<E>(i);
    }
    return std::nullopt;
}

// The value of that exact name (case matters); anything else throws std::invalid_argument.
template <typename E>
E enumByName(QStringView name)
{
    if (auto v = tryEnumByName<E>(name))
        return *v;
    throw std::invalid_argument("No enum value with that name: \"" + name.toString().toStdString() + "\"");
}

// Raised by the conversions from stored codes when a code names no value.
class UnimplementedCaseError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace korvel
