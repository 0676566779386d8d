// A report page in a bare web view, for telling the page's own cost from the preview's: loads the
// page given (a file or an http address) out of sight, shows it once loaded, and waits as the
// report benchmark does (three frames, the fonts in, the page laid out). Each round prints where
// the load went by the page's clock (ms from the navigation's start): last byte received, parsed,
// load event, the first two frames after it and when it was seen laid out; a blank page and three
// seconds lie between rounds, and the first round (cold) is left out of the medians.
//
//   bare_preview_page <page.html | http://...> [rounds, 6] [script.js]
//
// The optional script is injected at document creation in a world of its own, as the preview
// injects its font script, to time such a script against the page alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "support/page_laid_out.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_preview_page <page.html | http://...> [rounds] [script.js]\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    const QUrl url = target.startsWith(QLatin1String("http")) ? QUrl(target) : QUrl::fromLocalFile(target);
    const int rounds = argc > 2 ? std::max(2, atoi(argv[2])) : 6;
    auto *profile = new QWebEngineProfile(&app);
    auto *page = new QWebEnginePage(profile, &app);
    if (argc > 3) {
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[3]);
            return 2;
        }
        QWebEngineScript script;
        script.setName(QStringLiteral("injected"));
        script.setSourceCode(QString::fromUtf8(file.readAll()));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        page->scripts().insert(script);
    }
    QWebEngineView view;
    view.setPage(page);
    view.resize(1024, 768);
    view.show();

    const QString wait = korvel::bench::settleScript();
    const QString read = QStringLiteral(
        "(function () { if (!window.korvelBenchShown) return '';"
        " var n = performance.getEntriesByType('navigation')[0], f = window.korvelBenchFrames;"
        " return [n.responseEnd, n.domInteractive, n.loadEventEnd, f[0], f[1], window.korvelBenchShownAt].map(Math.round).join(' '); })()");

    std::vector<std::vector<double>> phases(6);
    int round = -1;
    bool waiting = false;
    std::function<void()> next, ask;
    ask = [&] {
        page->runJavaScript(read, [&](const QVariant &v) {
            const QStringList parts = v.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() != 6) {
                QTimer::singleShot(5, ask);
                return;
            }
            std::printf("round %d: received %s, parsed %s, load event %s, frames %s and %s, seen %s\n", round + 1,
                        qPrintable(parts[0]), qPrintable(parts[1]), qPrintable(parts[2]), qPrintable(parts[3]),
                        qPrintable(parts[4]), qPrintable(parts[5]));
            std::fflush(stdout);
            if (round > 0)
                for (int i = 0; i < 6; ++i)
                    phases[i].push_back(parts[i].toDouble());
            waiting = false;
            page->setHtml(QStringLiteral("<html></html>"));
            QTimer::singleShot(3000, next);
        });
    };
    QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) {
        if (!waiting)
            return; // the blank page between rounds
        if (!ok) {
            std::fprintf(stderr, "the page did not load\n");
            app.exit(1);
            return;
        }
        view.setVisible(true);
        page->runJavaScript(wait);
        ask();
    });
    next = [&] {
        if (++round >= rounds) {
            const auto median = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            std::printf("medians of %d rounds after the first, ms from the navigation's start: received %.0f, parsed %.0f, "
                        "load event %.0f, frames %.0f and %.0f, seen laid out %.0f\n",
                        rounds - 1, median(phases[0]), median(phases[1]), median(phases[2]), median(phases[3]),
                        median(phases[4]), median(phases[5]));
            app.quit();
            return;
        }
        waiting = true;
        page->load(url);
        view.setVisible(false); // no frames while it is parsed, as in the preview
    };
    QTimer::singleShot(500, next);
    const int rc = app.exec();
    view.setPage(nullptr);
    delete page; // the page goes before its profile
    return rc;
}
