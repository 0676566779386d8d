/*
 * Builds the update prompt's content and opens it as a bottom sheet or dialog. The dialog keeps
 * the model by value, so the Update button can read its link whenever it is pressed. A forced
 * update turns off both dismissal by the barrier and the close icon.
 */
#include "update_checker/update_dialog.h"

#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include "_core/handlers/url_launcher_handler.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"

namespace korvel {

UpdateDialog::UpdateDialog(CheckUpdateModel model, QWidget *parent) : QWidget(parent), _model(std::move(model))
{
    setObjectName(QStringLiteral("updateDialog"));
    const S &s = S::current();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 28, 24, 20);
    col->setSpacing(14);
    AppTextOptions vo;
    vo.style = appTheme().textStyle(AppTextEnum::titleMedium).withSize(18);
    vo.textAlign = Qt::AlignHCenter;
    // A missing version name shows as empty text.
    auto *version = new AppText(_model.latestVersionName.value_or(QString()), vo, this);
    version->setObjectName(QStringLiteral("latestVersionName"));
    col->addWidget(version);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("updatePicture"));
    picture->setFixedSize(80, 80);
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(KitAssets::path(QStringLiteral("assets/images/icon_update.png"))));
    col->addWidget(picture, 0, Qt::AlignHCenter);
    AppTextOptions mo;
    mo.style = appTheme().textStyle(AppTextEnum::bodyLarge).withSize(16);
    mo.textAlign = Qt::AlignHCenter;
    auto *message = new AppText(s.newUpdateAvailable(), mo, this);
    message->setObjectName(QStringLiteral("newUpdateAvailable"));
    col->addWidget(message);
    _update = AppButton::filled([this] { openUpdateLink(); }, s.updateNow(), {}, this);
    _update->setObjectName(QStringLiteral("updateNow"));
    col->addWidget(_update);
}

bool UpdateDialog::openUpdateLink() const
{
    // The link comes from the server: only a web address is handed to the browser.
    return UrlLauncherHandler::openWebLink(QUrl(_model.updateLink.value_or(QString())));
}

ModalRoute *UpdateDialog::show(QWidget *context, const CheckUpdateModel &model)
{
    // Only force_update locks the prompt; every other status leaves it dismissible.
    const bool forced = model.status == UpdateStatus::force_update;
    SheetOrDialogOptions o;
    o.barrierDismissible = !forced;
    o.showCloseIcon = !forced;
    // Without a context no width limit is set. With one, the width is capped at half the window
    // (1200 wide gives 600) and the height is unbounded.
    const QWidget *window = context ? context->window() : nullptr;
    if (window)
        o.boxConstraints = QSize(window->width() / 2, QWIDGETSIZE_MAX);
    // The model is copied into the builder, so each build makes its own UpdateDialog from the same
    // data.
    return openBottomSheetOrDialog(context, [model](QWidget *) { return new UpdateDialog(model); }, o);
}

} // namespace korvel
