/*
 * CalculatorQtz builds the calculator panel: a display label, a scrolling expression line with a
 * backspace key, a grid of round CircleButton keys and an Exit/Accept bar. All of it is wired to a
 * CalculatorController, either the one in Options or one the panel creates and owns. Taps and key
 * presses call the controller, and its changed() signal runs refreshDisplay. The first showEvent
 * clears the engine and loads the start value or the typed keys. Accept evaluates, refuses a
 * negative result and passes the value and expression to onChanged before closeRequested, which
 * showDialog turns into closing the modal route.
 */
#include "_zv_shared/calculator_panel/calculator_qtz.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "utils/korvel_utils.h"
#include "_zv_shared/calculator/calculator_controller.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// The operator keys always use a fixed brown accent.
// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor brownColour() { return baseTheme().amountColor; }

// c is taken by value, so the alpha (0 to 1) is set on a copy and the caller's colour is
// untouched.
QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

// A half of the Exit / Accept bar.
class BarButton : public QWidget {
public:
    // The text style is kept and turned into a font at paint time, so a theme switch reaches the
    // bar on its next repaint.
    BarButton(const QString &text, TextStyle style, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), _text(text), _style(std::move(style)), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &t = appTheme();
        p.setFont(_style.font(t.appFont()));
        // An invalid colour in the style falls back to the theme's primary text colour.
        p.setPen(_style.color.isValid() ? _style.color : t.colors().textPrimaryColor);
        p.drawText(rect(), Qt::AlignCenter, _text);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The tap fires only when the left button is released inside the widget, so pressing and
        // dragging off the button cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    QString _text;
    TextStyle _style;
    std::function<void()> _onTap;
};

// Accepts an optional sign, then digits with an optional point or a point followed by digits, then
// an optional exponent. For example "-12.5", ".5" and "3e4" match, while "1,000" and "12a" do not.
// Surrounding spaces are trimmed and the pattern is compiled once.
bool isPlainNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(text.trimmed()).hasMatch();
}

} // namespace

CalculatorThemeData CalculatorThemeData::greenAccent(int equalSize)
{
    const AppTheme &t = appTheme();
    const QColor green = t.colors().primaryColor;
    CalculatorThemeData d;
    // Light themes get a fixed pale grey key background; dark themes get the surface variant
    // colour.
    d.keyBackground = t.colors().isLight ? QColor(0xF2, 0xF3, 0xF7) : t.colors().surfaceVariantColor;
    d.equalBackground = withAlpha(green, 0.15);
    // equalSize sets the pixel size of the "=" label, which is drawn in the primary colour over
    // that same colour at 15 % alpha.
    d.equalTextStyle = t.textStyle(AppTextEnum::titleLarge).withColor(green).withSize(equalSize);
    d.acceptTextStyle = t.textStyle(AppTextEnum::titleMedium).withColor(green);
    return d;
}

CircleButton::CircleButton(const QString &label, QColor background, TextStyle style, std::function<void()> onTap,
                           QWidget *parent, QSize size)
    : QWidget(parent), _label(label), _background(background), _style(std::move(style)), _onTap(std::move(onTap))
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Object names such as "key_7", "key_÷" or "key_copy" let each key be found by name.
    setObjectName(QStringLiteral("key_") + label);
}

void CircleButton::paintEvent(QPaintEvent *)
{
    const AppTheme &t = appTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half the shorter side as radius gives a circle for square keys and a pill for the wide clear
    // key (136 x 66 gives radius 33).
    const qreal r = std::min(width(), height()) / 2.0;
    path.addRoundedRect(QRectF(rect()), r, r);
    QColor bg = _background;
    if (_hover)
        bg = bg.darker(108);
    p.fillPath(path, bg);
    // An icon, once set, replaces the text label. It is drawn 25 x 25 in the primary text colour,
    // centred, at the screen's pixel ratio.
    if (!_icon.isEmpty()) {
        const QPixmap pm = KitAssets::renderSvg(KitAssets::iconPath(_icon), QSize(25, 25), t.colors().textPrimaryColor,
                                                devicePixelRatioF());
        p.drawPixmap(QRect((width() - 25) / 2, (height() - 25) / 2, 25, 25), pm);
        return;
    }
    p.setFont(_style.font(t.appFont()));
    p.setPen(_style.color.isValid() ? _style.color : t.colors().textPrimaryColor);
    p.drawText(rect(), Qt::AlignCenter, _label);
}

void CircleButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap)
        _onTap();
}

void CircleButton::enterEvent(QEnterEvent *)
{
    // Hover state only changes the painted background, so a repaint is requested on enter and
    // leave.
    _hover = true;
    update();
}

void CircleButton::leaveEvent(QEvent *)
{
    _hover = false;
    update();
}

CalculatorQtz::CalculatorQtz(Options options, QWidget *parent) : QWidget(parent), _options(std::move(options))
{
    setObjectName(QStringLiteral("calculatorPanel"));
    // The panel takes every key while it is open; its parts never take the focus.
    setFocusPolicy(Qt::StrongFocus);
    // Keeps the keypad columns and the right-aligned display in the same order under a
    // right-to-left locale.
    setLayoutDirection(Qt::LeftToRight);
    const AppTheme &t = appTheme();
    const S &s = S::current();

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 0);
    v->setSpacing(8);

    // Display: the number on one line shrinking to fit, the expression under it with backspace.
    _display = new QLabel(this);
    _display->setObjectName(QStringLiteral("display"));
    _display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _display->setFixedHeight(56);
    _display->setTextFormat(Qt::PlainText);
    // The Ignored horizontal policy stops a long number from widening the panel; refreshDisplay
    // shrinks the font instead.
    _display->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPalette dp = _display->palette();
    dp.setColor(QPalette::WindowText, t.colors().textPrimaryColor);
    _display->setPalette(dp);
    v->addWidget(_display);

    auto *exprRow = new QHBoxLayout;
    // _controller stays null until setController runs at the end of the constructor, hence the
    // null check in this and every key callback.
    auto *backspace = kitIconButton(QStringLiteral("Backspace"), [this] {
        if (_controller)
            _controller->removeDigit();
    }, 26, this);
    backspace->setFocusPolicy(Qt::NoFocus);
    backspace->setObjectName(QStringLiteral("backspace"));
    _backspace = backspace;
    exprRow->addWidget(backspace);
    _expressionScroll = new AppScrollArea(this);
    _expressionScroll->setFrameShape(QFrame::NoFrame);
    _expressionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _expressionScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden scroll bars with a resizable content label let a long expression overflow to the
    // left; refreshDisplay keeps the view at its end.
    _expressionScroll->setWidgetResizable(true);
    _expressionScroll->setFixedHeight(30);
    _expressionScroll->setFocusPolicy(Qt::NoFocus);
    _expression = new QLabel(_expressionScroll);
    _expression->setObjectName(QStringLiteral("expression"));
    _expression->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _expression->setFont(t.textStyle(AppTextEnum::bodyLarge).font(t.appFont()));
    QPalette ep = _expression->palette();
    ep.setColor(QPalette::WindowText, t.colors().textSecondaryColor);
    _expression->setPalette(ep);
    _expressionScroll->setWidget(_expression);
    exprRow->addWidget(_expressionScroll, 1);
    v->addLayout(exprRow);

    // Keypad.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    const TextStyle digitStyle = t.textStyle(AppTextEnum::titleLarge).withSize(23);
    const TextStyle opStyle = t.textStyle(AppTextEnum::titleLarge).withColor(brownColour()).withSize(23);
    const QColor keyBg = _options.theme.keyBackground;
    // Each key is also recorded in _keys for lookup by key(). span and size let the clear key
    // cover two columns at 136 px wide.
    auto addKey = [&](const QString &label, int row, int col, QColor bg, TextStyle style, std::function<void()> tap,
                      int span = 1, QSize size = QSize(66, 66)) {
        auto *k = new CircleButton(label, bg, style, std::move(tap), this, size);
        _keys.append(k);
        grid->addWidget(k, row, col, 1, span, Qt::AlignCenter);
        return k;
    };
    // Turns a controller slot pointer into a tap callback that reads _controller when tapped, so a
    // later setController redirects every key.
    auto ctl = [this](void (CalculatorController::*op)()) {
        return [this, op] {
            if (_controller)
                (_controller->*op)();
        };
    };
    auto digit = [this](int d) {
        return [this, d] {
            if (_controller)
                _controller->addDigit(d);
        };
    };
    addKey(QStringLiteral("C"), 0, 0, keyBg, digitStyle.withColor(t.colors().errorColor),
           ctl(&CalculatorController::allClear), 2, QSize(136, 66));
    auto *copy = addKey(QStringLiteral("copy"), 0, 2, keyBg, digitStyle, [this] { copyDisplay(); });
    copy->setIconName(QStringLiteral("Copy"));
    addKey(QStringLiteral("÷"), 0, 3, withAlpha(brownColour(), 0.15), opStyle, ctl(&CalculatorController::setDivisionOp));
    // Rows 1 to 3 hold 7-8-9, 4-5-6 and 1-2-3 in columns 0 to 2, with ×, - and + in column 3; ops
    // and opFns must stay in the same order.
    const int rows[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    const QString ops[3] = {QStringLiteral("×"), QStringLiteral("-"), QStringLiteral("+")};
    void (CalculatorController::*opFns[3])() = {&CalculatorController::setMultiplicationOp,
                                                &CalculatorController::setSubtractionOp,
                                                &CalculatorController::setAdditionOp};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            addKey(QString::number(rows[r][c]), r + 1, c, keyBg, digitStyle, digit(rows[r][c]));
        addKey(ops[r], r + 1, 3, withAlpha(brownColour(), 0.15), opStyle, ctl(opFns[r]));
    }
    // The "000" key adds three zeros one at a time, so changed() fires three times.
    addKey(QStringLiteral("000"), 4, 0, keyBg, digitStyle.withSize(20), [this] {
        if (!_controller)
            return;
        for (int i = 0; i < 3; ++i)
            _controller->addDigit(0);
    });
    addKey(QStringLiteral("0"), 4, 1, keyBg, digitStyle, digit(0));
    addKey(QStringLiteral("."), 4, 2, keyBg, digitStyle, ctl(&CalculatorController::addPoint));
    addKey(QStringLiteral("="), 4, 3, _options.theme.equalBackground, _options.theme.equalTextStyle,
           ctl(&CalculatorController::operate));
    v->addLayout(grid);
    v->addStretch(1);

    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dv = divider->palette();
    dv.setColor(QPalette::Window, t.dividerColor());
    divider->setPalette(dv);
    v->addWidget(divider);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(60);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    auto *exitBtn = new BarButton(s.exit(), t.textStyle(AppTextEnum::titleMedium), [this] { exit(); }, bar);
    exitBtn->setObjectName(QStringLiteral("exit"));
    auto *split = new QFrame(bar);
    split->setFixedWidth(1);
    split->setAutoFillBackground(true);
    split->setPalette(dv);
    // Accept uses the theme's accept style, while Exit uses the plain title style.
    auto *acceptBtn = new BarButton(s.accept(), _options.theme.acceptTextStyle, [this] { accept(); }, bar);
    acceptBtn->setObjectName(QStringLiteral("accept"));
    bl->addWidget(exitBtn, 1);
    bl->addWidget(split);
    bl->addWidget(acceptBtn, 1);
    _exit = exitBtn;
    _accept = acceptBtn;
    v->addWidget(bar);

    // This runs after every child has been created, so it also covers the backspace button, the
    // scroll area and the bar buttons.
    for (QWidget *w : findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);
    // A null controller in the options makes setController create the panel's own controller.
    setController(_options.controller);
}

