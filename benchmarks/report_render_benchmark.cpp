// The cheque-group list report through the shipped template package at 50, 500 and 5000 groups of
// ten cheques, each size on a workspace of its own (so a small report does not pay for scanning a
// large ledger): the render (render context, the template's scripts and EJS in a fresh runtime,
// the queries through the fetch bridge to the local report server with every group's raas computed
// server-side), and the render followed by the preview's load until the page is laid out, which is
// what the user waits for. The preview is the application's own ReportWebView (its engine library,
// profile, settings and scripts), so the figure follows whatever the preview does. After the Google
// Benchmark cases (skip them with --benchmark_filter=NONE) the sizes are timed in turn for a few
// rounds and one summary line gives the medians and the ratios against their budgets, and where
// the preview's load went by the page's own navigation timings.
#include <benchmark/benchmark.h>

#include "support/bench_support.h"
#include "support/page_laid_out.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <map>
#include <random>

#include "database/app_database.h"
#include "print/webView/report_web_view.h"
#include "report/report_builder_kit.h"

using namespace korvel;

namespace {

constexpr int kCheques = 10;
constexpr int kSizes[] = {50, 500, 5000};

template <typename T>
T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    }();
    if (!value && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return *value;
}

// A workspace of `groups` cheque groups with ten cheques each.
struct Ledger {
    QString folder;
    std::shared_ptr<AppDatabase> db;
    QStringList ids;

    Ledger(const QString &root, int count)
    {
        folder = root + QStringLiteral("/workspaces/bench%1").arg(count);
        db = AppDatabase::forWorkspaceFolder(folder);
        AppDatabase::publish(db, folder);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> startDay(0, 3000), dueDays(0, 400), thousands(1, 500000);
        const qint64 base = QDate(2020, 1, 1).startOfDay().toMSecsSinceEpoch();
        BatchStatement groups{QStringLiteral("INSERT INTO \"CheckGroups\" (\"uuid\", \"name\", \"payee\", \"color_id\", "
                                             "\"offset_date\", \"interest_percent\", \"imported_from\", \"order\", "
                                             "\"created_at\", \"created_by\", \"description\") "
                                             "VALUES (?, ?, ?, 'none', ?, 2.5, 'none', ?, ?, 'user', '')"),
                              {}};
        BatchStatement cheques{QStringLiteral("INSERT INTO \"CheckDetails\" (\"uuid\", \"check_group_id\", \"price\", "
                                              "\"date\", \"is_active\", \"created_at\", \"description\") "
                                              "VALUES (?, ?, ?, ?, 1, ?, ?)"),
                               {}};
        for (int g = 0; g < count; ++g) {
            const QString gid = QStringLiteral("00000000-0000-4000-8000-%1").arg(g, 12, 10, QLatin1Char('0'));
            const qint64 start = base + qint64(startDay(rng)) * 86400000;
            groups.argSets.push_back({gid, QStringLiteral("Group %1").arg(g), QStringLiteral("Payee"), start, double(g), start});
            ids << gid;
            for (int c = 0; c < kCheques; ++c)
                cheques.argSets.push_back({QStringLiteral("10000000-0000-4000-8000-%1").arg(g * kCheques + c, 12, 10, QLatin1Char('0')),
                                           gid, double(thousands(rng)) * 1000.0, start + qint64(dueDays(rng)) * 86400000, start,
                                           QStringLiteral("cheque")});
        }
        db->batch({groups, cheques});
    }
};

// Where one preview load went, in ms from the start of the navigation, by the page's own clock:
// the first and the last byte of the page received, the document parsed (domInteractive), its DOMContentLoaded
// handled, the load event (all subresources in) ended; then the first two animation frames after
// the load (a frame's callbacks run before its style, layout and paint, so the second begins
// once the first frame's work is done) and the moment the page was seen laid out in its fonts.
struct LoadPhases {
    double responseStart = 0, responseEnd = 0, parsed = 0, contentLoaded = 0, loaded = 0, firstFrame = 0, secondFrame = 0, shown = 0;
};

struct Fixture {
    QTemporaryDir dir;
    std::map<int, std::unique_ptr<Ledger>> ledgers;
    std::unique_ptr<ReportBuilderKit> kit;
    ReportRenderRequest request;
    std::unique_ptr<ReportWebView> view;
    LoadPhases lastPhases;

