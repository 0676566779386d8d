/*
 * Shows the stored media as a grid of tiles under a storage quota card, with sync and delete
 * actions driven by MediaListController. A set of state fields decides what to show: whether
 * images or the stat are loading or failed, the rows, the stat and whether an upload is running.
 * rebuild() clears and refills the whole body from them, so each load, delete or sync step changes
 * those fields and then calls rebuild. Deleting asks for confirmation in a dialog before
 * _deleteMedia runs. Syncing shows an overlay that the progress callback updates. Both end by
 * reloading the list and the stat.
 */
#include "settings/media/media_list_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "_zv_shared/widgets/layout_clearing.h"
#include "_zv_shared/image_picker/media_thumbnail.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/rounded_box.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/loading_controller.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "media_list/media_list_controller.h"
#include "media_store/media_source.h"

namespace korvel {

namespace {

// Returns a copy of c with alpha set to a.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

// A default QColor is invalid, so the theme's colour is replaced only when a colour is passed.
AppText *label(const QString &t, AppTextEnum type, QColor color = {})
{
    AppTextOptions o;
    o.style = appTheme().textStyle(type);
    if (color.isValid())
        o.style = o.style->withColor(color);
    return new AppText(t, o);
}

// The 0–1000 range keeps tenths of a percent. For example, 45.67 gives 456, and anything over 100
// gives 1000. The track uses the level colour at 15% alpha.
QProgressBar *levelBar(double percent)
{
    const QColor c = MediaStatCard::levelColor(percent);
    auto *bar = new QProgressBar;
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setRange(0, 1000);
    bar->setValue(int(std::clamp(percent / 100.0, 0.0, 1.0) * 1000));
    bar->setLayoutDirection(Qt::LeftToRight); // always filled from the left
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; } "
                                      "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                           .arg(withAlpha(c, 0.15).name(QColor::HexArgb), c.name()));
    return bar;
}

// Three square tiles a row, 8 apart, in reading order; the height follows the width.
class TileGrid : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr int columns = 3;
    static constexpr int gap = 8;
    // Tiles are only reparented here and are placed in resizeEvent. updateGeometry is needed
    // because heightForWidth depends on the tile count.
    void add(QWidget *tile)
    {
        tile->setParent(this);
        _tiles << tile;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Rows are the tile count divided by three, rounded up. At width 480 the edge is (480−16)/3 =
    // 154, so four tiles make 2 rows, giving a height of 2·154+8 = 316.
    int heightForWidth(int w) const override
    {
        const int rows = int((_tiles.size() + columns - 1) / columns);
        return rows == 0 ? 0 : rows * edge(w) + (rows - 1) * gap;
    }
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }
    // 376 wide fits three tiles at their 120-pixel minimum plus the two gaps.
    QSize minimumSizeHint() const override { return {3 * 120 + 2 * gap, 0}; }

protected:
    // Tile i goes to column i % 3 and row i / 3; tile 4, for example, lands in column 1, row 1.
    // visualRect mirrors each cell in right-to-left layouts, so there the first tile sits at the
    // right edge.
    void resizeEvent(QResizeEvent *) override
    {
        const int e = edge(width());
        for (int i = 0; i < _tiles.size(); ++i) {
            const QRect cell((i % columns) * (e + gap), (i / columns) * (e + gap), e, e);
            _tiles[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), cell));
        }
    }

private:
    // The edge is clamped at zero for widths narrower than the two gaps.
    static int edge(int w) { return std::max(0, (w - (columns - 1) * gap) / columns); }
    QList<QWidget *> _tiles;
};

} // namespace

// ---- quota card ----

QColor MediaStatCard::levelColor(double percent)
{
    // For example, 95 gives the error colour, 75 a fixed colour and 50 the primary colour.
    if (percent >= 90)
        return baseTheme().errorColor;
    if (percent >= 70)
        return QColor(0xB5, 0x47, 0x08);
    return baseTheme().primaryColor;
}

// A zero maximum gives 0 instead of a division by zero; 30 of 120 gives 25.
double MediaStatCard::countPercent(const MediaStatModel &m)
{
    return m.maxFileCount == 0 ? 0.0 : double(m.currentFileCount) / double(m.maxFileCount) * 100.0;
}

