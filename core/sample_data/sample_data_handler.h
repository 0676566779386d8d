#pragma once
// Seeds a personal workspace, the first time it is used, with example cheque and invoice groups,
// their rows and an image for each group, from the sample-data documents among the assets; and
// the developer tools that add random groups.
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

#include "workspace_model/workspace_model.h"

namespace korvel {

class SampleDataHandler {
public:
    // One run at a time for the whole process: a call while a run is going joins it. Never
    // fails: a failed run rolls back, is logged, and leaves the workspace's flag unset so the
    // next trigger tries again. The callers check the flag and the workspace kind.
    static QCoro::Task<void> insertSampleData();

    // The callers' rule: a personal workspace that was never seeded is seeded (waiting for the
    // run); a team workspace never is. True when a run was started. The "inserted" mark lives
    // in the workspace's folder (seededMarkFile), so it goes wherever the database goes and a
    // preferences file kept aside cannot make a second run; the older flag "isSampleDataInsert"
    // still counts and is carried over into the folder.
    static QCoro::Task<bool> seedIfNeeded(std::optional<WorkspaceModel> workspace);

    // The mark file of a workspace folder: "sample_data_inserted".
    static QString seededMarkFile(const QString &workspaceFolder);
    static bool isSeeded(const QString &workspaceFolder);

    // One run, synchronously, in one transaction; throws on the first error (after rollback).
    static void insertSampleDataNow();

    // The assets folder: data/assets beside the program.
    static QString assetsFolder();

    // Developer tools: random groups with two to four rows each, each group in its own writes.
    static QCoro::Task<void> insertRandomChequeGroups(int groupCount = 5);
    static QCoro::Task<void> insertRandomFactorGroups();

    // The epoch ms of now with its month advanced by `months`, the day carrying into the next
    // month when the target month is shorter (31 January + 1 month = 3 March), time kept.
    static qint64 advanceMonths(qint64 nowMs, int months);
};

} // namespace korvel
