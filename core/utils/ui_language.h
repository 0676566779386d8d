#pragma once
// The language code of the user interface ("fa" or "en"), as the global state holds it.
#include <QString>

namespace korvel {

QString currentUiLanguage();

} // namespace korvel
