/*
 * Builds the summary card of a list report: a title over a rounded card of rows. Each row holds a
 * label, a dotted leader that stretches to fill the gap, and a bold value. Without a report it
 * shows the title and a centred "no cheque submitted" text instead and makes no card. Each row
 * added also records its label and value text in _rows, in the order shown.
 */
#include "_zv_shared/widgets/list_report_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "_zv_shared/widgets/app_text.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// The dotted leader between a label and its value: dots 2 long, gaps 2, 1 thick.
class DottedLeader : public QWidget {
public:
    DottedLeader()
    {
        setMinimumWidth(16);
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int y = height() / 2;
        const QColor c = appTheme().dividerColor();
        // Dots 2 wide start every 4 pixels, and the test stops before a dot would be cut at the
        // right edge. For example, width 10 draws dots at x 0 and 4.
        for (int x = 0; x + 2 <= width(); x += 4)
            p.fillRect(QRect(x, y, 2, 1), c);
    }
};

class ReportCard : public QWidget {
public:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appTheme().colors().surfaceVariantColor);
        p.drawRoundedRect(rect(), 12, 12);
    }
};

bool isEpoch(const QDateTime &d)
{
    // Both an invalid date and the Unix epoch count as no value.
    return !d.isValid() || d.toMSecsSinceEpoch() == 0;
}

} // namespace

QString ListReportWidget::groupThousands(const QString &wholeNumber)
{
    // Example: " -1250000.75" trims, drops ".75", strips the sign, gets a comma before each digit
    // whose remaining count is a multiple of 3, giving "1,250,000", and takes the sign back.
    QString digits = wholeNumber.trimmed();
    const int dot = digits.indexOf('.');
    if (dot >= 0)
        digits.truncate(dot);
    const bool negative = digits.startsWith('-');
    if (negative)
        digits.remove(0, 1);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // i > 0 keeps a comma from leading when the digit count is a multiple of 3, as in "125000"
        // to "125,000".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return negative ? '-' + out : out;
}

ListReportWidget::ListReportWidget(std::optional<ListReportModel> report, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);
    if (!report) {
        col->addStretch(1);
        _title = AppText::titleLarge(title);
        col->addWidget(_title);
        // 16 plus 24 of space separate the title from the empty-state text.
        col->addSpacing(16 + 24);
        _empty = new AppText(S::current().noChequeSubmitted(), {.textAlign = Qt::AlignHCenter});
        col->addWidget(_empty);
        col->addSpacing(24);
        col->addStretch(1);
        return;
    }
    _title = AppText::titleLarge(title);
    col->addWidget(_title);
    col->addSpacing(16);
    _card = new ReportCard;
    auto *rows = new QVBoxLayout(_card);
    rows->setContentsMargins(16, 8, 16, 8);
    rows->setSpacing(0);
    col->addWidget(_card);
    // The stretch after the card keeps it at its content height, at the top.
    col->addStretch(1);
    const S &s = S::current();
    // Amounts are compared as text, so only the exact string "0" leaves the row out.
    if (report->leastPrice != QLatin1String("0"))
        addRow(s.leastPrice(), groupThousands(report->leastPrice), true);
    if (report->mostPrice != QLatin1String("0"))
        addRow(s.mostPrice(), groupThousands(report->mostPrice), true);
    if (!isEpoch(report->leastDate))
        addRow(s.leastDate(), DateTimeUtils::getFullDateFormat(JalaliDate::fromLocalDateTime(report->leastDate)), false);
    if (!isEpoch(report->mostDate))
        addRow(s.mostDate(), DateTimeUtils::getFullDateFormat(JalaliDate::fromLocalDateTime(report->mostDate)), false);
}

void ListReportWidget::addRow(const QString &label, const QString &value, bool isCurrency)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    row->addWidget(AppText::bodyMedium(label, {.maxLines = 1}), 0, Qt::AlignVCenter);
    row->addWidget(new DottedLeader, 1, Qt::AlignVCenter);
    AppText::Options vo;
    vo.style = appTheme().textStyle(AppTextEnum::titleSmall).withWeight(700);
    vo.maxLines = 1;
    // Only the price rows pass isCurrency, which AppText receives as an option.
    vo.isCurrency = isCurrency;
    row->addWidget(new AppText(value, vo), 0, Qt::AlignVCenter);
    // _card's layout is the QVBoxLayout made in the constructor, which calls addRow only after
    // creating the card.
    static_cast<QVBoxLayout *>(_card->layout())->addLayout(row);
    _rows.append({label, value});
}

} // namespace korvel
