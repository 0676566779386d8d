/*
 * Keeps one installed function that answers the interface language; while none is installed, or an
 * empty one is, "fa" is answered.
 */
#include "utils/ui_language.h"

namespace korvel {

namespace {
std::function<QString()> &languageSource()
{
    static std::function<QString()> source;
    return source;
}
} // namespace

QString currentUiLanguage()
{
    const auto &source = languageSource();
    return source ? source() : QStringLiteral("fa");
}

void setUiLanguageSource(std::function<QString()> source) { languageSource() = std::move(source); }

} // namespace korvel
