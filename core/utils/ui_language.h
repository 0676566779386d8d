#pragma once
// The language code of the user interface ("fa" or "en"). The live settings above this layer
// install where it is read from; until they do, the default language, Persian, is answered.
#include <QString>
#include <functional>

namespace korvel {

QString currentUiLanguage();
void setUiLanguageSource(std::function<QString()> source);

} // namespace korvel
