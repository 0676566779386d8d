/*
 * Provides the ancestor lookup that viewer pages use to reach the story service. It also derives
 * the colour set from the service's theme and the app's light or dark mode.
 */
#include "in_app_story/in_app_story_scope.h"

#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

InAppStoryScope::InAppStoryScope(InAppStoryVM *service, QWidget *parent) : QWidget(parent), _service(service)
{
    setObjectName(QStringLiteral("inAppStoryScope"));
}

void InAppStoryScope::setService(InAppStoryVM *service)
{
    // serviceChanged is emitted only when the service actually changes.
    if (_service == service)
        return;
    _service = service;
    emit serviceChanged();
}

InAppStoryScope *InAppStoryScope::scopeOf(const QWidget *widget)
{
    // The walk starts at the widget itself, so a scope finds itself, and it stops above the
    // top-level widget.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *scope = qobject_cast<InAppStoryScope *>(const_cast<QWidget *>(w)))
            return scope;
    return nullptr;
}

InAppStoryVM *InAppStoryScope::of(const QWidget *widget)
{
    InAppStoryScope *scope = scopeOf(widget);
    // The assertion is active only in debug builds; in release builds a missing scope yields null.
    Q_ASSERT_X(scope, "InAppStoryScope::of", "no InAppStoryScope above the widget");
    return scope ? scope->service() : nullptr;
}

bool InAppStoryScope::isDark() { return !AppThemeModeManager::instance().isUsingLightTheme(); }

InAppStoryColors InAppStoryScope::colors(const InAppStoryVM &service)
{
    return InAppStoryColors::copyWith(service.config().theme.colorsOf(isDark()), baseTheme().primaryColor);
}

} // namespace korvel