// The destructor drops the changed() connection, so a host-owned controller that outlives the
// panel no longer calls into it.
CalculatorQtz::~CalculatorQtz() { disconnect(_listening); }

void CalculatorQtz::setController(CalculatorController *controller)
{
    // Drops the link to the previous controller so its changes stop repainting this panel.
    disconnect(_listening);
    if (!controller) {
        // The owned controller is created once, with the options' number format, and parented to
        // the panel; later null calls reuse it.
        if (!_own)
            _own = new CalculatorController(_options.numberFormat, this);
        controller = _own;
    }
    _controller = controller;
    _listening = connect(_controller, &CalculatorController::changed, this, [this] { refreshDisplay(); });
    // Repaints at once so the panel shows the new controller's current state.
    refreshDisplay();
}

void CalculatorQtz::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // _opened makes this run on the first show only; showing the panel again keeps what was
    // entered.
    if (!_opened) {
        // Opening: clear the engine, then put the initial value on it.
        _opened = true;
        _controller->allClear();
        // With typed keys the start value is not loaded. For example "5." gives addDigit(5) then
        // addPoint(), and characters other than digits and "." are skipped.
        if (_options.typedStart.isEmpty()) {
            _controller->setValue(_options.value);
        } else {
            for (QChar ch : std::as_const(_options.typedStart)) {
                if (ch == QLatin1Char('.'))
                    _controller->addPoint();
                else if (ch.isDigit())
                    _controller->addDigit(ch.digitValue());
            }
        }
    }
    // Focus is taken on every show so key presses reach handleKey.
    setFocus(Qt::OtherFocusReason);
}

