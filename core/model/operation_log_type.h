#pragma once
// The kind of a statement and of an operation-log entry.
#include "model/enum_names.h"

namespace korvel {

// `delete` is a C++ keyword, hence delete_; its name is still "delete".
enum class OperationLogType { insert, update, delete_, softDelete, select, custom, batch, transaction };

template <>
struct EnumInfo<OperationLogType> {
    static constexpr std::string_view typeName = "OperationLogType";
    static constexpr std::array<std::string_view, 8> names{"insert", "update", "delete", "softDelete",
                                                           "select", "custom", "batch",  "transaction"};
};

} // namespace korvel
