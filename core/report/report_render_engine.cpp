/*
 * Renders a report template into an HTML file. render reads template.ejs and any render_js scripts
 * from the template's extracted folder and builds the context: data, the print config narrowed to
 * one profile, meta and template info. compileEjs evaluates these in a fresh JsRuntime, starts an
 * asynchronous EJS render and waits for a settle callback or a time-out. Network calls made by the
 * page's scripts go through FetchBridge: the XMLHttpRequest and fetch shims post each request to
 * native code, which sends it with Qt's network manager and answers by evaluating a callback
 * script. The result is written as preview.html, readable by the user alone.
 */
#include "report/report_render_engine.h"

#include "report/js_runtime.h"
#include "report/report_template_registry.h"
#include "utils/private_files.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>

namespace korvel {

using Json = nlohmann::ordered_json;

namespace {

// Request ids start at 0. The message array's order (method, url, headers, body, id) is the one
// FetchBridge::send reads back.
const char *kPrelude = R"JS(
var xhrRequests = {};
var __reportXhrId = -1;
function __reportXhrSendNative(method, url, headers, body, callback) {
  __reportXhrId += 1;
  xhrRequests[__reportXhrId] = { callback: callback };
  __reportPostMessage("ReportXhrSend", JSON.stringify([method, url, headers, body, __reportXhrId]));
}
)JS";

// A minimal XMLHttpRequest: no response headers, and abort only suppresses the callback. On an
// answer it fires readystatechange, then load or error, then loadend.
const char *kXhrShim = R"JS(
(function (g) {
  function XMLHttpRequest() {
    this.readyState = 0; this.status = 0; this.statusText = ''; this.responseText = ''; this.response = '';
    this.responseType = ''; this._headers = []; this._listeners = {};
    this.onload = null; this.onerror = null; this.onreadystatechange = null; this.onloadend = null;
  }
  XMLHttpRequest.UNSENT = 0; XMLHttpRequest.OPENED = 1; XMLHttpRequest.DONE = 4;
  XMLHttpRequest.prototype.open = function (method, url) { this._method = method; this._url = url; this.readyState = 1; };
  XMLHttpRequest.prototype.setRequestHeader = function (k, v) { this._headers.push([String(k), String(v)]); };
  XMLHttpRequest.prototype.getAllResponseHeaders = function () { return ''; };
  XMLHttpRequest.prototype.getResponseHeader = function () { return null; };
  XMLHttpRequest.prototype.abort = function () { this._aborted = true; };
  XMLHttpRequest.prototype.addEventListener = function (t, f) { (this._listeners[t] = this._listeners[t] || []).push(f); };
  XMLHttpRequest.prototype._fire = function (t) {
    var ev = { type: t, target: this };
    if (typeof this['on' + t] === 'function') this['on' + t](ev);
    (this._listeners[t] || []).forEach(function (l) { l.call(this, ev); }, this);
  };
  XMLHttpRequest.prototype.send = function (body) {
    var self = this;
    __reportXhrSendNative(this._method || 'GET', String(this._url), this._headers,
      body === undefined || body === null ? null : String(body),
      function (res, text, error) {
        if (self._aborted) return;
        self.readyState = 4; self.status = res.statusCode; self.statusText = res.statusText; self.responseText = text;
        if (self.responseType === 'json') { try { self.response = JSON.parse(text); } catch (e) { self.response = null; } }
        else self.response = text;
        self._fire('readystatechange');
        self._fire(error === null ? 'load' : 'error');
        self._fire('loadend');
      });
  };
  g.XMLHttpRequest = XMLHttpRequest;
})(globalThis);
)JS";

// fetch is built on the shim above, with headers as an object or as pairs. It rejects only when
// the transport fails; an HTTP error status still resolves, with ok false.
const char *kFetchShim = R"JS(
(function (g) {
  function Response(status, statusText, body) {
    this.status = status; this.statusText = statusText; this.ok = status >= 200 && status < 300; this._body = body;
    this.headers = { get: function () { return null; } };
  }
  Response.prototype.text = function () { return Promise.resolve(this._body); };
  Response.prototype.json = function () { var b = this._body; return new Promise(function (r) { r(JSON.parse(b)); }); };
  g.fetch = function (input, init) {
    init = init || {};
    return new Promise(function (resolve, reject) {
      var xhr = new XMLHttpRequest();
      xhr.open(init.method || 'GET', typeof input === 'string' ? input : input.url);
      var h = init.headers || {};
      if (Array.isArray(h)) h.forEach(function (p) { xhr.setRequestHeader(p[0], p[1]); });
      else Object.keys(h).forEach(function (k) { xhr.setRequestHeader(k, h[k]); });
      xhr.onload = function () { resolve(new Response(xhr.status, xhr.statusText, xhr.responseText)); };
      xhr.onerror = function () { reject(new TypeError('Network request failed')); };
      xhr.send(init.body === undefined ? null : init.body);
    });
  };
})(globalThis);
)JS";

