#include "cheque_group/cheque_group_list/view/cheque_group_filter_chips_bar.h"

#include "_zv_shared/widgets/svg_icon.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_row.h"
#include "generated/l10n.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "_zv_shared/core/display_texts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"

namespace korvel {

namespace {

class FilterChip : public QWidget {
public:
    FilterChip(const QString &label, std::function<void()> onRemove, QWidget *parent)
        : QWidget(parent), _onRemove(std::move(onRemove))
    {
        const QColor green = appTheme().colors().primaryColor;
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(10, 4, 10, 4);
        l->setSpacing(6);
        AppTextOptions o;
        o.type = AppTextEnum::labelSmall;
        o.style = appTheme().textStyle(AppTextEnum::labelSmall).withColor(green);
        _label = new AppText(label, o, this);
        l->addWidget(_label);
        l->addWidget(new SvgIcon(QStringLiteral("close"), 12, green, false, this));
        setCursor(Qt::PointingHandCursor);
        setToolTip(label);
    }
    QString label() const { return _label->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor green = appTheme().colors().primaryColor;
        QColor fill = green;
        fill.setAlphaF(0.15);
        p.setPen(QPen(green, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onRemove)
            _onRemove();
    }

private:
    std::function<void()> _onRemove;
    AppText *_label;
};

QString dateText(const QDateTime &d) { return DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromLocalDateTime(d)); }

} // namespace

ChequeGroupFilterChipsBar::ChequeGroupFilterChipsBar(ChequeGroupListController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("chequeGroupFilterChips"));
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
    connect(controller, &ChequeGroupListController::filterRevisionChanged, this, &ChequeGroupFilterChipsBar::rebuild);
    rebuild();
}

QString ChequeGroupFilterChipsBar::rangeText(const std::optional<QString> &from, const std::optional<QString> &to)
{
    return DisplayTexts::rangeText(from, to);
}

QStringList ChequeGroupFilterChipsBar::chipLabels() const
{
    QStringList out;
    for (auto *chip : _row->findChildren<FilterChip *>(QString(), Qt::FindDirectChildrenOnly))
        out << chip->label();
    return out;
}

void ChequeGroupFilterChipsBar::removeChip(const QString &name)
{
    if (name == QLatin1String("raas"))
        _controller->raasDateRange = {};
    else if (name == QLatin1String("count"))
        _controller->chequeCountRange = {};
    else if (name == QLatin1String("sum"))
        _controller->priceSumRange = {};
    _controller->syncFilterState();
    _controller->getAllGroups(_controller->searchText);
}

void ChequeGroupFilterChipsBar::rebuild()
{
    const S &s = S::current();
    qDeleteAll(_row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete _row->layout();
    auto *l = new QHBoxLayout(_row);
    l->setContentsMargins(0, 6, 0, 6);
    l->setSpacing(8);
    int count = 0;
    auto add = [&](const QString &name, const QString &label) {
        auto *chip = new FilterChip(label, [this, name] { removeChip(name); }, _row);
        chip->setObjectName(name + QStringLiteral("Chip"));
        l->addWidget(chip);
        ++count;
    };
    const auto &r = _controller->raasDateRange;
    if (!r.isOpen())
        add(QStringLiteral("raas"), s.raasDate() + QLatin1Char(' ') +
                                        rangeText(r.from ? std::optional(dateText(*r.from)) : std::nullopt,
                                                  r.to ? std::optional(dateText(*r.to)) : std::nullopt));
    const auto &c = _controller->chequeCountRange;
    if (!c.isOpen())
        add(QStringLiteral("count"), s.chequeCount().remove(QLatin1Char(':')).trimmed() + QLatin1Char(' ') +
                                         rangeText(c.from ? std::optional(QString::number(*c.from)) : std::nullopt,
                                                   c.to ? std::optional(QString::number(*c.to)) : std::nullopt));
    const auto &p = _controller->priceSumRange;
    if (!p.isOpen())
        add(QStringLiteral("sum"), s.priceSum() + QLatin1Char(' ') +
                                       rangeText(p.from ? std::optional(ChequeGroupRow::amountText(*p.from)) : std::nullopt,
                                                 p.to ? std::optional(ChequeGroupRow::amountText(*p.to)) : std::nullopt));
    l->addStretch(1);
    setVisible(count > 0);
}

} // namespace korvel
