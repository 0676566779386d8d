#include "utils/ui_language.h"

#include "global/korvel_global.h"

namespace korvel {

QString currentUiLanguage()
{
    return KorvelGlobal::instance()->appLocale();
}

} // namespace korvel