double MediaStatCard::sizePercent(const MediaStatModel &m)
{
    return m.maxTotalSizeMB == 0 ? 0.0 : m.totalSizeMB / m.maxTotalSizeMB * 100.0;
}

// While loading, only the indicator shows. With no stat and no loading, the card stays empty.
MediaStatCard::MediaStatCard(std::optional<MediaStatModel> stat, bool loading, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mediaStatCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (loading) {
        outer->addWidget(new AppIndicator(), 0, Qt::AlignCenter);
        return;
    }
    if (!stat)
        return;
    const S &s = S::current();
    auto *box = new RoundedBox(baseTheme().surfaceColor, baseTheme().borderColor, 12);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(8);
    // Adds a label and value row with its level bar below, and records the title and value in
    // _texts.
    auto line = [&](const QString &title, const QString &value, double percent) {
        auto *row = new QHBoxLayout;
        row->addWidget(label(title, AppTextEnum::bodyMedium), 1);
        // Written left to right in every language.
        auto *val = label(QChar(0x2066) + value + QChar(0x2069), AppTextEnum::titleSmall, levelColor(percent));
        row->addWidget(val);
        v->addLayout(row);
        v->addWidget(levelBar(percent));
        _texts << title << value;
    };
    // Shows counts as, for example, "30 / 120".
    line(s.fileCount(), QStringLiteral("%1 / %2").arg(stat->currentFileCount).arg(stat->maxFileCount), countPercent(*stat));
    // Sizes show one decimal, for example "12.3 / 50.0 MB".
    line(s.usedStorage(),
         QStringLiteral("%1 / %2 MB").arg(QString::number(stat->totalSizeMB, 'f', 1), QString::number(stat->maxTotalSizeMB, 'f', 1)),
         sizePercent(*stat));
    outer->addWidget(box);
}

// ---- screen ----