    Fixture()
    {
        for (const int size : kSizes)
            ledgers[size] = std::make_unique<Ledger>(dir.path(), size);
        kit = std::make_unique<ReportBuilderKit>(QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/templates"),
                                                 dir.filePath(QStringLiteral("docs")), [] { return QStringLiteral("fa"); });
        run(kit->ensureTemplatesReady(true));
        kit->startServer(0);
        request.templateModel = kit->registry().getByCategory(QStringLiteral("check_group_list")).at(0);
        request.config = ReportPrintConfig::defaultRecord();
        view = std::make_unique<ReportWebView>();
        view->resize(1024, 768);
        view->show();
    }

    // Renders the report of that many groups; the page's address.
    QString render(int size)
    {
        const Ledger &ledger = *ledgers.at(size);
        AppDatabase::publish(ledger.db, ledger.folder);
        request.data.ids = ledger.ids;
        return run(kit->renderTemplate(request));
    }

    // Loads the rendered page in the preview and waits until the user sees it: the load has
    // finished, then three frames have passed (the report's groups near the view are laid out
    // only in the frames after the load) and the page has been laid out again with no font of it
    // still loading (a font that arrives later lays the text out anew, so the wait starts over
    // when one does). False when the page did not load. The page stays in the view until
    // clear().
    bool preview(const QString &url)
    {
        QEventLoop loop;
        bool ok = false;
        // Answers that come after a time-out find nothing of this call.
        const auto waiting = std::make_shared<bool>(true);
        const QString waitForFrames = bench::settleScript();
        const QString readShown = QStringLiteral(
            "(function () { if (!window.korvelBenchShown) return '';"
            " var n = performance.getEntriesByType('navigation')[0] || {};"
            " var f = window.korvelBenchFrames;"
            " return JSON.stringify({height: document.documentElement.getBoundingClientRect().height, responseStart: n.responseStart, responseEnd: n.responseEnd,"
            " parsed: n.domInteractive, contentLoaded: n.domContentLoadedEventEnd, loaded: n.loadEventEnd,"
            " firstFrame: f[0], secondFrame: f[1], shown: window.korvelBenchShownAt}); })()");
        std::function<void()> askShown = [&] {
            view->runScript(readShown, [&, waiting](const QVariant &answer) {
                if (!*waiting)
                    return;
                if (answer.toString().isEmpty()) {
                    QTimer::singleShot(5, &loop, askShown);
                    return;
                }
                const QJsonObject o = QJsonDocument::fromJson(answer.toString().toUtf8()).object();
                ok = o.value(QStringLiteral("height")).toDouble() > 0;
                const auto at = [&o](const char *key) { return o.value(QLatin1String(key)).toDouble(); };
                lastPhases = {at("responseStart"), at("responseEnd"), at("parsed"), at("contentLoaded"), at("loaded"), at("firstFrame"), at("secondFrame"), at("shown")};
                loop.quit();
            });
        };
        const auto connection = QObject::connect(view.get(), &ReportWebView::loaded, &loop, [&](bool loaded) {
            if (!loaded) {
                loop.quit();
                return;
            }
            view->runScript(waitForFrames, {});
            askShown();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        view->loadReport(QUrl(url), kit->server().accessToken());
        loop.exec();
        *waiting = false;
        QObject::disconnect(connection);
        return ok;
    }

    // An empty page, so the next load lays out from nothing. Not timed: the user who leaves a
    // preview does not wait for its page to go (the screen and its view are simply closed).
    void clear()
    {
        QEventLoop blank;
        QObject::connect(view.get(), &ReportWebView::loaded, &blank, &QEventLoop::quit);
        view->showError(QString());
        blank.exec();
    }
};

std::unique_ptr<Fixture> theFixture;

Fixture &fixture()
{
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

void BM_RenderChequeGroupList(benchmark::State &state)
{
    Fixture &f = fixture();
    const int size = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.render(size));
    const ReportRenderTimings &t = f.kit->renderEngine().lastTimings();
    state.counters["context_ms"] = double(t.contextNs) / 1e6;
    state.counters["javascript_ms"] = double(t.javascriptNs) / 1e6;
    state.counters["io_ms"] = double(t.ioNs) / 1e6;
    state.counters["requests"] = t.requests;
}
BENCHMARK(BM_RenderChequeGroupList)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenderAndPreviewChequeGroupList(benchmark::State &state)
{
    Fixture &f = fixture();
    const int size = int(state.range(0));
    for (auto _ : state) {
        const bool ok = f.preview(f.render(size));
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
        if (!ok)
            state.SkipWithError("the preview did not load");
    }
}
BENCHMARK(BM_RenderAndPreviewChequeGroupList)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

struct Series {
    std::vector<double> ms;
    int failures = 0;
    double median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home; // the preferences and data stay out of the real home folder
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Rounds in turn: each size's render, then the largest render followed by its preview.
    const int rounds = qEnvironmentVariableIsSet("KORVEL_REPORT_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("KORVEL_REPORT_BENCH_ROUNDS") : 5;
    Fixture &f = fixture();
    std::map<int, Series> render;
    Series shown, load, firstByte, received, parsed, contentLoaded, loadEvent, firstFrame, secondFrame, seen;
    std::string failure;
    const auto timed = [&](Series &series, auto fn) {
        QElapsedTimer t;
        t.start();
        try {
            if (fn())
                series.ms.push_back(double(t.nsecsElapsed()) / 1e6);
            else
                ++series.failures;
        } catch (const std::exception &e) {
            ++series.failures;
            failure = e.what();
            std::fprintf(stderr, "failed after %.0f ms: %s\n", double(t.nsecsElapsed()) / 1e6, e.what());
        }
    };
    f.render(50); // the runtime and the server warmed once
    for (int round = 0; round < rounds; ++round) {
        for (const int size : kSizes)
            timed(render[size], [&] { return !f.render(size).isEmpty(); });
        QString url;
        timed(shown, [&] {
            url = f.render(5000);
            QElapsedTimer t;
            t.start();
            const bool ok = f.preview(url);
            load.ms.push_back(double(t.nsecsElapsed()) / 1e6);
            const LoadPhases &p = f.lastPhases;
            for (const auto &[series, value] : {std::pair{&firstByte, p.responseStart}, {&received, p.responseEnd}, {&parsed, p.parsed}, {&contentLoaded, p.contentLoaded},
                                                {&loadEvent, p.loaded}, {&firstFrame, p.firstFrame}, {&secondFrame, p.secondFrame}, {&seen, p.shown}})
                series->ms.push_back(value);
            return ok;
        });
        f.clear();
    }
    const double per500 = render[500].median() / 500, per5000 = render[5000].median() / 5000;
    std::printf("medians of %d rounds in turn (fastest-slowest), ms: render 50 groups %.0f (%.0f-%.0f), 500 %.0f (%.0f-%.0f), "
                "5000 %.0f (%.0f-%.0f) [budget 3000]; per group at 5000 / at 500 = %.3f / %.3f = %.2f x (budget 1.2 x); "
                "render+preview laid out at 5000 %.0f (%.0f-%.0f), of which the load %.0f -> %.2f x the render (budget 2 x); "
                "the load by the page's clock from its navigation's start: first byte %.0f, received %.0f, parsed %.0f, DOMContentLoaded handled %.0f, "
                "load event ended %.0f, the first frame after it began at %.0f and the next at %.0f, seen laid out at %.0f; "
                "failed runs %d%s%s\n",
                rounds, render[50].median(), render[50].min(), render[50].max(), render[500].median(), render[500].min(),
                render[500].max(), render[5000].median(), render[5000].min(), render[5000].max(), per5000, per500,
                per500 > 0 ? per5000 / per500 : 0.0, shown.median(), shown.min(), shown.max(),
                load.median(), render[5000].median() > 0 ? shown.median() / render[5000].median() : 0.0,
                firstByte.median(), received.median(), parsed.median(), contentLoaded.median(), loadEvent.median(), firstFrame.median(), secondFrame.median(),
                seen.median(), render[50].failures + render[500].failures + render[5000].failures + shown.failures,
                failure.empty() ? "" : ": ", failure.c_str());
    std::fflush(stdout);
    theFixture.reset(); // the web view and its profile go while the application is still there
    return 0;
}
