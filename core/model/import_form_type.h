#pragma once
// Where a group came from; stored by name in the imported_from columns.
#include "model/enum_names.h"

namespace korvel {

enum class ImportFormType { none, excel, tobrin, mirosta };

template <>
struct EnumInfo<ImportFormType> {
    static constexpr std::string_view typeName = "ImportFormType";
    static constexpr std::array<std::string_view, 4> names{"none", "excel", "tobrin", "mirosta"};
};

// The code the older generation of the application used: "", "EXCEL", "TOBRIN", "MIROSTA".
QString importFormLegacyCode(ImportFormType type);

} // namespace korvel
