/*
 * Lays out the import and export page as an app bar over a scrolling column of tiles: two exports,
 * the invoice and cheque imports, and a migration tile. Each tile is a custom-painted button that
 * draws its rounded box, icon, label and arrow, mirrored for right-to-left layouts, and runs the
 * action it was given on a click. The export tiles hand the work to the Excel export handler with
 * this screen as context; the import tiles open the matching import sheet as a bottom sheet or
 * dialog; the migration tile pushes the migration entry route.
 */
#include "import_export/import_export_screen.h"
#include "migration/view/migration_widgets.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QStyle>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_scroll_bar.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "import_export/import_excel_bottom_sheet.h"
#include "import_export/korvel_excel_export_handler.h"

namespace korvel {

namespace {

// Padding, icon and arrow sizes are shared by sizeHint and paintEvent, so the hint and the painted
// layout agree.
constexpr int kTilePadding = 16;
constexpr int kIconSize = 24;
constexpr int kArrowSize = 18;

} // namespace

ImportExportTile::ImportExportTile(const QString &icon, const QString &label, std::function<void()> action,
                                   QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _label(label)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    // The action is checked on each click, so a tile built with an empty one does nothing when
    // pressed.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QSize ImportExportTile::sizeHint() const
{
    // Worked height: with a line spacing of 20, two lines give 40, more than the 24 icon, plus 16
    // padding above and below makes 72; the 320 width is stretched by the expanding policy.
    const QFont f = appTheme().textStyle(AppTextEnum::titleSmall).font(font());
    const QFontMetrics fm(f);
    // Room for two lines of the label.
    return {320, std::max(kIconSize, fm.lineSpacing() * 2) + 2 * kTilePadding};
}

void ImportExportTile::enterEvent(QEnterEvent *event)
{
    // Hover is tracked by hand because paintEvent picks the fill from it; update schedules the
    // repaint.
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImportExportTile::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ImportExportTile::paintEvent(QPaintEvent *)
{
    const AppTheme &t = appTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel pen on whole pixels, so the border is sharp and not
    // cut off at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? t.colors().primaryColor : t.outlinedSideColor(), 1));
    p.setBrush(_hovered || isDown() ? t.hoverColor() : t.colors().surfaceColor);
    p.drawRoundedRect(box, 12, 12);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int cy = height() / 2;
    // visualRect mirrors the left-side rectangle in right-to-left layouts, so the icon sits at the
    // reading start and the arrow at the end.
    const QRect iconRect = QStyle::visualRect(layoutDirection(), rect(),
                                              QRect(kTilePadding, cy - kIconSize / 2, kIconSize, kIconSize));
    p.drawPixmap(iconRect, KitAssets::renderSvg(KitAssets::iconPath(_icon),
                                                {kIconSize, kIconSize}, t.colors().primaryColor, devicePixelRatioF()));
    // The forward arrow points in the reading direction.
    const QRect arrowRect = QStyle::visualRect(
        layoutDirection(), rect(), QRect(width() - kTilePadding - kArrowSize, cy - kArrowSize / 2, kArrowSize, kArrowSize));
    p.drawPixmap(arrowRect, KitAssets::renderSvg(KitAssets::iconPath(rtl ? QStringLiteral("arrow_back")
                                                                         : QStringLiteral("arrow_forward")),
                                                 {kArrowSize, kArrowSize}, t.colors().textSecondaryColor,
                                                 devicePixelRatioF()));

    const TextStyle style = t.textStyle(AppTextEnum::titleSmall);
    p.setFont(style.font(font()));
    p.setPen(t.colors().textPrimaryColor);
    // The text box leaves room for padding, the icon or arrow and a 12-pixel gap on each side: at
    // width 320 it starts at 52 and is 320 - 52 - 46 = 222 wide.
    const int textStart = kTilePadding + kIconSize + 12;
    const int textEnd = kTilePadding + kArrowSize + 12;
    const QRect textRect = QStyle::visualRect(layoutDirection(), rect(),
                                              QRect(textStart, 4, width() - textStart - textEnd, height() - 8));
    // At most two lines; a longer label ends with an ellipsis on the second.
    const QFontMetrics fm(p.font());
    QString shown = _label;
    // When wrapping needs more than two lines, the label is elided to two lines' width less four
    // average characters of slack, and drawText then wraps the shorter text.
    if (fm.boundingRect(textRect, Qt::TextWordWrap, _label).height() > fm.lineSpacing() * 2)
        shown = fm.elidedText(_label, Qt::ElideRight, textRect.width() * 2 - fm.averageCharWidth() * 4);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextWordWrap, shown);
}

ImportExportScreen::ImportExportScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("importExportScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.importExportData();
    outer->addWidget(new CustomAppBar(bar, this));

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    struct TileSpec {
        const char *name;
        QString icon;
        QString label;
        std::function<void()> action;
    };
    // This order sets both the on-screen order and what tile() returns: 0 and 1 export cheques and
    // invoices, 2 and 3 import invoices and cheques.
    const TileSpec specs[4] = {
        {"exportCheques", QStringLiteral("SquareTopDown"), s.chequesXlsExport(), [this] { exportCheques(); }},
        {"exportFactors", QStringLiteral("SquareTopDown"), s.factorsXlsExport(), [this] { exportFactors(); }},
        {"importFactors", QStringLiteral("SquareTopUp"), s.importFacortsExcel(), [this] { openFactorImport(); }},
        {"importCheques", QStringLiteral("SquareTopUp"), s.importChequesFromExcel(), [this] { openChequeImport(); }},
    };
    for (int i = 0; i < 4; ++i) {
        _tiles[i] = new ImportExportTile(specs[i].icon, specs[i].label, specs[i].action, page);
        _tiles[i]->setObjectName(QString::fromLatin1(specs[i].name));
        column->addWidget(_tiles[i]);
    }
    // The one-time migration of the older app's data starts here too.
    _migrationTile = new ImportExportTile(QStringLiteral("convertshape"), s.oldAppDataMigrationScreenTitle(),
                                          [] { MigrationRoutes::push(MigrationRoutes::entry); }, page);
    _migrationTile->setObjectName(QStringLiteral("oldAppDataMigration"));
    column->addWidget(_migrationTile);
    column->addStretch(1);
    // The page goes in through AppScrollBar with stretch 1, so it fills the height under the app
    // bar.
    outer->addWidget(new AppScrollBar(page, 0, this), 1);
}

void ImportExportScreen::exportCheques()
{
    KorvelExcelExportHandler::exportAllCheques(this);
}

void ImportExportScreen::exportFactors()
{
    KorvelExcelExportHandler::exportAllFactors(this);
}

void ImportExportScreen::openFactorImport()
{
    openBottomSheetOrDialog(this, [](QWidget *parent) { return new ImportFactorExcelBottomSheet(parent); });
}

void ImportExportScreen::openChequeImport()
{
    openBottomSheetOrDialog(this, [](QWidget *parent) { return new ImportChequeExcelBottomSheet(parent); });
}

} // namespace korvel
