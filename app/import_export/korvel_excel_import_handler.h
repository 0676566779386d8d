#pragma once
// The import of cheque or invoice groups from a workbook the user picks: the file dialog, the
// reader, storing every sheet as a group in one transaction, and the toasts that tell how it went.
// The group lists learn of new groups through ImportedGroupsRevision.
#include <QString>

class QWidget;

namespace korvel {

namespace platform {
class FileSelectorChannel;
}

class KorvelExcelImportHandler {
public:
    enum class Outcome { cancelled, refused, notStored, stored };

    // Asks for one .xlsx file, then imports it.
    static Outcome readChequesExcel(QWidget *context);
    static Outcome readFactorsExcel(QWidget *context);

    // The import of a chosen file.
    static Outcome importChequesFile(const QString &path, QWidget *context);
    static Outcome importFactorsFile(const QString &path, QWidget *context);

    // The file dialog used instead of the host's; none restores the host's. For tests.
    static void setFileSelector(platform::FileSelectorChannel *selector);
};

} // namespace korvel
