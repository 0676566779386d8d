#pragma once
// The settlement between one cheque group and one invoice group: how far apart their raas dates
// lie and which comes first, how their totals compare, and the interest the distance is worth at
// a monthly rate the user changes with the percent editor; a text summary to the clipboard and the
// print through the report templates. The calculation is made once, from the groups it was given;
// a group without a raas is refused with the calculator's message instead of any figure.
#include <QWidget>
#include <optional>

#include "calculators/settlement_calculator.h"
#include "report/template_data_model.h"

class QLabel;

namespace korvel {

class AppText;
class NumericProfitWidget;

class SettlementResultWidget : public QWidget {
    Q_OBJECT
public:
    SettlementResultWidget(ChequeGroupListModel chequeGroup, FactorGroupListModel factorGroup, QWidget *parent = nullptr);

    bool isRefused() const { return !_calculator.has_value(); }
    QString refusal() const { return _refusal; }
    const std::optional<SettlementCalculator> &calculator() const { return _calculator; }
    double interest() const { return _interest; }
    void setInterest(double percent);

    // raas dates' Julian days, cheque minus invoice; negative when the cheques come first.
    qint64 dayDifference() const;
    double calculatedInterest() const;
    bool isExpedited() const { return dayDifference() < 0; }

    QString raasDateText(bool showSeparatorWord = true) const;
    QString priceDifferenceText() const;
    // The interest card as plain text, its spans joined as they are shown.
    QString interestText() const;
    QString shareText() const;
    TemplateDataModel printData() const;

    void onShare();
    // Through the global print entry; false when refused (no permission, no navigator).
    bool gotoPrint();

    NumericProfitWidget *rateEditor() const { return _rate; }
    QWidget *shareButton() const { return _share; }
    QWidget *printButton() const { return _print; }

private:
    void refreshInterest();
    QString raasLine(const ChequeRaasCalculator &calc) const;
    QString raasLine(const FactorRaasCalculator &calc) const;

    ChequeGroupListModel _chequeGroup;
    FactorGroupListModel _factorGroup;
    std::optional<SettlementCalculator> _calculator;
    QString _refusal;
    double _interest = 0;
    NumericProfitWidget *_rate = nullptr;
    QLabel *_interestCard = nullptr;
    QWidget *_share = nullptr;
    QWidget *_print = nullptr;
};

} // namespace korvel
