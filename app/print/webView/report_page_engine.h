#pragma once
// What the report preview asks of its web engine. The engine (Qt WebEngine with its OpenGL share
// context and Qt Quick) lives in the library korvel_report_view, which the app module loads only
// when the first preview opens, so that a start without a report maps none of it. This header is
// all the two share; it needs nothing beyond Qt Core and Gui.
#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

namespace korvel {

class ReportPageEngine {
public:
    // How the engine reports back; every member is set by the creator.
    struct Events {
        std::function<void()> loadStarted;
        std::function<void(bool ok)> loadFinished;
        // The main frame tried to leave the report server for an http or https link.
        std::function<void(const QUrl &)> openExternal;
        // "downloadFile" of the page, its three members already checked to be strings.
        std::function<void(const QString &base64, const QString &fileName, const QString &mimeType)> downloadRequested;
        std::function<void(const QString &filePath, bool success)> pdfPrinted;
    };

    virtual ~ReportPageEngine() = default;

    // The view to lay out. It is a child of the parent the engine was created with and owns the
    // engine: deleting the widget deletes the engine.
    virtual QWidget *widget() = 0;
    // Loads url; every request to origin carries token in "X-Report-Token", and navigation stays
    // on origin.
    virtual void load(const QUrl &url, const QUrl &origin, const QByteArray &token) = 0;
    virtual void setHtml(const QString &html) = 0;
    virtual void runScript(const QString &script, std::function<void(const QVariant &)> done) = 0;
    // The system print dialog, then the page on the chosen printer (a PDF file from the dialog is
    // the engine's own text PDF).
    virtual void printWithDialog() = 0;
    // Starts printing the page to a PDF file; pdfPrinted tells how it ended.
    virtual void printToPdf(const QString &filePath, const QPageLayout &layout) = 0;
    virtual QUrl url() const = 0;
};

// The library's entry point: a new engine whose widget is a child of parent.
using CreateReportPageEngineFn = ReportPageEngine *(*)(QWidget *parent, ReportPageEngine::Events events);
inline constexpr const char *kCreateReportPageEngineSymbol = "korvel_create_report_page_engine";

} // namespace korvel
