/*
 * Builds the colour-tag picker: a titled column over a rounded box whose row of painted swatches
 * scrolls sideways, with a settings button at the row's end. Each swatch is a TagSwatch kept in
 * _buttons under its tag. A click goes through tap, which calls the change callback, then
 * setSelected, then emits selectedChanged. setSelected stores the tag and tells the matching
 * swatch it is selected and every other swatch that it is not, so the row's look follows _selected
 * alone. A theme change re-applies the stored selection so that colours read from the theme are
 * drawn again.
 */
#include "settings/tag_color/tag_color_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QScrollBar>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// The selected none swatch draws a ring of radius 17, 34 across, which matches this box; each
// swatch widget adds 4 on every side, 42 pixels square.
constexpr int swatchBox = 34; // the largest drawing (30 + ring) plus a little room

// One tag of the row. Painted rather than composed, so that the selection only repaints.
class TagSwatch : public QAbstractButton {
public:
    // Only the none tag gets a child icon, and that icon ignores the mouse so clicks still reach
    // the button; every other tag is drawn whole in paintEvent. The object name is "tag_" plus the
    // enum name.
    TagSwatch(ColorTagType tag, QWidget *parent) : QAbstractButton(parent), _tag(tag)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(tag == ColorTagType::none ? QStringLiteral("none") : colorTagText(tag));
        setObjectName(QStringLiteral("tag_") + enumName(tag));
        if (tag == ColorTagType::none) {
            _icon = new SvgIcon(QStringLiteral("ForbiddenCircle"), 25, {}, false, this);
            _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        setFixedSize(swatchBox + 8, swatchBox + 8); // 4 of space on each side
    }
    // Only the none swatch has an icon to size: 30 when selected, 25 otherwise, centred in the
    // 42-pixel widget, e.g. (42 - 30) / 2 = 6 from each edge. The icon colour is read from the
    // theme on each call, which is how a theme switch reaches it.
    void setSelectedTag(bool selected)
    {
        _selected = selected;
        if (_icon) {
            const int size = selected ? 30 : 25;
            _icon->setFixedSize(size, size);
            _icon->move((width() - size) / 2, (height() - size) / 2);
            _icon->setColor(appTheme().textStyle(AppTextEnum::titleSmall).color);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        const bool selected = _selected;
        // For none the child icon draws the symbol, so painting adds only the selection ring.
        if (_tag == ColorTagType::none) {
            if (selected) {
                QPen ring(appTheme().textStyle(AppTextEnum::titleSmall).color, 2);
                p.setPen(ring);
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(c, 17, 17);
            }
            return;
        }
        // When the tag has no hex colour, an empty text is passed to colorFromStoredText.
        const QColor color = colorFromStoredText(colorTagHexColor(_tag).value_or(QString()));
        // The fill is 23 across, or 25 when selected, giving a radius of 11.5 or 12.5.
        const qreal r = (selected ? 25 : 23) / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, r, r);
        if (!selected)
            return;
        p.setPen(QPen(color, 2));
        p.setBrush(Qt::NoBrush);
        // The selection ring sits 3 pixels outside the fill in the same colour, e.g. radius 12.5 +
        // 3 = 15.5.
        p.drawEllipse(c, r + 3, r + 3);
        // the check mark, 15 across, in the base theme's white
        QPainterPath check;
        check.moveTo(c + QPointF(-5.5, 0.3));
        check.lineTo(c + QPointF(-1.8, 4));
        check.lineTo(c + QPointF(5.5, -3.6));
        p.setPen(QPen(baseTheme().whiteColor, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(check);
    }

private:
    ColorTagType _tag;
    bool _selected = false;
    SvgIcon *_icon = nullptr;
};

// The rounded box behind the row.
class TagBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole widget with the base surface colour, corners rounded by 16.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(baseTheme().surfaceColor);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

} // namespace

// The picker is built first; the theme connection then re-runs setSelected with the stored tag so
// each swatch re-reads its theme colours.
TagColorWidget::TagColorWidget(QList<ColorTagType> tags, ColorTagType selected, OnChanged onChanged, QWidget *parent)
    : QWidget(parent), _tags(std::move(tags)), _selected(selected), _onChanged(std::move(onChanged))
{
    _colorTag();
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this,
            [this] { setSelected(_selected); });
}

void TagColorWidget::_colorTag()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(8);
    _title = AppText::titleSmall(S::current().tagColor());
    column->addWidget(_title);

    auto *box = new TagBox();
    box->setObjectName(QStringLiteral("tagColorBox"));
    box->setFixedHeight(75);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 0, 4, 0);
    boxRow->setSpacing(0);

    auto *scroll = new AppScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Makes the scroll area and the widget inside its viewport transparent, so the rounded TagBox
    // behind shows through.
    scroll->setStyleSheet(QStringLiteral("korvel--AppScrollArea, korvel--AppScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *strip = new QWidget();
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Swatches follow the order of _tags. A tag listed twice adds two swatches, but _buttons keeps
    // only the later one, so only that one follows the selection.
    for (ColorTagType tag : _tags) {
        auto *b = new TagSwatch(tag, strip);
        connect(b, &QAbstractButton::clicked, this, [this, tag] { tap(tag); });
        _buttons.insert(tag, b);
        row->addWidget(b);
    }
    // The stretch keeps the swatches packed to the left when the row is wider than they are.
    row->addStretch(1);
    scroll->setWidget(strip);
    boxRow->addWidget(scroll, 1);

    SvgIconButton::Options so;
    so.size = 17;
    so.padding = QMargins(10, 10, 10, 10);
    _settings = new SvgIconButton(
        QStringLiteral("Settings"),
        [] {
            // Without a root navigator the click does nothing.
            if (auto *nav = AppNavigator::root())
                nav->pushNamed(settingsRoute());
        },
        so);
    _settings->setObjectName(QStringLiteral("tagColorSettingsButton"));
    _settings->setToolTip(S::current().tag());
    boxRow->addWidget(_settings);
    column->addWidget(box);
    // The initial selection is applied only after every swatch exists, so each one receives it.
    setSelected(_selected);
}

QAbstractButton *TagColorWidget::settingsButton() const
{
    return _settings;
}

// Moves the selection without calling the change callback or emitting selectedChanged; a tag that
// has no swatch leaves every swatch unselected.
void TagColorWidget::setSelected(ColorTagType tag)
{
    _selected = tag;
    for (auto it = _buttons.cbegin(); it != _buttons.cend(); ++it)
        static_cast<TagSwatch *>(it.value())->setSelectedTag(it.key() == tag);
}

// The callback runs first, even when the tag is already selected; the visible selection and the
// signal follow it.
void TagColorWidget::tap(ColorTagType tag)
{
    if (_onChanged)
        _onChanged(tag);
    setSelected(tag);
    emit selectedChanged(tag);
}

} // namespace korvel
