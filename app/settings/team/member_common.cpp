/*
 * Implements what the team screens share: the localized labels and colours of roles and statuses,
 * member date text, the icon for a device source, and factories that build the small widgets the
 * pages are assembled from. The factories return new unparented widgets, which the caller takes
 * over by adding them to a layout. Most colours are read from the look when a widget is built,
 * while MemberCard reads them each time it paints. MemberTappable holds a click action, and
 * clearLayout tears down a section with deferred deletion, so a tapped row's own action can
 * trigger that row's removal.
 */
#include "settings/team/member_common.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/rounded_box.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "utils/jalali_date.h"
#include "utils/date_time_utils.h"

namespace korvel {

namespace {
// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor errorColour() { return baseTheme().errorColor; }

// An invalid colour, a weight of 0 or maxLines of 0 each keep the text style's own setting.
AppText *styled(const QString &text, AppTextEnum role, const QColor &color, int weight = 0, int maxLines = 0)
{
    AppTextOptions o;
    TextStyle st = appTheme().textStyle(role);
    if (color.isValid())
        st = st.withColor(color);
    if (weight)
        st = st.withWeight(weight);
    o.style = st;
    if (maxLines)
        o.maxLines = maxLines;
    return new AppText(text, o);
}

// Returns a copy with its alpha replaced; the caller's colour is unchanged.
QColor tinted(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// The line's colour is set through the palette's Window role, which is painted only because
// auto-fill is on. The colour is fixed at creation.
QWidget *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, appTheme().dividerColor());
    line->setPalette(pal);
    return line;
}
} // namespace

// Converts to local time first, so both the date and the 24-hour "HH:mm" part are in local time.
// The date part follows the app locale through DateTimeUtils.
QString formatMemberDate(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    return DateTimeUtils::getDayMonthYearFormat(local.date(), KorvelGlobal::instance()->appLocale())
           + QStringLiteral(" · ") + time;
}

// Empty, absent and unparsable text all give none, so callers cannot tell them apart.
std::optional<QString> formatMemberIsoDate(const std::optional<QString> &iso)
{
    if (!iso || iso->isEmpty())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(*iso, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return formatMemberDate(at.toMSecsSinceEpoch());
}

// Disabled, and any value outside the listed cases, leaves the switch and gets the disabled label.
QString MemberStatusL10n::label(MemberStatus status)
{
    const S &s = S::current();
    switch (status) {
    case MemberStatus::active: return s.statusActive();
    case MemberStatus::invited: return s.statusInvited();
    case MemberStatus::disable: break;
    }
    return s.statusDisabled();
}

// Active and invited have fixed colours. Every other status gets the look's grey 500, read on each
// call.
QColor MemberStatusL10n::color(MemberStatus status)
{
    switch (status) {
    case MemberStatus::active: return QColor(0x3B, 0xC2, 0x8F);
    case MemberStatus::invited: return QColor(0xFF, 0xA7, 0x65);
    case MemberStatus::disable: break;
    }
    return baseTheme().greySwatch[500];
}

// Member, and any value not listed, gets the member label.
QString MemberRoleL10n::label(MemberRole role)
{
    const S &s = S::current();
    switch (role) {
    case MemberRole::owner: return s.roleOwner();
    case MemberRole::admin: return s.roleAdmin();
    case MemberRole::member: break;
    }
    return s.roleMember();
}

// The checks are case-insensitive substring tests run in order, and the desktop tests come first.
// So "Darwin", which contains "win", gets the desktop icon. An empty or unknown key falls through
// to "Android".
QString deviceIconFor(const QString &appSourceKey)
{
    const QString key = appSourceKey.toLower();
    if (key.contains(QLatin1String("win")) || key.contains(QLatin1String("linux")) || key.contains(QLatin1String("mac"))
        || key.contains(QLatin1String("desktop")))
        return QStringLiteral("DesktopVersion");
    if (key.contains(QLatin1String("ios")))
        return QStringLiteral("iOS");
    if (key.contains(QLatin1String("web")))
        return QStringLiteral("browser");
    return QStringLiteral("Android");
}

// Routing through setOnTap keeps the cursor in step with whether there is an action.
MemberTappable::MemberTappable(std::function<void()> onTap, QWidget *parent) : QFrame(parent) { setOnTap(std::move(onTap)); }

void MemberTappable::setOnTap(std::function<void()> onTap)
{
    _onTap = std::move(onTap);
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Lets code trigger the action without a mouse; does nothing when there is no action.
void MemberTappable::click()
{
    if (_onTap)
        _onTap();
}

void MemberTappable::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release inside the widget counts, so pressing and then dragging off the widget
    // cancels the tap. A handled release is not passed on to QFrame.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) {
        auto action = _onTap; // the action may rebuild (and delete) this row
        action();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// The child sits in a vertical layout with the same padding on all four sides.
MemberCard::MemberCard(QWidget *child, int padding, QWidget *parent) : QFrame(parent)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(padding, padding, padding, padding);
    l->addWidget(child);
}

// Same half-pixel inset as the choice tiles, with a 16-pixel radius and the outlined-side colour.
void MemberCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appTheme().outlinedSideColor(), 1));
    p.setBrush(appTheme().dialogBackground());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// A circle of the given diameter (radius size/2) holding an icon half that size. The owner's crown