QString CalculatorQtz::displayText() const { return _controller ? _controller->display() : QString(); }

QString CalculatorQtz::expressionText() const { return _controller ? _controller->expression() : QString(); }

// Searches by label, not by object name, and returns the first match, or null when no key has that
// label.
CircleButton *CalculatorQtz::key(const QString &label) const
{
    for (CircleButton *k : _keys)
        if (k->label() == label)
            return k;
    return nullptr;
}

void CalculatorQtz::refreshDisplay()
{
    const AppTheme &t = appTheme();
    const QString text = displayText();
    // The number shrinks to fit its line, down to 12 pixels.
    QFont f = t.textStyle(AppTextEnum::displaySmall).font(t.appFont());
    // The font starts at 40 px and drops one pixel at a time until the text fits. room is the
    // label width minus 4 but never under 50, which covers a label not yet laid out.
    int px = 40;
    f.setPixelSize(px);
    const int room = std::max(50, _display->width() - 4);
    while (px > 12 && QFontMetrics(f).horizontalAdvance(text) > room)
        f.setPixelSize(--px);
    _display->setFont(f);
    _display->setText(text);
    _expression->setText(expressionText());
    // Long expressions stay scrolled to their latest part.
    _expressionScroll->horizontalScrollBar()->setValue(_expressionScroll->horizontalScrollBar()->maximum());
}

void CalculatorQtz::accept()
{
    // Evaluates first, so a pending "12 + 3" becomes 15 before the value is read.
    _controller->operate();
    const double v = _controller->value();
    // signbit tests the sign bit, so a negative zero is refused as well.
    if (std::signbit(v)) {
        KorvelToast::showWarningToast(this, S::current().valueIsNegative());
        return;
    }
    const QString expression = _controller->expression();
    if (_options.onChanged)
        _options.onChanged(std::isfinite(v) ? std::optional<double>(v) : std::nullopt, expression);
    emit closeRequested();
}

void CalculatorQtz::exit()
{
    // With a host-supplied controller this also clears the host's engine; onChanged is not called.
    _controller->allClear();
    emit closeRequested();
}

void CalculatorQtz::copyDisplay()
{
    // Copies the formatted display text, while Ctrl+C in handleKey copies the plain number text of
    // the value.
    QApplication::clipboard()->setText(_controller->display());
    KorvelToast::showSuccessToast(this, S::current().textCopied());
}

void CalculatorQtz::copyNumber()
{
    QApplication::clipboard()->setText(KorvelUtils::plainNumberText(_controller->value()));
    KorvelToast::showSuccessToast(this, S::current().numberCopied());
}

void CalculatorQtz::paste()
{
    const QString text = QApplication::clipboard()->text().trimmed();
    if (isPlainNumber(text))
        _controller->setValue(text.toDouble());
}

// Returning false stops Tab from moving focus out of the panel.
bool CalculatorQtz::focusNextPrevChild(bool) { return false; }

void CalculatorQtz::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

void CalculatorQtz::keyReleaseEvent(QKeyEvent *event)
{
    // Releases also pass through handleKey so the Ctrl/Meta release clears _modifier.
    if (!handleKey(event))
        QWidget::keyReleaseEvent(event);
}

// The keyboard map; true when the key was consumed.
bool CalculatorQtz::handleKey(QKeyEvent *event)
{
    const int key = event->key();
    const bool down = event->type() == QEvent::KeyPress;
    // Shift is left alone so shifted characters such as "+" and "*" arrive with their text.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Shift)
        return false;
    if (key == Qt::Key_Control || key == Qt::Key_Meta) {
        // _modifier follows Ctrl/Meta being held, set on press and cleared on release, alongside
        // the event's own modifier flags.
        _modifier = down;
        return false;
    }
    if (!down)
        return false;
    const QString ch = event->text();
    const bool modifier = _modifier || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    // With a modifier only C and V are consumed: C copies the plain number and V pastes; any other
    // combination goes to the base class.
    if (modifier) {
        if (key == Qt::Key_C) {
            copyNumber();
            return true;
        }
        if (key == Qt::Key_V) {
            paste();
            return true;
        }
        return false;
    }
    // A plain C clears; with a modifier it copies instead.
    if (key == Qt::Key_C) {
        _controller->allClear();
    } else if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        _controller->removeDigit();
    } else if (key == Qt::Key_Percent || ch == QLatin1String("%") || key == Qt::Key_Slash || ch == QLatin1String("/")) {
        _controller->setDivisionOp();
    } else if (key == Qt::Key_Asterisk || ch == QLatin1String("*")) {
        _controller->setMultiplicationOp();
    } else if (key == Qt::Key_Minus || ch == QLatin1String("-")) {
        _controller->setSubtractionOp();
    } else if (key == Qt::Key_Equal || key == Qt::Key_Return || key == Qt::Key_Enter || ch == QLatin1String("=")) {
        accept();
    } else if (key == Qt::Key_Escape) {
        exit();
    } else if (key == Qt::Key_Plus || ch == QLatin1String("+")) {
        _controller->setAdditionOp();
    } else if (key == Qt::Key_Period || key == Qt::Key_Comma || ch == QLatin1String(".")) {
        _controller->addPoint();
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Qt::Key_0 to Qt::Key_9 are consecutive codes, so the difference is the digit.
        _controller->addDigit(key - Qt::Key_0);
    } else {
        return false;
    }
    event->accept();
    return true;
}

ModalRoute *CalculatorQtz::showDialog(QWidget *context, Options options)
{
    ModalRoute::Setup setup;
    setup.kind = ModalRoute::Kind::dialog;
    setup.dismissible = true;
    setup.closeIcon = false;
    setup.width = panelWidth;
    setup.maxSize = QSize(panelWidth, panelHeight);
    ModalRoute *route = nullptr;
    // The factory captures options by reference and moves it into the panel, so it must only run
    // while showDialog is still on the stack.
    route = ModalRoute::open(context, setup, [&options, &route](QWidget *parent) {
        auto *panel = new CalculatorQtz(std::move(options), parent);
        panel->setFixedSize(panelWidth, panelHeight);
        return panel;
    });
    if (route) {
        // The connection is owned by the route, so it ends with it; the cast skips content that is
        // not a CalculatorQtz.
        if (auto *panel = qobject_cast<CalculatorQtz *>(route->content()))
            QObject::connect(panel, &CalculatorQtz::closeRequested, route, [route] { route->close(); });
    }
    return route;
}

} // namespace korvel
