/*
 * Builds the placeholders shown instead of a list's content. Each placeholder stacks a badge,
 * texts or a button between two stretches, so the content sits vertically centred. EmptyStateBadge
 * paints its own faint disc behind an SvgIcon in the theme's amount colour. QuenloftBox has no
 * layout: it places its one child by hand in resizeEvent.
 */
#include "_zv_shared/widgets/list_empty_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

QColor emptyBrown()
{
    // Read on every call, so the current theme's amountColor applies.
    return appTheme().colors().amountColor;
}

} // namespace

EmptyStateBadge::EmptyStateBadge(const QString &icon, int iconSize, QWidget *parent) : QWidget(parent)
{
    _icon = new SvgIcon(icon, iconSize, emptyBrown());
    auto *l = new QVBoxLayout(this);
    // 40 on each side plus the icon gives the fixed size below: a 30 icon makes a 110 by 110
    // badge.
    l->setContentsMargins(40, 40, 40, 40);
    l->addWidget(_icon, 0, Qt::AlignCenter);
    setFixedSize(iconSize + 80, iconSize + 80);
}

void EmptyStateBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = emptyBrown();
    // At 5 % opacity the circle is only a faint disc behind the icon.
    c.setAlphaF(0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(rect());
}

ListEmptyWidget::ListEmptyWidget(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->addStretch(1);
    col->addWidget(new EmptyStateBadge(icon, 30), 0, Qt::AlignHCenter);
    col->addSpacing(8);
    AppText::Options to;
    to.textAlign = Qt::AlignHCenter;
    _title = new AppText(title, to);
    col->addWidget(_title);
    col->addSpacing(4);
    _subtitle = AppText::bodySmall(subtitle, to);
    // An empty subtitle still gets a widget, only hidden, so subtitleText() is never null.
    _subtitle->setVisible(!subtitle.isEmpty());
    col->addWidget(_subtitle);
    col->addStretch(1);
}

QSize ListEmptyWidget::sizeHint() const
{
    // As wide as the window and 70 % of its height.
    const QWidget *w = window();
    // The layout's minimum height wins when the content is taller than 70 % of the window. For
    // example, a window 800 high gives 560.
    return {w->width(), std::max(layout()->minimumSize().height(), int(w->height() * 0.7))};
}

NotFoundWidget::NotFoundWidget(const QString &searchText, QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->addStretch(1);
    col->addWidget(new EmptyStateBadge(QStringLiteral("Search"), 40), 0, Qt::AlignHCenter);
    col->addSpacing(16);
    AppText::Options to;
    to.textAlign = Qt::AlignHCenter;
    to.style = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(700);
    _title = new AppText(S::current().notFound(), to);
    col->addWidget(_title);
    if (!searchText.isEmpty()) {
        col->addSpacing(16);
        AppText::Options vo;
        vo.textAlign = Qt::AlignHCenter;
        _value = new AppText(S::current().notFoundForValue(searchText), vo);
        col->addWidget(_value);
    }
    col->addStretch(1);
}

RetryWidget::RetryWidget(std::function<void()> onRetry, QWidget *parent) : QWidget(parent)
{
    auto *l = new QVBoxLayout(this);
    _button = AppButton::outlined(std::move(onRetry), S::current().tryAgain());
    _button->setObjectName(QStringLiteral("tryAgainButton"));
    // The button is at least 140 wide, and wider when its label needs more.
    _button->setFixedWidth(std::max(140, _button->sizeHint().width()));
    l->addStretch(1);
    l->addWidget(_button, 0, Qt::AlignCenter);
    l->addStretch(1);
}

QuenloftBox::QuenloftBox(QWidget *child, std::optional<int> maxWidth, QWidget *parent)
    : QWidget(parent), _child(child), _maxWidth(maxWidth)
{
    // Reparented without a layout, so resizeEvent alone positions the child.
    if (child)
        child->setParent(this);
}

QSize QuenloftBox::sizeHint() const
{
    return _child ? _child->sizeHint() : QSize();
}

void QuenloftBox::resizeEvent(QResizeEvent *)
{
    if (!_child)
        return;
    // Top centre, as wide as the box allows up to the cap.
    const int w = _maxWidth ? std::min(width(), *_maxWidth) : width();
    int h = height();
    // A child whose height depends on width gets at least the height it needs, which may go past
    // the box.
    if (_child->hasHeightForWidth())
        h = std::max(h, _child->heightForWidth(w));
    _child->setGeometry((width() - w) / 2, 0, w, h);
}

} // namespace korvel