// The bridge of one runtime; lives until disposed.
struct FetchBridge {
    JsRuntime *runtime;
    ReportRenderTimings *timings;
    int stallTimeoutMs = reportFetchStallTimeoutMs;
    // Owned by the bridge and deleted by the dispose function returned from enableReportFetch.
    QNetworkAccessManager *client = new QNetworkAccessManager;
    // Once set, send and deliver do nothing, so no callback reaches a runtime being torn down.
    bool disposed = false;

    // The registry entry is removed before the callback runs, so a second answer for the same id
    // finds nothing. The head is spliced in as JSON text, and body and error go through
    // scriptString.
    void deliver(qint64 id, int status, const QString &statusText, const QString &body, const std::optional<QString> &error)
    {
        if (disposed)
            return;
        Json head = Json::object();
        head["statusCode"] = status;
        head["statusText"] = statusText.toStdString();
        head["responseHeaders"] = Json::array();
        const QString script = QStringLiteral("(function(){var r=globalThis.xhrRequests[%1];delete globalThis.xhrRequests[%1];"
                                              "if(r)r.callback(%2, %3, %4);})();")
                                   .arg(id)
                                   .arg(QString::fromStdString(head.dump()), JsRuntime::scriptString(body),
                                        error ? JsRuntime::scriptString(*error) : QStringLiteral("null"));
        // Time spent in the page's callback counts as JavaScript, not network.
        QElapsedTimer t;
        t.start();
        runtime->evaluate(script);
        if (timings)
            timings->javascriptNs += t.nsecsElapsed();
    }

    void send(const QString &messageJson)
    {
        // Parsing without exceptions: malformed text yields a discarded value that fails the test
        // below.
        const Json a = Json::parse(messageJson.toStdString(), nullptr, false);
        // Without an integer id at index 4, no callback could be matched, so the message is
        // dropped.
        if (!a.is_array() || a.size() < 5 || !a[4].is_number_integer())
            return;
        const qint64 id = a[4].get<qint64>();
        // A missing method becomes "get", and upper-casing turns it into "GET".
        const QString method = (a[0].is_string() ? QString::fromStdString(a[0].get<std::string>()) : QStringLiteral("get")).toUpper();
        const QUrl url(a[1].is_string() ? QString::fromStdString(a[1].get<std::string>()) : QString());
        QNetworkRequest request(url);
        // No time-out of Qt's own: the watchdog below knows what progress is.
        request.setTransferTimeout(0);
        // Header pairs that are not two strings are skipped silently.
        if (a[2].is_array())
            for (const Json &pair : a[2])
                if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                    request.setRawHeader(QByteArray::fromStdString(pair[0].get<std::string>()),
                                         QByteArray::fromStdString(pair[1].get<std::string>()));
        QByteArray body;
        // A null body from the page means a request without a body.
        const bool hasBody = a[3].is_string();
        if (hasBody)
            body = QByteArray::fromStdString(a[3].get<std::string>());
        if (timings)
            ++timings->requests;
        // sendCustomRequest accepts any verb, so the page's method is passed on as it is.
        QNetworkReply *reply = hasBody ? client->sendCustomRequest(request, method.toLatin1(), body)
                                       : client->sendCustomRequest(request, method.toLatin1());
        // The time-out guards a request that has stopped moving, not a large or slow answer: every
        // byte sent or received, and the answer's head, start the wait again.
        auto *watchdog = new QTimer(reply);
        watchdog->setSingleShot(true);
        watchdog->setInterval(stallTimeoutMs);
        // Shared, because it must tell the finished handler whether the abort came from the
        // watchdog.
        auto stalled = std::make_shared<bool>(false);
        QObject::connect(watchdog, &QTimer::timeout, reply, [reply, stalled] {
            *stalled = true;
            reply->abort();
        });
        const auto progressed = [watchdog] { watchdog->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, watchdog, progressed);
        QObject::connect(reply, &QNetworkReply::downloadProgress, watchdog, progressed);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, watchdog, progressed);
        QObject::connect(reply, &QNetworkReply::readyRead, watchdog, progressed);
        watchdog->start();
        // finished also fires after the watchdog's abort, so every request gets exactly one answer
        // unless disposed.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, id, stalled, watchdog] {
            watchdog->stop();
            // Deferred, because this runs inside the reply's own signal.
            reply->deleteLater();
            if (disposed)
                return;
            if (*stalled) {
                // Status 0 with an error makes the shim fire "error". Example: a 1500 ms stall
                // time-out reads "for 1.5 s".
                deliver(id, 0, QString(), QString(),
                        QStringLiteral("The request made no progress for %1 s").arg(double(stallTimeoutMs) / 1000.0));
                return;
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // No HTTP status means the connection itself failed (DNS, refused, aborted).
            if (!status.isValid()) {
                deliver(id, 0, QString(), QString(), reply->errorString());
                return;
            }
            const QByteArray bytes = reply->readAll();
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString text = decoder(bytes);
            // The status is kept but the body is dropped, and the error makes the shim fire
            // "error".
            if (decoder.hasError()) {
                deliver(id, status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), QString(),
                        QStringLiteral("The answer is not valid UTF-8"));
                return;
            }
            // Any HTTP status, 404 included, is delivered as a load with no error.
            deliver(id, status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), text, std::nullopt);
        });
    }
};

QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportRenderException(QStringLiteral("Cannot read ") + path);
    return QString::fromUtf8(f.readAll());
}

} // namespace

std::function<void()> enableReportFetch(JsRuntime &runtime, ReportRenderTimings *timings, int stallTimeoutMs)
{
    // The dispose function holds the bridge strongly, while the runtime's function holds it
    // weakly: once disposed, posted messages are ignored.
    auto bridge = std::make_shared<FetchBridge>();
    bridge->runtime = &runtime;
    bridge->timings = timings;
    // Clamped to at least 1 ms.
    bridge->stallTimeoutMs = std::max(1, stallTimeoutMs);
    runtime.evaluate(QString::fromUtf8(kPrelude));
    runtime.evaluate(QString::fromUtf8(kXhrShim));
    // Registered before the fetch shim is evaluated, and only "ReportXhrSend" messages are
    // handled.
    runtime.setFunction(QStringLiteral("__reportPostMessage"), [weak = std::weak_ptr<FetchBridge>(bridge)](const QStringList &args) {
        const auto b = weak.lock();
        if (b && !b->disposed && args.size() >= 2 && args[0] == QLatin1String("ReportXhrSend"))
            b->send(args[1]);
    });
    runtime.evaluate(QString::fromUtf8(kFetchShim));
    // Calling dispose twice does nothing the second time.
    return [bridge] {
        if (bridge->disposed)
            return;
        bridge->disposed = true;
        delete bridge->client; // aborts what is still running; those answers are dropped
        bridge->client = nullptr;
    };
}

Json reportL10n(const QString &languageCode)
{
    static const QStringList locales = {"en", "fa", "tr", "ar", "es", "de"};
    // An unlisted code falls back to fa.
    const QString locale = locales.contains(languageCode) ? languageCode : QStringLiteral("fa");
    // Calendar and numerals follow the requested code, direction the fallback. Example: "ru" gives
    // locale fa, gregorian, latin numerals and rtl.
    const bool fa = languageCode == QLatin1String("fa");
    Json o = Json::object();
    o["locale"] = locale.toStdString();
    o["calendar"] = fa ? "jalali" : "gregorian";
    o["numerals"] = fa ? "local" : "latin";
    o["direction"] = (locale == QLatin1String("fa") || locale == QLatin1String("ar")) ? "rtl" : "ltr";
    return o;
}