// is a darkened fixed colour, and the other roles use secondary text colour.
QWidget *memberAvatar(MemberRole role, int size)
{
    const BaseTheme b = baseTheme();
    auto *box = new RoundedBox(b.isLight ? b.greySwatch[100] : b.surfaceVariantColor, QColor(), size / 2);
    box->setFixedSize(size, size);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    const QString icon = role == MemberRole::owner ? QStringLiteral("Crown")
                         : role == MemberRole::admin ? QStringLiteral("ShieldCheck")
                                                     : QStringLiteral("Person");
    auto *svg = new SvgIcon(icon, size / 2, role == MemberRole::owner ? QColor(0xF1, 0xCF, 0x30).darker(120) : b.textSecondaryColor);
    svg->setObjectName(QStringLiteral("memberAvatarIcon"));
    l->addWidget(svg, 0, Qt::AlignCenter);
    return box;
}

QWidget *memberSectionTitle(const QString &text)
{
    auto *t = styled(text, AppTextEnum::bodySmall, baseTheme().textSecondaryColor);
    // The margins sit on the text itself, putting 12 pixels above the title and 4 below.
    t->setContentsMargins(8, 12, 8, 4);
    t->setObjectName(QStringLiteral("memberSectionTitle"));
    return t;
}

// The label and value are also stored as properties on the row. The value is one line at weight
// 600, in valueColor when that is valid and primary text otherwise. The pencil comes after any
// trailing control and appears only when there is an action.
QWidget *memberInfoRow(const QString &icon, const QString &label, const QString &value, std::function<void()> onTap,
                       QWidget *trailing, QColor valueColor)
{
    const BaseTheme b = baseTheme();
    auto *row = new MemberTappable(onTap);
    row->setObjectName(QStringLiteral("memberInfoRow"));
    row->setProperty("rowLabel", label);
    row->setProperty("rowValue", value);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(4, 8, 4, 8);
    h->setSpacing(12);
    h->addWidget(new SvgIcon(icon, 18, b.textSecondaryColor));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styled(label, AppTextEnum::bodySmall, b.textSecondaryColor));
    auto *v = styled(value, AppTextEnum::titleSmall, valueColor.isValid() ? valueColor : b.textPrimaryColor, 600, 1);
    v->setObjectName(QStringLiteral("memberInfoValue"));
    texts->addWidget(v);
    h->addLayout(texts, 1);
    if (trailing)
        h->addWidget(trailing);
    if (onTap) {
        auto *pencil = new SvgIcon(QStringLiteral("Edit"), 16, b.textSecondaryColor);
        pencil->setObjectName(QStringLiteral("editPencil"));
        h->addWidget(pencil);
    }
    return row;
}

QWidget *memberRowGroup(const QList<QWidget *> &entries)
{
    // Null entries are dropped before any dividers are placed, so [a, null, b] gives a, divider,
    // b. When every entry is null the result is nullptr, so the section can be skipped.
    QList<QWidget *> present;
    for (QWidget *w : entries)
        if (w)
            present << w;
    if (present.isEmpty())
        return nullptr;
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (int i = 0; i < present.size(); ++i) {
        if (i > 0)
            v->addWidget(divider());
        v->addWidget(present[i]);
    }
    auto *card = new MemberCard(inner, 8);
    card->setObjectName(QStringLiteral("memberRowGroup"));
    return card;
}

