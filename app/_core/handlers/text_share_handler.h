#pragma once
// Plain-text summaries of a cheque group or an invoice group for pasting into a messenger, and the
// invitation with the store link. Each operation sets the clipboard and shows a success toast.
#include <QString>

#include "model/records/cheque_group_list_model.h"
#include "model/records/factor_group_list_model.h"

class QWidget;

namespace korvel {

class ChequeRaasCalculator;
class FactorRaasCalculator;

class TextShareHandler {
public:
    static void chequeTextShare(QWidget *context, const ChequeGroupListModel &group, const ChequeRaasCalculator &calc);
    static void factorTextShare(QWidget *context, const FactorGroupListModel &group, const FactorRaasCalculator &calc);
    static void shareAppWithFriends(QWidget *context);

    // The texts themselves; nowMs decides "previous day" against the raas date.
    static QString chequeText(const ChequeGroupListModel &group, const ChequeRaasCalculator &calc, qint64 nowMs);
    static QString factorText(const FactorGroupListModel &group, const FactorRaasCalculator &calc, qint64 nowMs);
    static QString shareAppText();

    static QString _getRaasDate(const ChequeGroupListModel &group, qint64 nowMs);
    static QString _getFactorRaasDate(const FactorRaasCalculator &calc, qint64 nowMs);
    // The store page of this build's source (empty when its prefix is not configured).
    static QString _getShareLink();
};

} // namespace korvel
