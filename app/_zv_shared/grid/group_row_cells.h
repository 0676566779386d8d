#pragma once
// The cells the cheque and invoice group grids (and the settlement pickers) share: the selection
// box with the row's position, the title with its colour label and quick views, the raas box, the
// total and the row's action icons; and the description dialog the quick view opens. Each kind
// fills them from its own record, so both grids look and act alike.
#include <QColor>
#include <QIcon>
#include <QString>
#include <optional>

#include "_zv_shared/grid/app_grid_cell.h"
#include "model/color_tag_type.h"
#include "model/records/media_model.h"

class QWidget;

namespace korvel {

class ModalRoute;

struct GroupRowCells {
    // Names of the cells' tappable parts (kit icon names).
    static inline const QString paperclip = QStringLiteral("Paperclip");
    static inline const QString description = QStringLiteral("Description");
    static inline const QString menu = QStringLiteral("MenuDotsSquare");
    static inline const QString edit = QStringLiteral("Edit");
    static inline const QString print = QStringLiteral("Print");
    static inline const QString remove = QStringLiteral("TrashBin");
    static inline const QString check = QStringLiteral("check");

    static inline const QString pinMark = QStringLiteral("Pin");

    // The selection box, then the position counted from 1 and, on a pinned row, the pin mark.
    static AppGridCell numberCell(int position, bool selected, bool pinned);
    // A kit icon for menus, in the text colour of the current look.
    static QIcon menuIcon(const QString &name);
    // The name; a dot and the label in the tag's colour when the label is not empty; under it the
    // paperclip when the group has an image and the description icon when it has a description.
    static AppGridCell titleCell(const QString &name, const std::optional<QString> &colorLabel, ColorTagType colorId,
                                 bool hasImage, const QString &groupDescription);
    // The raas day (or its distance from today when showDistance) in a box tinted red when the day
    // has passed (dayDifference < 0) and green otherwise, with the History icon.
    static AppGridCell raasCell(const QString &dateText, const QString &distanceText, bool showDistance,
                                qint64 dayDifference, qint64 headDateMs);
    static QColor raasColor(qint64 dayDifference);
    // The total with the Sum icon.
    static AppGridCell sumCell(const QString &text, double sortKey);
    // The menu button, then Edit, Print and Delete (in red).
    static AppGridCell actionsCell(const QString &menuToolTip);

    // Opens what a quick-view icon of the title stands for (the image preview, or the description
    // under its title); false when part is no quick view.
    static bool openQuickView(QWidget *context, const QString &part, const std::optional<MediaModel> &media,
                              const QString &descriptionTitle, const QString &groupDescription);
    // The whole description under its centred title in a dialog; the text scrolls.
    static ModalRoute *openDescriptionDialog(QWidget *context, const QString &title, const QString &text);
};

} // namespace korvel
