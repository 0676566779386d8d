#include "intro/intro_screen.h"

#include <QTimer>

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "global/korvel_global.h"
#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "_zv_shared/widgets/svg_picture_qtz.h"
#include "generated/l10n.h"
#include "intro/intro_controller.h"

namespace korvel {

namespace {

// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor brandGreenColour() { return baseTheme().primaryColor; }

QWidget *introItem(const IntroItemModel &item, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(50, 0, 50, 0);
    column->setSpacing(16);
    column->addStretch(1);
    // 200 high and as wide as the slide; a picture that cannot be read shows the error picture.
    auto *picture = new SvgPictureQtz(QStringLiteral("assets/images/") + item.image, 0, 200, w);
    picture->setObjectName(QStringLiteral("slidePicture"));
    column->addWidget(picture);
    AppTextOptions t;
    t.type = AppTextEnum::headlineSmall;
    t.textAlign = Qt::AlignHCenter;
    auto *title = new AppText(item.title, t, w);
    title->setObjectName(QStringLiteral("slideTitle"));
    column->addWidget(title);
    AppTextOptions d;
    d.type = AppTextEnum::titleSmall;
    d.textAlign = Qt::AlignHCenter;
    column->addWidget(new AppText(item.description, d, w));
    column->addStretch(1);
    return w;
}

// One dot per slide; the current one three times as wide and green.
class PageIndicator : public QWidget {
public:
    PageIndicator(IntroController *c, QWidget *parent) : QWidget(parent), _c(c)
    {
        setFixedSize(IntroController::slideCount * 8 + (IntroController::slideCount - 1) * 8 + 16, 8);
    }

    // Where dot i starts; the dots follow the reading direction, so progress runs the way the
    // next button points.
    int dotX(int i) const
    {
        int x = 0;
        for (int k = 0; k < i; ++k)
            x += (k == _c->currentIndex.value() ? 24 : 8) + 8;
        const int w = i == _c->currentIndex.value() ? 24 : 8;
        return layoutDirection() == Qt::RightToLeft ? width() - x - w : x;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const BaseTheme c = baseTheme();
        for (int i = 0; i < IntroController::slideCount; ++i) {
            const bool current = i == _c->currentIndex.value();
            const int w = current ? 24 : 8;
            p.setBrush(current ? brandGreenColour() : (c.isLight ? c.greySwatch[300] : c.greySwatch[600]));
            p.drawRoundedRect(QRectF(dotX(i), 0, w, 8), 4, 4);
        }
    }

private:
    IntroController *_c;
};

// The round previous/next button over the slide area; transparent and inert when it cannot act.
class SlideButton : public QAbstractButton {
public:
    SlideButton(const QString &icon, QWidget *parent) : QAbstractButton(parent), _icon(icon)
    {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!isEnabled())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const BaseTheme c = baseTheme();
        p.setBrush(c.isLight ? c.greySwatch[100] : c.surfaceVariantColor);
        p.drawEllipse(rect());
        const QPixmap pm = KitAssets::renderSvg(KitAssets::iconPath(_icon), QSize(22, 22), c.textPrimaryColor,
                                                devicePixelRatioF());
        p.drawPixmap(QRect(11, 11, 22, 22), pm);
    }

private:
    QString _icon;
};

} // namespace

void IntroScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the first frame, so a permission prompt never comes before the page itself.
    QTimer::singleShot(0, _controller, [c = _controller] { c->onReady(); });
}

IntroScreen::IntroScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("introScreen"));
    // The page owns its controller: it ends with the page.
    _controller = new IntroController();
    _controller->setParent(this);

    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 16, 0, 24);
    column->setSpacing(16);

    // The slide area, changed only by the buttons. It reads in the language's direction: in Persian
    // the next button sits on the left and points left, and the page dots grow the same way.
    const Qt::LayoutDirection textDirection =
        KorvelGlobal::instance()->isAppLocaleFarsi() ? Qt::RightToLeft : Qt::LeftToRight;
    const bool rtl = textDirection == Qt::RightToLeft;
    auto *area = new QWidget(body);
    area->setLayoutDirection(textDirection);
    auto *areaRow = new QHBoxLayout(area);
    areaRow->setContentsMargins(8, 0, 8, 0);
    _prev = new SlideButton(rtl ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left"), area);
    _prev->setObjectName(QStringLiteral("introPrev"));
    _next = new SlideButton(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), area);
    _next->setObjectName(QStringLiteral("introNext"));
    _slides = new QStackedWidget(area);
    for (const IntroItemModel &item : IntroController::getItems()) {
        QWidget *slide = introItem(item, _slides);
        // Slide texts read in the language's own direction.
        slide->setLayoutDirection(textDirection);
        _slides->addWidget(slide);
    }
    areaRow->addWidget(_prev, 0, Qt::AlignVCenter);
    areaRow->addWidget(_slides, 1);
    areaRow->addWidget(_next, 0, Qt::AlignVCenter);
    column->addWidget(area, 1);

    _indicator = new PageIndicator(_controller, body);
    _indicator->setLayoutDirection(textDirection);
    _indicator->setObjectName(QStringLiteral("introIndicator"));
    column->addWidget(_indicator, 0, Qt::AlignHCenter);

    _buttonHolder = new QWidget(body);
    auto *holder = new QHBoxLayout(_buttonHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_buttonHolder, 0, Qt::AlignHCenter);

    connect(_prev, &QAbstractButton::clicked, _controller, [this] { _controller->goPrev(); });
    connect(_next, &QAbstractButton::clicked, _controller, [this] { _controller->goNext(); });
    connect(&_controller->currentIndex, &RxNotifier::changed, this, [this] { refresh(); });

    AppScaffoldOptions o;
    o.showSideBar = false;
    o.showSearch = false;
    o.showFooter = false;
    o.checkLastBackup = false;
    // The slide buttons sit at the edges of the window, not of a capped column.
    o.limitBodyWidth = false;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new AppScaffold(body, o, this);
    layout->addWidget(scaffold);
    refresh();
}

int IntroScreen::shownSlide() const
{
    return _slides->currentIndex();
}

void IntroScreen::refresh()
{
    const int index = _controller->currentIndex.value();
    _slides->setCurrentIndex(index);
    _prev->setEnabled(_controller->canGoPrev());
    _next->setEnabled(_controller->canGoNext());
    _prev->update();
    _next->update();
    _indicator->update();

    // The go-to-app button: filled on the last slide, flat before it; the arrow points onward.
    delete _goToApp;
    const bool fa = KorvelGlobal::instance()->isAppLocaleFarsi();
    const bool last = _controller->isLast();
    AppButtonOptions bo;
    bo.type = last ? ButtonType::filled : ButtonType::flat;
    bo.textStyle = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(700).withColor(last ? QColor(Qt::white) : brandGreenColour());
    bo.endIcon = new SvgIcon(fa ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"), 20,
                             last ? QColor(Qt::white) : brandGreenColour());
    bo.contentPadding = QMargins(24, 0, 24, 0);
    _goToApp = new AppButton([this] { onGoNext(); }, S::current().goToApp(), bo, _buttonHolder);
    _goToApp->setObjectName(QStringLiteral("goToApp"));
    _goToApp->setMinimumWidth(220);
    _buttonHolder->layout()->addWidget(_goToApp);
}

void IntroScreen::onGoNext()
{
    KorvelGlobal::instance()->setHasSeenIntro(true);
    auto *nav = AppNavigator::root();
    if (!nav)
        return;
    if (nav->canPop())
        nav->pop();
    else
        nav->replaceNamed(RouteNames::home);
}

} // namespace korvel
