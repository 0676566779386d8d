/*
 * Builds the what's-new sheet. LatestChangeBottomSheet decides whether to open it, reads the
 * localized change list from the assets, reports the running version through onShown and opens a
 * LatestChangeView in an app dialog. The view lists each change's title, lines and images in a
 * scroll area, with a Close button that closes whichever ModalRoute holds the view. Images come
 * either over http(s), through the story media loader into the temp cache, or from local or asset
 * paths. ChangeImage keeps its height at the picture's aspect ratio for its current width.
 */
#include "update_checker/latest_change_bottom_sheet.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QUrl>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "in_app_story/story_media_loader.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {

// A full-width rounded picture of an entry; a 200-high box with an error icon when it cannot load.
class ChangeImage : public QWidget {
public:
    // Starts 200 high, the height of the broken-image box, until a picture arrives.
    ChangeImage(const QString &address, QWidget *parent) : QWidget(parent)
    {
        setMinimumHeight(200);
        const QUrl url(address);
        // Only http and https go to the network loader. Any other address is treated as a file: an
        // absolute path is used as is, and a relative one such as images/a.png is resolved through
        // KitAssets::path.
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) {
            QPointer<ChangeImage> self(this);
            QCoro::connect(StoryMediaLoader::fetch(KorvelGlobal::tempCacheManager(), url, StoryMediaLoader::maxImageBytes,
                                                   30000),
                           this, [self](const Result<QString> &file) {
                               // A failed fetch leaves the picture null, so the error box stays.
                               // The guard covers a widget destroyed before the fetch ends.
                               if (self && file.isOk())
                                   self->setPicture(QPixmap(file.value()));
                           });
        } else {
            const QString local = QFileInfo(address).isAbsolute() ? address : KitAssets::path(address);
            // A file that does not load gives a null pixmap, which paints as the error box.
            setPicture(QPixmap(local));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // The 12 px rounded clip applies to both the picture and the placeholder.
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        p.setClipPath(clip);
        if (_picture.isNull()) {
            p.fillRect(rect(), baseTheme().surfaceVariantColor);
            const QPixmap icon = KitAssets::renderSvg(KitAssets::iconPath(QStringLiteral("broken_image")), QSize(40, 40),
                                                      baseTheme().textSecondaryColor, devicePixelRatioF());
            // The 40 px icon is centred: half the width or height minus half its size.
            p.drawPixmap(QRect(width() / 2 - 20, height() / 2 - 20, 40, 40), icon);
            return;
        }
        // Stretched to the whole rect; because the height follows the picture's aspect ratio, the
        // picture keeps its proportions.
        p.drawPixmap(rect(), _picture);
    }
    // A change of width recomputes the height for the aspect ratio.
    void resizeEvent(QResizeEvent *) override { updateHeight(); }

private:
    void setPicture(const QPixmap &pm)
    {
        _picture = pm;
        updateHeight();
        update();
    }
    void updateHeight()
    {
        // Width times picture height over picture width, in integer arithmetic: 400 wide with an
        // 800×600 picture gives 300. A null or zero-width picture gives 200.
        const int h = _picture.isNull() || _picture.width() == 0 ? 200
                                                                   : width() * _picture.height() / _picture.width();
        // setFixedHeight sets both minimum and maximum, so the minimum holds the current height.
        // An unchanged height is not set again.
        if (h != minimumHeight())
            setFixedHeight(h);
    }
    QPixmap _picture;
};

} // namespace

LatestChangeBottomSheet::LatestChangeBottomSheet(std::function<void(const QString &)> onShown, QString version,
                                                 bool forceShow)
    : _onShown(std::move(onShown)), _version(std::move(version)), _forceShow(forceShow)
{
}

QString LatestChangeBottomSheet::runningVersion() { return KorvelGlobal::instance()->appVersion(); }

ModalRoute *LatestChangeBottomSheet::show(QWidget *context) const
{
    const QString running = runningVersion();
    // forceShow opens the sheet even for the same version. When it does not open, onShown is not
    // called and null is returned.
    if (!LatestChangeModel::shouldShow(running, _version, _forceShow))
        return nullptr;
    const auto changes = LatestChangeModel::readAsset(KorvelGlobal::instance()->appLocale());
    if (changes.isFailure()) {
        // Logged as a warning under App with the failure's message.
        ZvLogger::warning(QStringLiteral("latest changes not shown"), QStringLiteral("App"), changes.failure().message());
        return nullptr;
    }
    // Reported before the dialog opens, so the version is recorded even if the sheet is closed at
    // once.
    if (_onShown)
        _onShown(running);
    return openAppDialog(new LatestChangeView(changes.value()), context);
}

LatestChangeView::LatestChangeView(const QList<LatestChangeModel> &changes, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("latestChangeSheet"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(12);

    AppTextOptions ho;
    ho.style = appTheme().textStyle(AppTextEnum::titleLarge);
    ho.textAlign = Qt::AlignHCenter;
    auto *title = new AppText(s.latestChanges(), ho, this);
    title->setObjectName(QStringLiteral("latestChangesTitle"));
    outer->addWidget(title);

    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(260);
    // The sheet's own colour shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    // Plain wrapping labels: the entries are laid out again whenever the sheet changes width.
    const auto label = [content](const QString &text, const TextStyle &style, const char *name) {
        auto *l = new QLabel(text, content);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        l->setFont(style.font(l->font()));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, style.color.isValid() ? style.color : baseTheme().textPrimaryColor);
        l->setPalette(p);
        return l;
    };
    for (const LatestChangeModel &change : changes) {
        // Each entry is its title at weight 600, one label per line and then its images, followed
        // by 8 px more than the usual spacing.
        col->addWidget(label(change.title, appTheme().textStyle(AppTextEnum::titleSmall).withWeight(600), "changeTitle"));
        for (const QString &line : change.values)
            col->addWidget(label(line, appTheme().textStyle(AppTextEnum::bodyMedium), "changeLine"));
        for (const QString &image : change.images)
            col->addWidget(new ChangeImage(image, content));
        col->addSpacing(8);
    }
    // The stretch keeps the entries at the top when they are shorter than the scroll area.
    col->addStretch(1);
    scroll->setWidget(content);
    // setWidget fills the content's background; the sheet's own colour shows through instead.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    _close = AppButton::filled([this] {
        // Closes the ModalRoute holding this view; with none found the button does nothing.
        if (ModalRoute *route = ModalRoute::of(this))
            route->close();
    }, s.close(), {}, this);
    _close->setObjectName(QStringLiteral("latestChangesClose"));
    outer->addWidget(_close);
}

} // namespace korvel
