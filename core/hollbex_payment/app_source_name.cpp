/*
 * Gives the display name of each distribution source, taken from the current UI strings; both
 * desktop builds share one name.
 */
#include "hollbex_payment/app_source_name.h"

#include "generated/l10n.h"

namespace korvel {

QString AppSourceName::getName(AppSource source)
{
    const S &s = S::current();
    switch (source) {
    case AppSource::google: return s.google();
    case AppSource::appstore: return s.appstore();
    case AppSource::myket: return s.myket();
    case AppSource::bazaar: return s.bazar();
    case AppSource::iapps: return s.iApps();
    case AppSource::anardooni: return s.anardooni();
    case AppSource::sibche: return s.sibche();
    case AppSource::sibapp: return s.sibApp();
    case AppSource::win64:
    case AppSource::linux64: return s.desktop();
    case AppSource::macos: return s.macos();
    case AppSource::appstar:
    // These two have no localized string and fall through to appSourceName below.
    case AppSource::sibirani: break;
    }
    return appSourceName(source);
}

} // namespace korvel
