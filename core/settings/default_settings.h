#pragma once
// The defaults the settings sheets change, each through the live global state (which writes its
// preference and notifies the screens, so open lists recompute their raas at once), and the reset
// of a fixed set of settings to their defaults.
#include <QString>
#include <QStringList>

#include "model/currency_enum.h"
#include "model/round_type.h"
#include "model/settlement_period_model.h"

namespace korvel {

class DefaultSettings {
public:
    static void setPlusInterest(bool value);
    // Keeps the kind, takes the whole part (toward zero) of a finite count; false for anything
    // else (not finite, below 0), which changes nothing.
    static bool setSettlementCount(double count);
    // Keeps the count.
    static void setSettlementKind(SettlementPeriodEnum kind);
    static void setDefaultInterest(double percent);
    static void setCurrency(CurrencyEnum currency);
    static void setRoundType(RoundType type);
    static void setLanguage(const QString &code);

    // The keys the reset removes, in the order it removes them.
    static const QStringList &resetKeys();
    // Removes each reset key (stopping at the first removal that fails, with false), the colour-tag
    // labels and the lock's wrong-entry count, then reads every live setting again so each shows
    // its default at once.
    static bool resetDefaults();
};

} // namespace korvel
