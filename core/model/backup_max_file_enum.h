#pragma once
// How many server backups are retained; the count is stored in the preference backupMaxFile.
#include "model/enum_names.h"

namespace korvel {

enum class BackupMaxFileEnum { one, five, ten };

template <>
struct EnumInfo<BackupMaxFileEnum> {
    static constexpr std::string_view typeName = "BackupMaxFileEnum";
    static constexpr std::array<std::string_view, 3> names{"one", "five", "ten"};
};

// 1, 5, 10.
int backupMaxFileCount(BackupMaxFileEnum max);
// From the stored count: 1 one, 5 five, any other value ten.
BackupMaxFileEnum backupMaxFileFromCount(qint64 count);
QString backupMaxFilePersianName(BackupMaxFileEnum max);

} // namespace korvel
