/*
 * Builds the shared parts of the migration pages and the route helpers that open the next page.
 * MigrationPageBody gives each page an app bar, a scrolling column and an optional pinned footer,
 * all centred and capped at 560 wide. The cards, the tinted circle and the step badge read the
 * current theme as they are built or painted. CodeEntryField spreads one digit per box and joins
 * them back in text(). It moves focus forward on typing through a textEdited handler and back on
 * backspace through an event filter.
 */
#include "migration/view/migration_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_scroll_bar.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

// Returns null when no root navigator exists. Otherwise the map is wrapped as the route's extra,
// which the route builders turn back into a map.
QWidget *MigrationRoutes::push(const QString &name, const QVariantMap &parameters)
{
    AppNavigator *nav = AppNavigator::root();
    return nav ? nav->pushNamed(name, {}, {}, QVariant(parameters)) : nullptr;
}

QWidget *MigrationRoutes::replace(const QString &name, const QVariantMap &parameters)
{
    AppNavigator *nav = AppNavigator::root();
    return nav ? nav->replaceNamed(name, {}, {}, QVariant(parameters)) : nullptr;
}

// The column stays centred because the holder has stretch 100 between two stretches of 1 and a 560
// cap. For example, at 1000 wide minus the 48 of margins, the holder gets 560 and 196 goes to each
// side.
MigrationPageBody::MigrationPageBody(const QString &title, QWidget *parent) : QWidget(parent)
{
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = title;
    _outer->addWidget(new CustomAppBar(bar, this));
    auto *page = new QWidget();
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(24, 16, 24, 24);
    auto *holder = new QWidget(page);
    holder->setMaximumWidth(560);
    _column = new QVBoxLayout(holder);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(14);
    row->addStretch(1);
    row->addWidget(holder, 100);
    row->addStretch(1);
    // The kit's scrolling area: its bar at the right edge in either language, in the theme's look.
    auto *scroll = new AppScrollBar(page, 0, this);
    // Stretch 1 gives the scroll area all spare height, so a footer added later stays at the
    // bottom.
    _outer->addWidget(scroll, 1);
}

// Each call appends another row under the scroll area. The footer is capped and centred like the
// column so its edges line up with the content.
void MigrationPageBody::setFooter(QWidget *footer)
{
    auto *row = new QHBoxLayout();
    row->setContentsMargins(24, 8, 24, 20);
    footer->setMaximumWidth(560);
    row->addStretch(1);
    row->addWidget(footer, 100);
    row->addStretch(1);
    _outer->addLayout(row);
}

namespace {

// The background colour is read from the theme at every paint, while the icon colour is fixed when
// the widget is built. An invalid colour means the theme's primary colour.
class TintedCircle : public QWidget {
public:
    TintedCircle(const QString &icon, int diameter, int iconSize, QColor color) : _color(color)
    {
        setFixedSize(diameter, diameter);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new SvgIcon(icon, iconSize, color.isValid() ? color : appTheme().colors().primaryColor, false, this), 0,
                     Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = _color.isValid() ? _color : appTheme().colors().primaryColor;
        // The tint is stronger on a dark theme (0.22) than on a light one (0.12).
        c.setAlphaF(appTheme().isLight() ? 0.12 : 0.22);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(rect());
    }

private:
    QColor _color;
};

AppText *text(const QString &t, AppTextEnum type, QWidget *parent, std::optional<Qt::Alignment> align = std::nullopt)
{
    AppTextOptions o;
    o.type = type;
    o.textAlign = align;
    auto *w = new AppText(t, o, parent);
    return w;
}

} // namespace

// The stretches on both sides centre the circle in a column layout. The holder has no parent, so
// the layout that receives it takes ownership.
QWidget *tintedCircleIcon(const QString &icon, int diameter, int iconSize, QColor color)
{
    auto *holder = new QWidget();
    auto *l = new QHBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    l->addWidget(new TintedCircle(icon, diameter, iconSize, color));
    l->addStretch(1);
    return holder;
}

// Each row is an icon in the primary colour beside a title. Dividers go only between rows, so 3
// rows give 2 dividers, and 0 or 1 row gives none. _dividers counts them for dividerCount().
_GroupedSection::_GroupedSection(const QList<QPair<QString, QString>> &rows, QWidget *parent) : QFrame(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 6, 16, 6);
    v->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 12, 0, 12);
        h->setSpacing(12);
        h->addWidget(new SvgIcon(rows[i].first, 22, appTheme().colors().primaryColor, false, row));
        h->addWidget(text(rows[i].second, AppTextEnum::titleSmall, row), 1);
        v->addWidget(row);
        if (i + 1 < rows.size()) {
            auto *line = new QFrame(this);
            line->setObjectName(QStringLiteral("groupedSectionDivider"));
            line->setFixedHeight(1);
            // HexArgb keeps the divider colour's alpha in the style sheet.
            line->setStyleSheet(QStringLiteral("background:%1;").arg(appTheme().dividerColor().name(QColor::HexArgb)));
            v->addWidget(line);
            ++_dividers;
        }
    }
}

void _GroupedSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appTheme().outlinedSideColor(), appTheme().outlinedSideWidth()));
    p.setBrush(appTheme().dialogBackground());
    // The half-pixel inset keeps the border stroke inside the widget so its edges are not clipped;
    // the corner radius is 12.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Being a button, the card emits clicked on mouse or keyboard activation, and its accessible name
