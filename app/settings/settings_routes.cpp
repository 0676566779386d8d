#include "settings/settings_routes.h"

#include "_core/routes/korvel_routes.h"
#include "settings/lock/security_settings_screens.h"
#include "settings/lock/startup_lock_screens.h"
#include "settings/tag_color/tag_color_widget.h"
#include "settings/tag_color/tags_settings_screen.h"

namespace korvel {

void addSettingsRoutes(RouteTable &t)
{
    t.addRoute(RouteNames::pinCode, {}, [](const RouteState &) { return PinCodeScreen::buildPage(); });
    t.addRoute(RouteNames::fourDigitPin, {}, [](const RouteState &) { return FourDigitPinScreen::buildPage(); });
    t.addRoute(TagColorWidget::settingsRoute(), {}, [](const RouteState &) { return TagsSettingsScreen::buildPage(); });
    t.addRoute(QStringLiteral("/securitySettings"), {},
               [](const RouteState &) { return SecurityMainSettingsScreen::buildPage(); });
    t.addRoute(QStringLiteral("/setPinCode"), QStringLiteral("/securitySettings"),
               [](const RouteState &) { return SetPinCodeScreen::buildPage(); });
    t.addRoute(QStringLiteral("/setFourDigitPin"), QStringLiteral("/securitySettings"),
               [](const RouteState &) { return SetFourDigitPinScreen::buildPage(); });
}

} // namespace korvel
