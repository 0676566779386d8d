/*
 * Draws the filter strip of a group list and turns chip taps into range removals. The base
 * constructor wraps a row widget in a sideways-only scroll area and hooks rebuild to the list's
 * filter revision. rebuild swaps every chip for a fresh FilterChip made from activeChips, each
 * bound by key to remove. remove clears that range and hands the reload to the kind. The static
 * bound helpers format the ends of a range for the chip labels.
 */
#include "group_list/group_filter_chips_bar.h"

#include "_zv_shared/core/display_texts.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "group_kind/group_list_state.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace korvel {

namespace {

// A removable chip: the label and a close icon in the accent colour, with the whole box acting as
// the remove button.
class FilterChip : public QWidget {
public:
    FilterChip(const QString &label, std::function<void()> onRemove, QWidget *parent)
        : QWidget(parent), _onRemove(std::move(onRemove))
    {
        const QColor accent = appTheme().colors().primaryColor;
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(10, 4, 10, 4);
        l->setSpacing(6);
        AppTextOptions o;
        o.type = AppTextEnum::labelSmall;
        o.style = appTheme().textStyle(AppTextEnum::labelSmall).withColor(accent);
        _label = new AppText(label, o, this);
        l->addWidget(_label);
        l->addWidget(new SvgIcon(QStringLiteral("close"), 12, accent, false, this));
        setCursor(Qt::PointingHandCursor);
        setToolTip(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = appTheme().colors().primaryColor;
        QColor fill = accent;
        // The fill is the accent at 15% opacity under a 1px accent border; the half-pixel inset
        // keeps the antialiased border inside the widget.
        fill.setAlphaF(0.15);
        p.setPen(QPen(accent, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    // Only a left-button release that still lies inside the chip removes it, so dragging off the
    // chip cancels the tap.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The chip may go with the rebuild its action causes: run it last.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onRemove)
            _onRemove();
    }

private:
    std::function<void()> _onRemove;
    AppText *_label;
};

} // namespace

GroupFilterChipsBarBase::GroupFilterChipsBarBase(GroupListSignals *list, const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(16, 0, 16, 0);
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _row = new QWidget(scroll);
    scroll->setWidget(_row);
    // The page lies on the look's own background.
    scroll->viewport()->setAutoFillBackground(false);
    _row->setAutoFillBackground(false);
    l->addWidget(scroll);
    setFixedHeight(44);
    // Starts hidden; rebuild shows the bar only when at least one chip is in force.
    setVisible(false);
    // Each filter revision rebuilds the chips, which is how the reload after a removal redraws the
    // bar.
    connect(list, &GroupListSignals::filterRevisionChanged, this, &GroupFilterChipsBarBase::rebuild);
}

QString GroupFilterChipsBarBase::rangeText(const std::optional<QString> &from, const std::optional<QString> &to)
{
    return DisplayTexts::rangeText(from, to);
}

std::optional<QString> GroupFilterChipsBarBase::dateBound(const std::optional<QDateTime> &d)
{
    if (!d)
        return std::nullopt;
    // An unset bound stays unset, so rangeText can drop that side of the range.
    return DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromLocalDateTime(*d));
}

std::optional<QString> GroupFilterChipsBarBase::countBound(const std::optional<qint64> &n)
{
    return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
}

std::optional<QString> GroupFilterChipsBarBase::amountBound(const std::optional<double> &v)
{
    return v ? std::optional<QString>(toPrice(*v)) : std::nullopt;
}

// Reports the chips as last drawn, which can lag behind ranges changed since the last rebuild.
QList<QPair<QString, QString>> GroupFilterChipsBarBase::chips() const
{
    QList<QPair<QString, QString>> out;
    for (const Chip &chip : _chips)
        out.append({chip.key, chip.label});
    return out;
}

QStringList GroupFilterChipsBarBase::chipLabels() const
{
    QStringList out;
    for (const Chip &chip : _chips)
        out << chip.label;
    return out;
}

void GroupFilterChipsBarBase::remove(const QString &key)
{
    // The range is read afresh: a range set since the last redraw is cleared all the same.
    for (const Chip &chip : activeChips())
        if (chip.key == key) {
            chip.clear();
            reloadAfterRemove();
            return;
        }
}

void GroupFilterChipsBarBase::rebuild()
{
    // The old chips leave the tree at once and are freed later: the tapped one is still running.
    for (QWidget *old : _row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    // The old layout is deleted first because Qt will not install a second layout on a widget that
    // already has one.
    delete _row->layout();
    auto *l = new QHBoxLayout(_row);
    l->setContentsMargins(0, 6, 0, 6);
    l->setSpacing(8);
    _chips = activeChips();
    for (const Chip &chip : std::as_const(_chips)) {
        // The key is copied into the lambda because chip refers into _chips, which the next
        // rebuild replaces.
        const QString key = chip.key;
        auto *w = new FilterChip(chip.label, [this, key] { remove(key); }, _row);
        w->setObjectName(chipObjectName(key));
        l->addWidget(w);
    }
    // The trailing stretch packs the chips at the start of the row.
    l->addStretch(1);
    setVisible(!_chips.isEmpty());
}

} // namespace korvel