// is the title. The chevron points along the layout direction read once here, so later direction
// changes do not flip it.
_MigrationOptionCard::_MigrationOptionCard(const QString &icon, const QString &title, const QString &subtitle,
                                           std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), _title(title)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(16, 14, 16, 14);
    h->setSpacing(14);
    h->addWidget(tintedCircleIcon(icon, 48, 24));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    AppTextOptions t;
    t.type = AppTextEnum::titleMedium;
    t.style = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(600);
    texts->addWidget(new AppText(title, t, this));
    AppTextOptions s;
    s.type = AppTextEnum::bodySmall;
    s.maxLines = 3;
    texts->addWidget(new AppText(subtitle, s, this));
    h->addLayout(texts, 1);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    h->addWidget(new SvgIcon(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), 20,
                             appTheme().colors().textSecondaryColor, false, this));
    // An empty onTap is skipped, so a card without an action simply does nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
}

// The card's size follows its layout, which the constructor always sets: icon, two texts and
// chevron.
QSize _MigrationOptionCard::sizeHint() const { return layout()->sizeHint(); }

void _MigrationOptionCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appTheme().outlinedSideColor(), 1));
    // _hovered is set by the enter and leave handlers, which also trigger this repaint.
    p.setBrush(_hovered ? appTheme().hoverColor() : appTheme().dialogBackground());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// A border radius of 14 on a 28 by 28 badge makes a circle. Top alignment keeps the number beside
// the first line when the text wraps.
_Step::_Step(int number, const QString &t, QWidget *parent) : QWidget(parent)
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto *badge = new QLabel(QString::number(number), this);
    badge->setFixedSize(28, 28);
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = appTheme().colors().primaryColor;
    tint.setAlphaF(0.15);
    badge->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:14px;font-weight:600;")
                             .arg(tint.name(QColor::HexArgb), appTheme().colors().primaryColor.name()));
    h->addWidget(badge, 0, Qt::AlignTop);
    h->addWidget(text(t, AppTextEnum::bodyMedium, this), 1);
}

// The boxes sit between two stretches, so they are centred. Each takes at most one character and
// its validator accepts one digit.
CodeEntryField::CodeEntryField(int length, QWidget *parent) : QWidget(parent)
{
    // Codes read left to right whatever the interface language.
    setLayoutDirection(Qt::LeftToRight);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addStretch(1);
    for (int i = 0; i < length; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("codeBox%1").arg(i));
        box->setFixedSize(48, 56);
        box->setMaxLength(1);
        box->setAlignment(Qt::AlignCenter);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]")), box));
        box->installEventFilter(this);
        QFont f = box->font();
        f.setPixelSize(22);
        f.setWeight(QFont::DemiBold);
        box->setFont(f);
        // textEdited fires only for user edits, so setText neither moves focus nor emits
        // completed. Any edit clears the error. A digit moves focus to the next box. completed
        // fires only when the joined text fills every box: with 5 boxes and boxes 0 to 3 filled,
        // typing into box 4 gives "12345", length 5.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            setError(false);
            emit edited();
            if (!t.isEmpty() && i + 1 < _boxes.size())
                _boxes[i + 1]->setFocus();
            if (!t.isEmpty() && text().size() == _boxes.size())
                emit completed();
        });
        _boxes << box;
        h->addWidget(box);
    }
    h->addStretch(1);
    restyle();
}

// Empty boxes add nothing, so "1", "", "3" gives "13", of length 2, which is not complete.
QString CodeEntryField::text() const
{
    QString out;
    for (auto *b : _boxes)
        out += b->text();
    return out;
}

// Character i goes to box i; boxes past the text's end are cleared and characters past the last
// box are dropped.
void CodeEntryField::setText(const QString &t)
{
    for (int i = 0; i < _boxes.size(); ++i)
        _boxes[i]->setText(i < t.size() ? t.mid(i, 1) : QString());
}

void CodeEntryField::setError(bool error)
{
    // An unchanged state returns early to avoid restyling every box.
    if (_error == error)
        return;
    _error = error;
    restyle();
}

// In the error state both the normal and the focused border use the error colour. Otherwise the
// normal border is the outline colour and the focused one is primary at 2 pixels.
void CodeEntryField::restyle()
{
    const auto &c = appTheme().colors();
    const QString border = (_error ? c.errorColor : appTheme().outlinedSideColor()).name();
    const QString focus = (_error ? c.errorColor : c.primaryColor).name();
    for (auto *b : _boxes)
        b->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid %1;border-radius:10px;background:%2;color:%3;}"
                                        "QLineEdit:focus{border:2px solid %4;}")
                             .arg(border, appTheme().inputFillColor().name(), c.textPrimaryColor.name(), focus));
}

// Backspace in an empty box after the first clears the previous box and focuses it, and the key is
// consumed. In a filled box the line edit deletes its own digit. An unknown watched object gives
// index -1 and falls through.
bool CodeEntryField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int i = _boxes.indexOf(static_cast<QLineEdit *>(watched));
        if (i > 0 && key->key() == Qt::Key_Backspace && _boxes[i]->text().isEmpty()) {
            _boxes[i - 1]->clear();
            _boxes[i - 1]->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvel
