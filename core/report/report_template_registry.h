#pragma once
// The report template packages: ZIP files among the assets, each extracted into a folder of its
// own under "report_templates" in the documents folder, and listed from there.
#include "report/report_template_model.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <vector>

namespace korvel {

class ReportTemplateRegistry {
public:
    // Per-package limits: a package beyond them is refused whole.
    static constexpr qint64 maxEntryBytes = 32ll * 1024 * 1024;
    static constexpr qint64 maxPackageBytes = 128ll * 1024 * 1024;
    static constexpr int maxEntries = 4096;

    // assetFolder: the folder that holds the "*.zip" packages; templatesFolder: where they are
    // extracted (by default "report_templates" in the documents folder).
    ReportTemplateRegistry(QString assetFolder, LocaleProvider localeProvider, QString templatesFolder = QString());

    // Extracts every package whose folder has no "version.txt" (all of them when forced). Throws
    // on the first failure; the packages before it stay extracted.
    QCoro::Task<void> ensureExtracted(bool forceExtract = false);
    void ensureExtractedNow(bool forceExtract = false);

    // Every readable template by display order; throws when a description cannot be read.
    std::vector<ReportTemplateModel> getAll();
    std::vector<ReportTemplateModel> getByCategory(const QString &templateCategory);
    // The folder of a template; throws std::logic_error before the folder was resolved.
    QString extractedPathFor(const QString &templateId) const;

    // Extracts one package into its folder: the folder is emptied first so nothing of an earlier
    // version survives; entries that would land outside it and symbolic links are skipped.
    static void extractPackage(const QString &zipPath, const QString &targetFolder);

    static QString defaultTemplatesFolder();
    QString assetFolder() const { return _assetFolder; }

private:
    QString resolveFolder();

    QString _assetFolder;
    LocaleProvider _localeProvider;
    QString _configuredFolder;
    QString _templatesFolder; // empty until resolved
};

} // namespace korvel
