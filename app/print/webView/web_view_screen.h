#pragma once
// The last screen of a print: renders the chosen template, shows the page from the report server,
// prints it (system dialog) and runs the template's exports, whose files go to Downloads. The
// "pdf" export is the application's own: the page printed to a text PDF. Until the page has
// loaded, a loading panel stands in its place.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "shared/failure_model.h"

namespace korvel {

class AppButton;
class ReportWebView;
class TemplateController;

class WebViewScreen : public QWidget {
    Q_OBJECT
public:
    // controller: the print's, handed over by the page that opened this one; none makes one
    // this page owns.
    explicit WebViewScreen(QPointer<TemplateController> controller = {}, QWidget *parent = nullptr);

    ReportWebView *webView() const { return _web; }
    // Renders and loads the page; the error page on failure.
    QCoro::Task<void> init();
    void printReport();
    void exportTo(const QString &key);
    void openExportSheet();
    void close();
    // Prints the page to "<template title>.pdf" in Downloads and says where it went.
    QCoro::Task<void> exportPdf();
    // The panel shown while the report renders and loads.
    QWidget *loadingPanel() const { return _loadingPanel; }

signals:
    void rendered(bool ok);
    void fileSaved(const QString &path);
    void exportFailed();

private:
    QCoro::Task<void> handleFileDownload(QString base64, QString fileName, QString mimeType);
    // Copies the file into Downloads (the confirmation names it); its new path.
    QCoro::Task<Result<QString>> saveToDownloads(QString cachedFile);
    void updateLoading();

    QPointer<TemplateController> _c;
    ReportWebView *_web;
    QWidget *_loadingPanel = nullptr;
    AppButton *_export = nullptr;
    AppButton *_print = nullptr;
    bool _pageShown = false;
};

} // namespace korvel
