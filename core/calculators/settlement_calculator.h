#pragma once
// The settlement between a cheque group received from a party and an invoice group issued to
// it: how many calendar days apart their raas dates lie, which comes first, how their totals
// compare, and the interest the day difference is worth on the invoice total.
#include <QString>
#include <optional>
#include <stdexcept>

#include "calculators/cheque_raas_calculator.h"
#include "calculators/factor_raas_calculator.h"
#include "utils/jalali_date.h"
#include "model/records/cheque_group_list_model.h"
#include "model/records/factor_group_list_model.h"
#include "shared/failure_model.h"

namespace korvel {

enum class PriceComparison { chequeGreater, factorGreater, equal };

// "PriceComparison.chequeGreater" and so on.
QString priceComparisonText(PriceComparison value);

// A settlement needs both raas dates; a group without one is refused instead of being compared
// against the epoch.
class SettlementRefusedError : public std::runtime_error {
public:
    SettlementRefusedError(RaasAvailability cheque, RaasAvailability factor, const QString &message);
    RaasAvailability chequeAvailability() const { return _cheque; }
    RaasAvailability factorAvailability() const { return _factor; }
    QString message() const { return QString::fromStdString(what()); }

private:
    RaasAvailability _cheque;
    RaasAvailability _factor;
};

class SettlementCalculator {
public:
    // Throws SettlementRefusedError when either group has no raas. The settings are the user's
    // as RaasSettings reads them, or others a caller chooses.
    SettlementCalculator(ChequeGroupListModel chequeGroup, FactorGroupListModel factorGroup, RoundType chequeRoundType,
                         const FactorRaasOptions &factorOptions);

    // The same, answering the refusal as a failure with its localized message.
    static Result<SettlementCalculator> create(ChequeGroupListModel chequeGroup, FactorGroupListModel factorGroup,
                                               RoundType chequeRoundType, const FactorRaasOptions &factorOptions);

    const ChequeGroupListModel &chequeGroup() const { return _chequeGroup; }
    const FactorGroupListModel &factorGroup() const { return _factorGroup; }
    const ChequeRaasCalculator &chequeRaasCalculator() const { return _chequeRaasCalculator; }
    const FactorRaasCalculator &factorRaasCalculator() const { return _factorRaasCalculator; }

    JalaliDate chequeRaasDate() const;
    JalaliDate factorRaasDate() const;
    bool isSameRaasDate() const;
    bool isChequeEarlier() const;
    // Calendar days of the cheque raas minus the invoice raas; negative when the cheques come first.
    qint64 raasDayDifference() const;

    // Sums of the group's amounts, without interest, summed afresh at every call.
    double chequeSum() const;
    double factorSum() const;
    double priceDifference() const;
    PriceComparison priceComparison() const;

    // floor(|day difference| / 30 × invoice total × percent / 100).
    double calculateInterest(double percent) const;

private:
    ChequeGroupListModel _chequeGroup;
    FactorGroupListModel _factorGroup;
    ChequeRaasCalculator _chequeRaasCalculator;
    FactorRaasCalculator _factorRaasCalculator;
};

} // namespace korvel
