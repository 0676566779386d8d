#pragma once
// The display names of the distribution sources (the version line, the member's devices).
#include <QString>

#include "global/app_source.h"

namespace korvel {

class AppSourceName {
public:
    // In the current UI language; appstar and sibirani are named by their value. The desktop
    // builds (win64, linux64) are "Desktop".
    static QString getName(AppSource source);
};

} // namespace korvel
