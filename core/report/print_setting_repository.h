#pragma once
// Reads and writes the workspace's print configuration row, and makes sure one exists.
#include "model/records/print_config.h"
#include "report/report_print_config.h"
#include "shared/failure_model.h"

#include <optional>
#include <utility>

namespace korvel {

class PrintSettingRepository {
public:
    using Stored = std::optional<std::pair<QString, ReportPrintConfig>>; // (row uuid, record)

    // The first live row; nothing when there is none. A text that is not a JSON object is a failure.
    Result<Stored> getConfig() const;
    Result<QString> insertConfig(const PrintConfigEntityCompanion &row) const;
    Result<void> updateConfig(const PrintConfigEntityCompanion &row) const;
    // The partial row that replaces the record of row uuid.
    static PrintConfigEntityCompanion configUpdateDto(const QString &uuid, const ReportPrintConfig &config);
};

class PrintConfigHandler {
public:
    explicit PrintConfigHandler(PrintSettingRepository repository = {}) : _repository(repository) {}

    // The default row with a fresh uuid.
    static PrintConfigEntityCompanion configInsertDto();

    // Ensures the mounted workspace has a print configuration and returns it. The look and the
    // insert run in one transaction with no wait between them, so two ensures never make two rows.
    Result<PrintSettingRepository::Stored> getConfig() const;

private:
    PrintSettingRepository _repository;
};

} // namespace korvel
