#pragma once
// Takes the older app's settings over after a successful migration: reads a filtered settings
// file (see legacy_prefs_normalizer.h), writes each old setting to its key in this system's
// preferences, then refreshes the live settings. Made for one file and dropped afterwards.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "model/currency_enum.h"

namespace korvel {

class SharedPreferencesMigration {
public:
    // Reloads the start-up parameters after the import (the app module registers its own step,
    // which also rebinds the theme and rereads the lock); by default the live settings only.
    static void setStartupParametersReloader(std::function<void()> reload);

    // True when the settings were applied; false when the file is missing, has no "map" element
    // or anything failed (settings written before the failure stay written). Never throws.
    QCoro::Task<bool> applyFrom(QString path);

    CurrencyEnum currency = CurrencyEnum::Rial;

private:
    void note(const QString &key, const QString &value);
    QCoro::Task<void> write();
    static void _refreshLiveSettings();

    std::optional<QString> _pin;
    std::optional<QString> _totalCalculation;
    std::optional<int> _settlementDuration;
    std::optional<QString> _settlementKind; // "daily" or "monthly"
    std::optional<double> _interestFraction;
    std::optional<int> _roundTypeCode;
    std::optional<bool> _months30Days;
    std::optional<bool> _addSignature;
    std::optional<bool> _autoCalculator;
    std::optional<bool> _darkTheme;
};

} // namespace korvel
