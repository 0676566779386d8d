#pragma once
// The last screen of a print: renders the chosen template, shows the page from the report server,
// prints it (system dialog) and runs the template's exports, whose files go to Downloads.
#include <QCoro/QCoroTask>
#include <QWidget>

namespace korvel {

class AppButton;
class ReportWebView;
class TemplateController;

class WebViewScreen : public QWidget {
    Q_OBJECT
public:
    explicit WebViewScreen(QWidget *parent = nullptr);

    ReportWebView *webView() const { return _web; }
    // Renders and loads the page; the error page on failure.
    QCoro::Task<void> init();
    void printReport();
    void exportTo(const QString &key);
    void openExportSheet();
    void close();

signals:
    void rendered(bool ok);
    void fileSaved(const QString &path);

private:
    QCoro::Task<void> handleFileDownload(QString base64, QString fileName, QString mimeType);

    TemplateController *_c;
    ReportWebView *_web;
    AppButton *_export = nullptr;
};

} // namespace korvel