QWidget *memberNote(const QString &icon, const QString &text)
{
    const BaseTheme b = baseTheme();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("memberNote"));
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(16, 32, 16, 32);
    v->setSpacing(12);
    // A 72-pixel box with a 36-pixel radius makes a full circle around the 32-pixel icon.
    auto *circle = new RoundedBox(b.isLight ? b.greySwatch[100] : b.surfaceVariantColor, QColor(), 36);
    circle->setFixedSize(72, 72);
    auto *cl = new QHBoxLayout(circle);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new SvgIcon(icon, 32, b.textSecondaryColor), 0, Qt::AlignCenter);
    v->addWidget(circle, 0, Qt::AlignHCenter);
    AppTextOptions o;
    o.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(b.textSecondaryColor);
    o.textAlign = Qt::AlignHCenter;
    auto *t = new AppText(text, o);
    t->setObjectName(QStringLiteral("memberNoteText"));
    v->addWidget(t);
    return w;
}

// The box does not remove itself; onClose decides what the close button does. The text wraps to at
// most six lines.
QWidget *memberErrorNote(const QString &text, std::function<void()> onClose)
{
    auto *box = new RoundedBox(tinted(errorColour(), 0.08), QColor(), 12);
    box->setObjectName(QStringLiteral("memberErrorNote"));
    box->setProperty("errorText", text);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(12, 10, 8, 10);
    h->setSpacing(10);
    h->addWidget(new SvgIcon(QStringLiteral("DangerTriangle"), 18, errorColour()), 0, Qt::AlignTop);
    h->addWidget(styled(text, AppTextEnum::bodySmall, errorColour(), 0, 6), 1);
    SvgIconButton::Options co;
    co.size = 16;
    co.color = errorColour();
    auto *close = new SvgIconButton(QStringLiteral("close"), std::move(onClose), co);
    close->setToolTip(S::current().close());
    close->setObjectName(QStringLiteral("errorNoteClose"));
    h->addWidget(close, 0, Qt::AlignTop);
    return box;
}

QWidget *memberLoading()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("memberLoading"));
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 32, 0, 32);
    l->addWidget(new AppIndicator, 0, Qt::AlignCenter);
    return w;
}

QWidget *memberFootNote(const QString &text)
{
    const BaseTheme b = baseTheme();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("memberFootNote"));
    w->setProperty("noteText", text);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(6);
    // Falls back to secondary text colour when the look has no valid tertiary colour.
    h->addWidget(new SvgIcon(QStringLiteral("InfoCircle"), 14, b.textTertiaryColor.isValid() ? b.textTertiaryColor : b.textSecondaryColor),
                 0, Qt::AlignTop);
    h->addWidget(styled(text, AppTextEnum::bodySmall, b.textSecondaryColor, 0, 6), 1);
    return w;
}

QWidget *memberPill(const QString &icon, const QString &text, const QColor &color)
{
    auto *box = new RoundedBox(tinted(color, 0.12), QColor(), 12);
    box->setObjectName(QStringLiteral("memberPill"));
    box->setProperty("pillText", text);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(8, 3, 10, 3);
    h->setSpacing(4);
    // With an empty icon name the pill shows only its text.
    if (!icon.isEmpty())
        h->addWidget(new SvgIcon(icon, 14, color));
    h->addWidget(styled(text, AppTextEnum::labelMedium, color, 600, 1));
    // The fixed size policy keeps the pill at its content size instead of stretching across the
    // row.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QWidget *memberScrollColumn(QVBoxLayout **column)
{
    auto *scroll = new AppScrollArea;
    // Resizable content follows the viewport's width, so the column wraps rather than scrolling
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("memberColumn"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(24, 12, 24, 24);
    v->setSpacing(8);
    scroll->setWidget(content);
    *column = v;
    return scroll;
}

void clearLayout(QVBoxLayout *layout)
{
    // Items are taken from the front until the layout is empty. Nested layouts are emptied one
    // level deep, and deleting the item deletes the nested layout itself.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Detached and hidden at once, deleted later: the widget may be the one whose click
        // caused the rebuild.
        const auto drop = [](QWidget *w) {
            // Hiding makes the widget vanish at once, and detaching takes it out of the page.
            // deleteLater waits until the click handler that caused the rebuild has returned.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        };
        if (QWidget *w = item->widget())
            drop(w);
        else if (QLayout *l = item->layout()) {
            while (QLayoutItem *inner = l->takeAt(0)) {
                if (inner->widget())
                    drop(inner->widget());
                delete inner;
            }
        }
        delete item;
    }
}

} // namespace korvel
