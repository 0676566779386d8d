/*
 * Builds AppGridCell values for the group rows that the cheque and invoice group grids share, each
 * setting a look, icons, tappable button names, colours and a tool tip on top of generateCell. The
 * button names placed in cells are the same strings openQuickView compares, so a tapped part name
 * leads to the image preview or the description dialog. Colours are read from the current theme
 * when a cell is made.
 */
#include "_zv_shared/grid/group_row_cells.h"

#include <QVBoxLayout>

#include "_zv_shared/image_picker/media_thumbnail.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"

namespace korvel {

AppGridCell GroupRowCells::numberCell(int position, bool selected, bool pinned)
{
    // Text and sort key are both position + 1, so position 0 shows "1" and sorts as the number 1,
    // not as text.
    AppGridCell cell = AppGridCell::generateCell(QString::number(position + 1), {}, position + 1);
    cell.look = AppGridCellLook::check;
    cell.checked = selected;
    if (pinned)
        cell.iconName = pinMark;
    return cell;
}

QIcon GroupRowCells::menuIcon(const QString &name)
{
    // The icon is drawn at 15 by 15 in the theme's primary text colour.
    return QIcon(KitAssets::renderSvg(KitAssets::iconPath(name), QSize(15, 15), appTheme().colors().textPrimaryColor, 2.0));
}

AppGridCell GroupRowCells::titleCell(const QString &name, const std::optional<QString> &colorLabel, ColorTagType colorId,
                                     bool hasImage, const QString &groupDescription)
{
    // Names are shown as stored: no placeholder in them is ever expanded.
    AppGridCell cell = AppGridCell::generateCell(name);
    cell.look = AppGridCellLook::title;
    // An empty label is treated like no label; a tag with no colour of its own uses the
    // placeholder colour.
    if (colorLabel && !colorLabel->isEmpty()) {
        cell.label = *colorLabel;
        cell.labelColor = colorTagColor(colorId).value_or(appTheme().colors().textPlaceholderColor);
    }
    // The paperclip comes before the description icon when both are present.
    if (hasImage)
        cell.buttons << paperclip;
    if (!groupDescription.isEmpty()) {
        cell.buttons << description;
        cell.toolTip = groupDescription;
    }
    return cell;
}

QColor GroupRowCells::raasColor(qint64 dayDifference)
{
    const BaseTheme &c = appTheme().colors();
    // Only a past day (negative) is red; today (0) and later days are green.
    return dayDifference < 0 ? c.errorColor : c.greenSwatch.main;
}

AppGridCell GroupRowCells::raasCell(const QString &dateText, const QString &distanceText, bool showDistance,
                                    qint64 dayDifference, qint64 headDateMs)
{
    // The sort key is the head date in milliseconds, so the column sorts by date whether it shows
    // the date or the distance; the tool tip always shows the distance.
    AppGridCell cell = AppGridCell::generateCell(dateText, showDistance ? distanceText : QString(), headDateMs);
    cell.look = AppGridCellLook::chip;
    cell.iconName = QStringLiteral("History");
    cell.tint = raasColor(dayDifference);
    cell.foreground = cell.tint;
    cell.toolTip = distanceText;
    return cell;
}

AppGridCell GroupRowCells::sumCell(const QString &text, double sortKey)
{
    AppGridCell cell = AppGridCell::generateCell(text, {}, sortKey);
    cell.iconName = QStringLiteral("Sum");
    return cell;
}

AppGridCell GroupRowCells::actionsCell(const QString &menuToolTip)
{
    AppGridCell cell = AppGridCell::generateCell(QString());
    cell.look = AppGridCellLook::actions;
    // Buttons appear in this order; the red tint is given to the whole cell.
    cell.buttons = {menu, edit, print, remove};
    cell.tint = appTheme().colors().errorColor;
    cell.toolTip = menuToolTip;
    return cell;
}

bool GroupRowCells::openQuickView(QWidget *context, const QString &part, const std::optional<MediaModel> &media,
                                  const QString &descriptionTitle, const QString &groupDescription)
{
    // A description tap opens nothing when the description is empty.
    if (part == paperclip)
        MediaThumbnail::openPreview(context, media); // shows nothing for an image that cannot be had
    else if (part == description && !groupDescription.isEmpty())
        openDescriptionDialog(context, descriptionTitle, groupDescription);
    // True for either quick-view part even when nothing opened, so the caller treats the tap as
    // handled.
    return part == paperclip || part == description;
}

ModalRoute *GroupRowCells::openDescriptionDialog(QWidget *context, const QString &title, const QString &text)
{
    // The content widget is built without a parent and handed to openAppDialog, together with the
    // context.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("groupDescription"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(20, 20, 20, 20);
    AppTextOptions centred;
    centred.textAlign = Qt::AlignCenter;
    auto *heading = AppText::titleMedium(title, centred, content);
    heading->setObjectName(QStringLiteral("title"));
    v->addWidget(heading);
    auto *scroll = new AppScrollArea(content);
    // The height cap keeps a long description inside the dialog, where it scrolls; the stretch
    // factor gives the scroll area the spare height.
    scroll->setMaximumHeight(420);
    AppTextOptions full;
    // A high line limit lets the whole description show instead of being cut short.
    full.maxLines = 1000;
    auto *body = AppText::bodyMedium(text, full, scroll);
    body->setObjectName(QStringLiteral("description"));
    scroll->setWidget(body);
    // Both backgrounds are left unfilled, so the dialog's own background shows behind the text.
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    v->addWidget(scroll, 1);
    return openAppDialog(content, context);
}

} // namespace korvel
