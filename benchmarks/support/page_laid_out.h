#pragma once
// How the report benchmarks tell that a loaded page is on screen as the user sees it: three frames
// have passed, its fonts are in and it is laid out. Run settleScript() once the page has loaded,
// then poll with a script of your own until window.korvelBenchShown is true; it then finds the
// times of those frames in window.korvelBenchFrames and the moment it was seen laid out in
// window.korvelBenchShownAt (performance.now(), ms from the navigation's start).
#include <QString>

namespace korvel::bench {

inline QString settleScript()
{
    return QStringLiteral(
        "(function () { window.korvelBenchShown = false; window.korvelBenchFrames = [];"
        " function frames(n, then) { if (n === 0) then(); else requestAnimationFrame(function () {"
        " window.korvelBenchFrames.push(performance.now()); frames(n - 1, then); }); }"
        " function settle() { frames(3, function () { document.documentElement.getBoundingClientRect();"
        " if (document.fonts.status === 'loaded') { window.korvelBenchShownAt = performance.now(); window.korvelBenchShown = true; }"
        " else document.fonts.ready.then(settle); }); }"
        " settle(); })()");
}

} // namespace korvel::bench