Json ReportRenderMeta::toJson(const PrintProfileModel &options) const
{
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    Json o = Json::object();
    o["app_key"] = appKey.toStdString();
    o["app_source"] = appSource.toStdString();
    // Only exactly eight digits pass: "123" becomes "10000000".
    o["app_version"] = eightDigits.match(buildNumber).hasMatch() ? buildNumber.toStdString() : std::string("10000000");
    o["api_server_url"] = apiServerUrl.toStdString();
    o["dev_mode"] = false;
    o["currency"] = currency.toStdString();
    o["currency_short"] = currencyShort.toStdString();
    o["currency_fraction_count"] = currencyFractionCount;
    o["selected_profile_id"] = 0;
    // A blank or whitespace-only title is sent as null.
    if (customTitle && !customTitle->trimmed().isEmpty())
        o["custom_title"] = customTitle->toStdString();
    else
        o["custom_title"] = nullptr;
    o["show_export_buttons"] = false;
    o["filter_params_summary"] = Json::array();
    o["l10n"] = reportL10n(languageCode);
    o["selected_paper"] = options.paper.toStdString();
    o["selected_font"] = options.font.toStdString();
    o["selected_font_size"] = reportFontSizeWire(options.fontSize).toStdString();
    o["access_token"] = accessToken.toStdString();
    // Anything but an object is replaced by an empty object, so the page can always index these.
    o["profile_images"] = profileImages.is_object() ? profileImages : Json::object();
    o["labels"] = labels.is_object() ? labels : Json::object();
    return o;
}

// An empty filter and the ids as strings, in the given order.
Json ReportRenderEngine::buildDataEnvelope(const QStringList &ids)
{
    Json o = Json::object();
    o["filter"] = Json::object();
    Json arr = Json::array();
    for (const QString &id : ids)
        arr.push_back(id.toStdString());
    o["ids"] = arr;
    return o;
}

Json ReportRenderEngine::buildContext(const Json &data, const ReportRenderMeta &meta, const ReportPrintConfig &config,
                                      const std::optional<PrintBusinessProfile> &selectedProfile,
                                      const PrintProfileModel &options, const ReportTemplateModel &templateModel)
{
    // Without a selection the active profile is printed. Its id is forced to 0 to match
    // selected_profile_id in the meta.
    PrintBusinessProfile printed = selectedProfile.value_or(config.activeProfile());
    printed.id = 0;
    Json printConfig = config.toJson();
    // Only the printed profile reaches the page; the other stored profiles are left out.
    printConfig["profiles"] = Json::array({printed.toJson()});
    Json o = Json::object();
    o["data"] = data.is_object() ? data : Json::object();
    o["print_config"] = printConfig;
    o["_meta"] = meta.toJson(options);
    o["template_info"] = templateModel.toRenderJson();
    return o;
}

