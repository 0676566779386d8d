#pragma once
// Renders a report template into "preview.html" of its folder: builds the render context from
// the records, the print configuration and this print's choices, then runs the template's
// scripts and EJS in a fresh JavaScript runtime. The template may fetch over HTTP (normally the
// local report server) through a bridge that performs each request from the application.
#include "report/report_print_config.h"
#include "report/report_template_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>

namespace korvel {

class JsRuntime;
class ReportTemplateRegistry;

class ReportRenderException : public std::runtime_error {
public:
    explicit ReportRenderException(const QString &message)
        : std::runtime_error(("ReportRenderException: " + message).toStdString()), _message(message) {}
    QString message() const { return _message; }

private:
    QString _message;
};

// "l10n" of the render metadata, from the interface language.
nlohmann::ordered_json reportL10n(const QString &languageCode);

struct ReportRenderMeta {
    QString appKey = QStringLiteral("korvel");
    QString appSource = QStringLiteral("win64");
    QString buildNumber; // sent when exactly eight digits, else "10000000"
    QString apiServerUrl;
    QString currency, currencyShort;
    int currencyFractionCount = 0;
    std::optional<QString> customTitle; // sent only when it has a non-blank character
    QString languageCode = QStringLiteral("fa");
    QString accessToken;
    // After the token: the printed profile's pictures ("profile_images", data URLs or null) and
    // the labels the page prints beside the profile's texts, in the interface language ("labels").
    nlohmann::ordered_json profileImages;
    nlohmann::ordered_json labels;
    nlohmann::ordered_json toJson(const PrintProfileModel &options) const;
};

// Time spent in each phase of the last render, for the benchmark and the log.
struct ReportRenderTimings {
    qint64 contextNs = 0;    // runtime, bridge, scripts (ejs) and context
    qint64 javascriptNs = 0; // EJS compile and render, script time between answers
    qint64 ioNs = 0;         // waiting for the bridge's HTTP answers
    int requests = 0;
};

class ReportRenderEngine {
public:
    static constexpr int renderTimeoutMs = 60000;

    explicit ReportRenderEngine(ReportTemplateRegistry *registry) : _registry(registry) {}

    static nlohmann::ordered_json buildDataEnvelope(const QStringList &ids);
    // The render context of the Data model: data, print_config (the chosen profile only, id 0),
    // _meta and template_info.
    static nlohmann::ordered_json buildContext(const nlohmann::ordered_json &data, const ReportRenderMeta &meta,
                                               const ReportPrintConfig &config,
                                               const std::optional<PrintBusinessProfile> &selectedProfile,
                                               const PrintProfileModel &options, const ReportTemplateModel &templateModel);

    // Renders into "preview.html" of the template's folder and returns its path. Nothing is
    // written on failure.
    QCoro::Task<QString> render(nlohmann::ordered_json data, ReportRenderMeta meta, ReportPrintConfig config,
                                std::optional<PrintBusinessProfile> selectedProfile, PrintProfileModel options,
                                ReportTemplateModel templateModel);

    // Runs the scripts, then ejs.render(template, context, {async: true}); the HTML text.
    static QCoro::Task<QString> compileEjs(QString contextJson, QString templateText, QStringList scripts,
                                           ReportRenderTimings *timings = nullptr);

    const ReportRenderTimings &lastTimings() const { return _timings; }

private:
    ReportTemplateRegistry *_registry;
    ReportRenderTimings _timings;
};

// How long a request of the fetch bridge may go without any progress (nothing sent, no answer
// head, no byte of the answer) before it fails. A long answer that keeps coming is never cut off.
inline constexpr int reportFetchStallTimeoutMs = 15000;

// Installs the fetch bridge (XMLHttpRequest and fetch over "ReportXhrSend") in a runtime; the
// returned function disposes of it: later answers are dropped.
std::function<void()> enableReportFetch(JsRuntime &runtime, ReportRenderTimings *timings = nullptr,
                                        int stallTimeoutMs = reportFetchStallTimeoutMs);

// Tells a render that its promise settled; queued so the runtime is never torn down from inside
// one of its own calls.
class ReportRenderSignal : public QObject {
    Q_OBJECT
signals:
    void settled();
};

} // namespace korvel
