#include "settings/settings_routes.h"

#include "_core/routes/korvel_routes.h"
#include "settings/tag_color/tag_color_widget.h"
#include "settings/tag_color/tags_settings_screen.h"

namespace korvel {

void addSettingsRoutes(RouteTable &t)
{
    t.addRoute(TagColorWidget::settingsRoute(), {}, [](const RouteState &) { return TagsSettingsScreen::buildPage(); });
}

} // namespace korvel
