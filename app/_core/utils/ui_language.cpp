/*
 * Reads the UI language from the global application object's locale.
 */
#include "_core/utils/ui_language.h"

#include "_core/korvel_global.h"

namespace korvel {

QString currentUiLanguage()
{
    return KorvelGlobal::instance()->appLocale();
}

} // namespace korvel
