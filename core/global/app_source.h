#pragma once
// The distribution source of a build; its wire text is the value's name. This build is win64
// unless the developer tools override it. linux64 names the Linux desktop program where the
// account registers this device.
#include <QString>
#include <array>
#include <optional>

namespace korvel {

enum class AppSource { google, appstore, myket, bazaar, appstar, iapps, anardooni, sibirani, sibche, sibapp, win64, macos, linux64 };

inline constexpr std::array<const char *, 13> kAppSourceNames = {"google", "appstore", "myket",    "bazaar",
                                                                 "appstar", "iapps",   "anardooni", "sibirani",
                                                                 "sibche",  "sibapp",  "win64",     "macos",
                                                                 "linux64"};

inline QString appSourceName(AppSource source) { return QString::fromLatin1(kAppSourceNames[std::size_t(source)]); }

// The source whose name equals the text; none for the empty text or no match.
inline std::optional<AppSource> appSourceFromValue(const QString &value)
{
    for (std::size_t i = 0; i < kAppSourceNames.size(); ++i)
        if (value == QLatin1String(kAppSourceNames[i]))
            return AppSource(i);
    return std::nullopt;
}

} // namespace korvel
