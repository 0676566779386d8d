/*
 * Shows the splash page inside a bare scaffold: the logo, two localized headings, the wordmark for
 * the current theme and an icon. After a configurable delay it replaces itself in the root
 * navigator with the route chosen by nextRoute. The delay lives in a function-local static and is
 * read when each splash schedules its timer. prepareArtwork passes KitAssets the same asset paths,
 * sizes and colour that the Picture widgets render with.
 */
#include "splash/splash_screen.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "global/korvel_global.h"
#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"

#include <QPainter>

namespace korvel {

namespace {

// Starts at waitMs on first use; setWaitMs writes through this reference.
int &splashWait()
{
    static int ms = SplashScreen::waitMs;
    return ms;
}

// The product's picture and the wordmark of the look, at their sizes on the splash.
const QString kSplashLogo = QStringLiteral("assets/images/splash-logo.svg");
constexpr QSize kSplashLogoSize(120, 120);
constexpr QSize kWordmarkSize(100, 20);

QString wordmark(bool light)
{
    return light ? QStringLiteral("assets/images/logo-light.svg") : QStringLiteral("assets/images/logo-dark.svg");
}

// An asset picture drawn at a fixed size with its own colours.
class Picture : public QWidget {
public:
    Picture(const QString &asset, QSize size, QWidget *parent) : QWidget(parent), _asset(asset)
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Uses the same path, size and invalid QColor as prepareArtwork, so the asset keeps its
        // own colours and matches the prepared copy.
        p.drawPixmap(rect(), KitAssets::renderSvg(KitAssets::path(_asset), size(), QColor(), devicePixelRatioF()));
    }

private:
    QString _asset;
};

} // namespace

void SplashScreen::prepareArtwork(qreal dpr)
{
    const bool light = AppThemeModeManager::instance().isUsingLightTheme();
    // The light or dark wordmark is picked from the theme in use now, as the constructor does.
    KitAssets::prepareSvg(KitAssets::path(kSplashLogo), kSplashLogoSize, QColor(), dpr);
    // The wordmark's text is shaped and drawn there too.
    KitAssets::prepareSvg(KitAssets::path(wordmark(light)), kWordmarkSize, QColor(), dpr);
}

void SplashScreen::setWaitMs(int ms)
{
    // Only splashes constructed after this call see the new value, because the constructor reads
    // it when it starts its timer.
    splashWait() = ms;
}

QString SplashScreen::nextRoute(const QString &pinCode, const QString &fourDigitPassword, bool hasSeenIntro,
                                const RouteTable &routes)
{
    // Pin code first, then the four-digit password, then intro or home. Example: an empty pin code
    // and a non-empty password choose fourDigitPin when that route exists; without the route, the
    // result is home if the intro was seen and intro otherwise.
    if (!pinCode.isEmpty() && routes.contains(RouteNames::pinCode))
        return RouteNames::pinCode;
    if (!fourDigitPassword.isEmpty() && routes.contains(RouteNames::fourDigitPin))
        return RouteNames::fourDigitPin;
    return hasSeenIntro ? RouteNames::home : RouteNames::intro;
}

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splashScreen"));
    const S &s = S::current();
    const bool light = AppThemeModeManager::instance().isUsingLightTheme();

    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(2);
    column->addWidget(new Picture(kSplashLogo, kSplashLogoSize, body), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    AppTextOptions title;
    title.type = AppTextEnum::headlineSmall;
    title.textAlign = Qt::AlignHCenter;
    auto *titleText = new AppText(s.chequeHeader(), title, body);
    titleText->setObjectName(QStringLiteral("splashTitle"));
    column->addWidget(titleText);
    AppTextOptions sub;
    sub.style = appTheme().textStyle(AppTextEnum::bodyMedium).withWeight(400);
    sub.textAlign = Qt::AlignHCenter;
    column->addWidget(new AppText(s.advancedChequeHeader(), sub, body));
    column->addStretch(3);
    column->addWidget(new Picture(wordmark(light), kWordmarkSize, body), 0, Qt::AlignHCenter);
    column->addWidget(new SvgIcon(QStringLiteral("Windows"), 20, light ? QColor(Qt::black) : QColor(Qt::white), false, body),
                      0, Qt::AlignHCenter);

    AppScaffoldOptions o;
    o.desktopFrame = false;
    o.showFooter = false;
    o.checkLastBackup = false;
    o.handleEscape = false;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppScaffold(body, o, this));

    // The timer uses this widget as its context, and the lambda also checks the guard before
    // calling findNextRoute.
    QPointer<SplashScreen> self(this);
    QTimer::singleShot(splashWait(), this, [self] {
        if (self)
            self->findNextRoute();
    });
}

void SplashScreen::findNextRoute()
{
    auto *g = KorvelGlobal::instance();
    auto *nav = AppNavigator::root();
    // Only the splash in front replaces itself.
    if (!nav || nav->currentPage() != this)
        return;
    // nextRoute checks the lock routes against its default table, RouteTable::router().
    nav->replaceNamed(nextRoute(g->pinCode(), g->fourDigitPassword(), g->hasSeenIntro()));
}

} // namespace korvel
