/*
 * Checks a permission key and, on refusal, shows a "No Access" sheet. checkOrPrompt asks
 * PermissionManager and, when refused, opens the sheet through openDeniedSheet without waiting for
 * it. prompt shows the same sheet and waits for it. Both paths use buildDeniedSheet as the
 * builder, so the sheet looks the same either way.
 */
#include "_core/permissions/permission_guard.h"

#include <QPointer>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "account/permission_manager.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// Lays out a centred title, a round amber lock badge, the message (up to four lines) and a filled
// Close button that closes the ModalRoute holding the sheet.
QWidget *buildDeniedSheet(QWidget *parent)
{
    const S &s = S::current();
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("permissionDeniedSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);

    AppText::Options titleOptions;
    titleOptions.textAlign = Qt::AlignHCenter;
    column->addWidget(AppText::titleMedium(s.noAccess(), titleOptions, content));

    const BaseTheme &colors = appTheme().colors();
    auto *badge = new QWidget(content);
    badge->setFixedSize(72, 72);
    badge->setObjectName(QStringLiteral("permissionDeniedBadge"));
    // The radius of 36px is half of the fixed 72×72 size, so the badge is drawn as a circle.
    badge->setStyleSheet(QStringLiteral("#permissionDeniedBadge { background: %1; border-radius: 36px; }")
                             .arg(colors.amberSwatch[50].name()));
    auto *badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new SvgIcon(QStringLiteral("LockKeyhole"), 36, colors.amberSwatch[700], false, badge), 0,
                           Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);

    AppText::Options messageOptions;
    messageOptions.textAlign = Qt::AlignHCenter;
    messageOptions.maxLines = 4;
    column->addWidget(AppText::bodyMedium(PermissionGuard::defaultMessage(), messageOptions, content));

    // The QPointer becomes null once the content is destroyed, so the close callback never looks
    // up a route from a deleted widget.
    QPointer<QWidget> self(content);
    column->addWidget(AppButton::filled(
        [self] {
            if (self)
                if (auto *route = ModalRoute::of(self))
                    route->close();
        },
        s.close(), {}, content));
    return content;
}

} // namespace

QString PermissionGuard::defaultMessage() { return S::current().permissionDeniedMessage(); }

bool PermissionGuard::checkOrPrompt(QWidget *context, const QString &key)
{
    if (PermissionManager::can(key))
        return true;
    openDeniedSheet(context);
    return false;
}

QWidget *PermissionGuard::openDeniedSheet(QWidget *context)
{
    QWidget *content = nullptr;
    // The builder stores its result in content. The returned value is whatever the builder has
    // assigned by the time openBottomSheetOrDialog returns, and null if the builder has not run
    // yet.
    openBottomSheetOrDialog(context, [&content](QWidget *parent) {
        content = buildDeniedSheet(parent);
        return content;
    });
    return content;
}

QCoro::Task<void> PermissionGuard::prompt(QWidget *context)
{
    co_await showBottomSheetOrDialog(context, [](QWidget *parent) { return buildDeniedSheet(parent); });
}

} // namespace korvel
