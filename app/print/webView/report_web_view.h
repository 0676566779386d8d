#pragma once
// The embedded web view of the report preview. It loads pages only from the local report server,
// adding the render's token to every request there; other links go to the system browser (http
// and https only); permission requests and bad certificates are refused; the page's own downloads
// are cancelled, files come back only through "downloadFile".
//
// The web engine behind it (Qt WebEngine, its OpenGL share context, Qt Quick) is the library
// korvel_report_view beside the app module, loaded when the first view is made: a session that
// opens no report never maps it. When the library cannot be loaded the view says so in place of
// the page and every load fails with that text.
#include <QCoro/QCoroTask>
#include <QPageLayout>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class QLabel;

namespace korvel {

class ReportPageEngine;

class ReportWebView : public QWidget {
    Q_OBJECT
public:
    explicit ReportWebView(QWidget *parent = nullptr);
    ~ReportWebView() override;

    // Loads a page of the report server; the token goes in "X-Report-Token" of every request
    // to that origin.
    void loadReport(const QUrl &url, const QString &accessToken);
    // A minimal page with the error's text, escaped.
    void showError(const QString &text);
    void runScript(const QString &script, std::function<void(const QVariant &)> done = {});
    // The system print dialog, then the page on the chosen printer. Printing to a PDF file from
    // the dialog writes the same text PDF as printToPdf, not a picture of the page.
    void printWithDialog();
    // Prints the page to a PDF file of text with its fonts embedded, on the paper of the print
    // ("a4", "a5_landscape", "thermal80", ...; anything else is A4); true when the file was written.
    QCoro::Task<bool> printToPdf(QString filePath, QString paper = QStringLiteral("a4"));
    // The page size and orientation of a paper text.
    static QPageLayout pageLayoutFor(const QString &paper);
    bool isLoading() const { return _loading; }
    QUrl url() const;

    // How an outside link is opened (the system browser by default); replaceable for tests.
    static void setExternalOpener(std::function<bool(const QUrl &)> opener);

signals:
    void loadingChanged(bool loading);
    void loadFailed(const QString &text);
    // "downloadFile" of the page, with the three members checked to be strings.
    void downloadRequested(const QString &base64, const QString &fileName, const QString &mimeType);
    void pdfPrinted(const QString &filePath, bool success);
    void loaded(bool ok);

private:
    void failWithoutEngine();

    ReportPageEngine *_engine = nullptr;
    QLabel *_engineMissing = nullptr;
    bool _loading = false;
};

} // namespace korvel