MediaListScreen::MediaListScreen(std::shared_ptr<MediaSyncRepository> repository, std::shared_ptr<AppDatabase> db, QWidget *parent)
    : QWidget(parent), _c(new MediaListController(std::move(repository), std::move(db), this))
{
    setObjectName(QStringLiteral("mediaListScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.mediaList();
    SvgIconButton::Options so;
    so.size = 20;
    // The empty callback only gives QCoro a place to finish the sync task.
    _syncButton = new SvgIconButton(QStringLiteral("sync"), [this] { QCoro::connect(_syncMedias(), this, [] {}); }, so);
    _syncButton->setObjectName(QStringLiteral("mediaSyncButton"));
    bar.actions = {_syncButton};
    outer->addWidget(new CustomAppBar(bar, this));
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    _body = new QVBoxLayout(content);
    _body->setContentsMargins(24, 16, 24, 24);
    _body->setSpacing(16);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // When the controller is unavailable, both loading flags are cleared and its message becomes
    // the image error, so rebuild shows only that message and no load starts.
    if (!_c->isAvailable()) {
        _imagesLoading = false;
        _statLoading = false;
        _imagesError = _c->unavailable()->message();
    }
    rebuild();
    if (_c->isAvailable()) {
        _loadMedias();
        QCoro::connect(_loadStat(), this, [] {});
    }
}

QWidget *MediaListScreen::buildPage() { return new AppScaffold(new MediaListScreen()); }

// rebuild replaces the card every time, so it is looked up again instead of stored.
MediaStatCard *MediaListScreen::statCard() const { return findChild<MediaStatCard *>(); }

// readImages is synchronous here. On failure the old _rows stay and the error message replaces the
// grid.
void MediaListScreen::_loadMedias()
{
    _imagesLoading = true;
    _imagesError.reset();
    rebuild();
    auto read = _c->readImages();
    if (read.isOk()) {
        _rows = std::move(read).value();
    } else {
        _imagesError = read.failure().message();
    }
    _imagesLoading = false;
    rebuild();
}

// A failed fetch shows a toast and sets _statError, so rebuild offers a retry button in place of
// the card. The self check covers the screen being destroyed while the fetch was pending.
QCoro::Task<void> MediaListScreen::_loadStat()
{
    QPointer<MediaListScreen> self(this);
    _statError = false;
    rebuild();
    const auto stat = co_await _c->fetchStat();
    if (!self)
        co_return;
    if (stat.isOk()) {
        _stat = stat.value();
    } else {
        KorvelToast::showErrorToast(this, stat.failure().message());
        _statError = true;
    }
    _statLoading = false;
    rebuild();
}

// Order of checks: loading shows only the indicator, and an image error shows only its message.
// Otherwise the stat area (retry button or card) comes first, then either the empty text or the
// grid. The sync button is off during an upload or when the controller is unavailable.
void MediaListScreen::rebuild()
{
    clearLayout(_body);
    _syncButton->setEnabled(!_uploading && _c->isAvailable());
    if (_imagesLoading) {
        _body->addWidget(new AppIndicator(), 1, Qt::AlignCenter);
        return;
    }
    if (_imagesError) {
        _body->addWidget(label(*_imagesError, AppTextEnum::bodyMedium), 1, Qt::AlignCenter);
        return;
    }
    if (_statError) {
        auto *retry = AppButton::filled([this] { QCoro::connect(_loadStat(), this, [] {}); }, S::current().retry());
        retry->setObjectName(QStringLiteral("statRetryButton"));
        _body->addWidget(retry);
    } else {
        _body->addWidget(new MediaStatCard(_stat, _statLoading));
    }
    if (_rows.empty()) {
        auto *none = label(S::current().noFilesFound(), AppTextEnum::bodyMedium, baseTheme().textSecondaryColor);
        none->setObjectName(QStringLiteral("noFilesText"));
        _body->addWidget(none, 1, Qt::AlignCenter);
        return;
    }
    auto *grid = new TileGrid;
    grid->setObjectName(QStringLiteral("mediaGrid"));
    for (const MediaModel &row : _rows)
        grid->add(tile(row));
    _body->addWidget(grid);
    _body->addStretch(1);
}

// Each tile is a square with a corner badge showing upload state and a round delete button. The
// button keeps its own copy of the row, so a later rebuild does not affect it.
QWidget *MediaListScreen::tile(const MediaModel &row)
{
    // The badge reaches this far beyond the square's top-right corner.
    constexpr int overhang = 8;
    struct Tile : QWidget {
        using QWidget::QWidget;
        QWidget *square = nullptr;
        QWidget *remove = nullptr;
        MediaModel row;
    protected:
        // The square is pushed down by overhang and sized width − overhang. At width 154 the
        // square is (0, 8, 146, 146), and the 26-wide button moves to x = 146+8−26 = 128, y = 0.
        void resizeEvent(QResizeEvent *) override
        {
            // The delete badge over the top-right corner in every language.
            const int edge = width() - overhang;
            square->setGeometry(0, overhang, edge, edge);
            remove->move(edge + overhang - remove->width(), 0);
        }
        // Only a left click inside the square opens the preview; clicks on the delete button go to
        // the button.
        void mouseReleaseEvent(QMouseEvent *e) override
        {
            if (e->button() == Qt::LeftButton && square->geometry().contains(e->position().toPoint()))
                MediaThumbnail::openPreview(this, row);
        }
    };
    auto *t = new Tile;
    t->row = row;
    t->setObjectName(QStringLiteral("mediaTile"));
    t->setProperty("uuid", row.uuid);
    t->setMinimumSize(120, 120);
    t->setCursor(Qt::PointingHandCursor);
    auto *square = new RoundedBox(baseTheme().surfaceVariantColor, baseTheme().borderColor, 12, t);
    square->setObjectName(QStringLiteral("mediaTileSquare"));
    t->square = square;
    auto *v = new QVBoxLayout(square);
    v->setContentsMargins(2, 2, 2, 2);
    // Whether the file is missing or cannot be drawn, the tile says the file is not there.
    auto missing = [](QWidget *parent) -> QWidget * {
        auto *text = new QLabel(S::current().attachmentFileMissing(), parent);
        text->setObjectName(QStringLiteral("fileMissingText"));
        text->setAlignment(Qt::AlignCenter);
        return text;
    };
    auto *image = new MediaSourceImage(MediaModelSourceX::toMediaSource(row), &KorvelGlobal::mediaCacheManager(), false,
                                       missing, missing);
    image->setRadius(10);
    v->addWidget(image);
    const bool uploaded = MediaModelSourceX::isUploadedToCdn(row);
    // The badge is a child of the square at (6, 6). It passes mouse events through, so clicks on
    // it reach the tile.
    auto *badge = new RoundedBox(QColor(255, 255, 255, 200), {}, 8, square);
    badge->setObjectName(uploaded ? QStringLiteral("uploadedBadge") : QStringLiteral("notUploadedBadge"));
    auto *bh = new QHBoxLayout(badge);
    bh->setContentsMargins(4, 4, 4, 4);
    bh->addWidget(new SvgIcon(uploaded ? QStringLiteral("cloud_done") : QStringLiteral("cloud_off"), 16,
                              uploaded ? baseTheme().successColor : QColor(0xF9, 0x21, 0x2E)));
    badge->setFixedSize(28, 28);
    badge->move(6, 6);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    SvgIconButton::Options d;
    d.size = 14;
    d.color = QColor(0xF9, 0x21, 0x2E);
    d.padding = QMargins(5, 5, 5, 5);
    const MediaModel copy = row;
    // A small white circle under the red close icon.
    struct CircleButton : SvgIconButton {
        using SvgIconButton::SvgIconButton;

    protected:
        // The painter lives in its own scope, so it ends before the base class paints the icon on
        // the same widget.
        void paintEvent(QPaintEvent *e) override
        {
            {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(QColor(0, 0, 0, 40), 1));
                p.setBrush(Qt::white);
                p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
            }
            SvgIconButton::paintEvent(e);
        }
    };
    auto *remove = new CircleButton(QStringLiteral("close"), [this, copy] { confirmDelete(copy); }, d, t);
    remove->setObjectName(QStringLiteral("deleteMediaButton"));
    remove->setFixedSize(26, 26);
    t->remove = remove;
    // Kept above the square, which was created earlier.
    remove->raise();
    return t;
}

// The delete button closes the dialog with true and cancel closes it with false. Only true starts
// _deleteMedia, and only while the screen still exists.
void MediaListScreen::confirmDelete(const MediaModel &row)
{
    const S &s = S::current();
    QPointer<MediaListScreen> self(this);
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(24, 20, 24, 20);
    v->addWidget(label(s.deleteMedia(), AppTextEnum::titleMedium));
    v->addWidget(label(s.deleteMediaConfirm(), AppTextEnum::bodyMedium));
    SubmitCancelButtons::Options bo;
    bo.submitColor = QColor(0xF9, 0x21, 0x2E);
    bo.onCancel = [content] {
        if (auto *route = ModalRoute::of(content))
            route->close(false);
    };
    auto *buttons = new SubmitCancelButtons(s.delete_(), [content] {
        if (auto *route = ModalRoute::of(content))
            route->close(true);
    }, bo);
    v->addWidget(buttons);
    QCoro::connect(showAppDialog(content, this, false), this, [self, row](const QVariant &answer) {
        if (self && answer.toBool())
            QCoro::connect(self->_deleteMedia(row), self.data(), [] {});
    });
}

// The global loading indicator is hidden before the self check, so it goes away even if the screen
// was destroyed. A failed result shows its message and stops. Server failures inside a report only
// add a toast, and the list and stat still reload.
QCoro::Task<void> MediaListScreen::_deleteMedia(MediaModel row)
{
    QPointer<MediaListScreen> self(this);
    LoadingController::instance().show();
    const Result<MediaSyncReport> report = co_await _c->deleteImage(std::move(row));
    LoadingController::instance().hide();
    if (!self)
        co_return;
    if (report.isFailure()) {
        KorvelToast::showErrorToast(this, report.failure().message());
        co_return;
    }
    if (report.value().hasFailures())
        KorvelToast::showErrorToast(this, S::current().deleteMediaFromServerFailed());
    _loadMedias();
    co_await _loadStat();
}

// With total 0, returns the no-files text. Otherwise, uploaded 5 and skipped 2 give the
// synced-count text, then " • " and the not-found count. The skipped part is left out when skipped
// is 0.
QString MediaListScreen::_reportMessage(const MediaSyncReport &report, int total)
{
    const S &s = S::current();
    if (total == 0)
        return s.noFilesToSync();
    QString text = s.filesSyncedCount(qint64(report.uploaded));
    if (report.skipped > 0)
        text += QStringLiteral(" • ") + s.filesNotFoundCount(qint64(report.skipped));
    return text;
}

// Turns the percentage back into a count: progress 40 with total 5 gives lround(2.0) = 2, so "2 of
// 5". Without progress or a total, the plain title is used.
QString MediaListScreen::_syncTitle(std::optional<double> progress) const
{
    const S &s = S::current();
    if (progress && _uploadTotal != 0)
        return s.syncingMediaProgress(qint64(std::lround(*progress / 100.0 * _uploadTotal)), qint64(_uploadTotal));
    return s.syncingMedia();
}

// The overlay is built once, then resized to cover the whole screen and raised on each call. With
// progress, the rounded percentage is added after the title.
void MediaListScreen::setOverlay(std::optional<double> progress)
{
    _overlayTitle = _syncTitle(progress);
    if (!_overlay) {
        _overlay = new RoundedBox(withAlpha(baseTheme().backdropColor.isValid() ? baseTheme().backdropColor : QColor(0, 0, 0), 0.35),
                                {}, 0, this);
        _overlay->setObjectName(QStringLiteral("mediaSyncOverlay"));
        auto *v = new QVBoxLayout(_overlay);
        auto *card = new RoundedBox(baseTheme().surfaceColor, {}, 16);
        auto *cv = new QVBoxLayout(card);
        cv->setContentsMargins(32, 24, 32, 24);
        cv->addWidget(new AppIndicator(), 0, Qt::AlignCenter);
        _overlayText = label(QString(), AppTextEnum::titleSmall);
        cv->addWidget(_overlayText, 0, Qt::AlignCenter);
        v->addWidget(card, 0, Qt::AlignCenter);
    }
    _overlayText->setText(progress ? _overlayTitle + QStringLiteral("  %1%").arg(std::lround(*progress)) : _overlayTitle);
    _overlay->setGeometry(rect());
    _overlay->raise();
    _overlay->show();
}

// Returns at once while an upload runs or the controller is unavailable. lastTotal is shared with
// the progress callback so the report message can use the last total it reported.
QCoro::Task<void> MediaListScreen::_syncMedias()
{
    if (_uploading || !_c->isAvailable())
        co_return;
    QPointer<MediaListScreen> self(this);
    _uploading = true;
    _uploadTotal = 0;
    auto lastTotal = std::make_shared<int>(0);
    rebuild();
    setOverlay(std::nullopt);
    // A total of 0 is recorded but does not update the overlay, which avoids dividing by zero.
    MediaSyncRepository::Progress onProgress = [self, lastTotal](int done, int total) {
        *lastTotal = total;
        if (self && total != 0) {
            self->_uploadTotal = total;
            self->setOverlay(double(done) / double(total) * 100.0);
        }
    };
    const Result<MediaSyncReport> report = co_await _c->syncPending(std::move(onProgress));
    if (!self)
        co_return;
    // The overlay is hidden before any result toast.
    if (_overlay)
        _overlay->hide();
    if (report.isFailure()) {
        KorvelToast::showErrorToast(this, report.failure().message());
    } else {
        KorvelToast::showSuccessToast(this, _reportMessage(report.value(), *lastTotal));
        if (report.value().hasFailures())
            KorvelToast::showErrorToast(this, S::current().uploadFilesFailedCount(qint64(report.value().failedUuids.size())));
    }
    // The upload flag is cleared before reloading, so the rebuild in _loadMedias enables the sync
    // button again.
    _uploading = false;
    _loadMedias();
    co_await _loadStat();
}

} // namespace korvel
