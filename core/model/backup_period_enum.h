#pragma once
// How often the automatic backup runs; its days are stored in the preference backupPeriod.
#include "model/enum_names.h"

namespace korvel {

enum class BackupPeriodEnum { daily, weekly, monthly };

template <>
struct EnumInfo<BackupPeriodEnum> {
    static constexpr std::string_view typeName = "BackupPeriodEnum";
    static constexpr std::array<std::string_view, 3> names{"daily", "weekly", "monthly"};
};

// 1, 7, 30.
int backupPeriodDays(BackupPeriodEnum period);
// From the stored days: 7 weekly, 30 monthly, any other value daily.
BackupPeriodEnum backupPeriodFromDays(qint64 days);
QString backupPeriodPersianName(BackupPeriodEnum period);
// The catalogue text in the live language.
QString backupPeriodText(BackupPeriodEnum period);

} // namespace korvel