QCoro::Task<QString> ReportRenderEngine::compileEjs(QString contextJson, QString templateText, QStringList scripts,
                                                    ReportRenderTimings *timings)
{
    QElapsedTimer phase;
    phase.start();
    JsRuntime runtime;
    const std::function<void()> dispose = enableReportFetch(runtime, timings);
    // Declared after the runtime, so the bridge is disposed before the runtime goes away, on every
    // exit including throws.
    struct Disposer {
        const std::function<void()> &fn;
        ~Disposer() { fn(); }
    } disposer{dispose};

    // Scripts run in the order given, which render sorts by file name.
    for (const QString &script : std::as_const(scripts))
        runtime.evaluate(script); // results and errors are the scripts' own business

    // Backslashes are escaped first; otherwise the backslashes added for ` and ${ would be
    // doubled. Example: a`b becomes a\`b inside the template literal.
    QString escaped = templateText;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("`"), QLatin1String("\\`"));
    escaped.replace(QLatin1String("${"), QLatin1String("\\${"));
    // The JSON text is spliced in as a JavaScript literal.
    runtime.evaluate(QStringLiteral("var _data = ") + contextJson + QStringLiteral(";"));
    runtime.evaluate(QStringLiteral("var _template = `") + escaped + QStringLiteral("`;"));
    if (timings)
        timings->contextNs += phase.nsecsElapsed();

    struct Outcome {
        bool settled = false;
        bool ok = false;
        bool notText = false; // the template's value was not a string
        QString text;
    };
    // Shared between the settle callback held by the runtime and this coroutine.
    auto outcome = std::make_shared<Outcome>();
    ReportRenderSignal signal;
    // Guards the queued emit in case the signal object is gone when it runs.
    QPointer<ReportRenderSignal> signalGuard(&signal);
    runtime.setFunction(QStringLiteral("__reportSettle"), [outcome, signalGuard](const QStringList &args) {
        // Only the first settle counts; later calls are ignored.
        if (outcome->settled)
            return;
        outcome->settled = true;
        outcome->ok = args.value(0) == QLatin1String("true");
        outcome->notText = args.value(0) == QLatin1String("notText");
        outcome->text = args.value(1);
        // Queued: the runtime must not be torn down from inside its own call.
        QTimer::singleShot(0, signalGuard.data(), [signalGuard] {
            if (signalGuard)
                emit signalGuard->settled();
        });
    });
    phase.restart();
    // ok is false only when this script fails when evaluated. A rejected render settles as 'false'
    // with the error's text instead.
    const JsRuntime::Evaluation started = runtime.evaluate(QStringLiteral(
        "(async () => await ejs.render(_template, _data, {async: true}))().then("
        "function (v) { if (typeof v === 'string' || v instanceof String) __reportSettle('true', String(v));"
        " else __reportSettle('notText', ''); },"
        "function (e) { __reportSettle('false', String(e)); });"));
    if (timings)
        timings->javascriptNs += phase.nsecsElapsed();
    if (!started.ok)
        throw ReportRenderException(started.error);
    // The promise may already have settled while the script was evaluated; then there is nothing
    // to wait for.
    if (!outcome->settled) {
        phase.restart();
        const qint64 jsBefore = timings ? timings->javascriptNs : 0;
        const bool arrived = (co_await qCoro(&signal, &ReportRenderSignal::settled, std::chrono::milliseconds(renderTimeoutMs))).has_value();
        // A settle that arrived just as the wait timed out, with its emit still queued, is still
        // accepted.
        if (!arrived && !outcome->settled)
            throw ReportRenderException(QStringLiteral("The report did not finish rendering in time."));
        if (timings)
            timings->ioNs += phase.nsecsElapsed() - (timings->javascriptNs - jsBefore);
    }
    if (outcome->notText)
        throw ReportRenderException(QStringLiteral("EJS render returned a value that is not text."));
    if (!outcome->ok)
        throw ReportRenderException(outcome->text);
    // The page comes across as it is: a report of thousands of groups is megabytes of text.
    QString output = std::move(outcome->text);
    if (output.isEmpty())
        throw ReportRenderException(QStringLiteral("EJS render produced empty output."));
    co_return output;
}

QCoro::Task<QString> ReportRenderEngine::render(Json data, ReportRenderMeta meta, ReportPrintConfig config,
                                                std::optional<PrintBusinessProfile> selectedProfile, PrintProfileModel options,
                                                ReportTemplateModel templateModel)
{
    // Timings are reset for each render and cover only this call.
    _timings = {};
    QElapsedTimer t;
    t.start();
    // The template's extracted folder; template.ejs and render_js are read from it, and
    // preview.html is written there.
    const QString folder = _registry->extractedPathFor(templateModel.id);
    const QString templateText = readUtf8(folder + QStringLiteral("/template.ejs"));
    const Json context = buildContext(data, meta, config, selectedProfile, options, templateModel);
    QStringList scripts;
    const QDir renderJs(folder + QStringLiteral("/render_js"));
    // A template without a render_js folder renders with no scripts.
    if (renderJs.exists())
        for (const QString &name : renderJs.entryList(QDir::Files, QDir::Name)) // by name: a fixed order
            scripts << readUtf8(renderJs.filePath(name));
    _timings.contextNs += t.nsecsElapsed();
    // The context crosses into JavaScript as text, which compileEjs splices into a script.
    const QString html = co_await compileEjs(QString::fromStdString(context.dump()), templateText, scripts, &_timings);
    const QString path = folder + QStringLiteral("/preview.html");
    // The page holds the ledger's names and amounts (and whatever the template prints of the
    // render context): readable by the user alone, its folder too, also when an older version made
    // them open.
    if (!PrivateFiles::ensureDir(folder))
        throw ReportRenderException(QStringLiteral("Cannot write ") + path);
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves any
    // earlier preview in place.
    QSaveFile out(path);
    // Permissions are set before any content is written.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(PrivateFiles::filePermissions) ||
        out.write(html.toUtf8()) < 0 || !out.commit())
        throw ReportRenderException(QStringLiteral("Cannot write ") + path);
    co_return path;
}

} // namespace korvel
