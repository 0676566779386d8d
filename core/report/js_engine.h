#pragma once
// What the JavaScript runtime asks of its engine. The engine (JavaScriptCore with its GLib
// bindings) lives in the library korvel_js_engine beside the engine library, loaded when the first
// report renders, so a start that renders nothing maps none of it. This header is all the two
// share; it needs nothing beyond Qt Core.
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

class JsEngine {
public:
    struct Evaluation {
        bool ok = true;
        QString value;
        QString error;
    };
    // Arguments arrive as strings; JS null and undefined as a null QString.
    using NativeFunction = std::function<void(const QStringList &args)>;

    virtual ~JsEngine() = default;
    virtual Evaluation evaluate(const QString &code) = 0;
    // fn must outlive the engine.
    virtual void setFunction(const QString &name, const NativeFunction *fn) = 0;
};

// The library's entry point: a new engine with a fresh global context.
using CreateJsEngineFn = JsEngine *(*)();
inline constexpr const char *kCreateJsEngineSymbol = "korvel_create_js_engine";

} // namespace korvel
