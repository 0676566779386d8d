#pragma once
// One JavaScript runtime: evaluate script, read results as text and expose native functions that
// take their arguments as text (JSON where structure is needed). The engine behind it is loaded
// from the library korvel_js_engine the first time a runtime is made.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvel {

class JsEngine;

class JsRuntime {
public:
    struct Evaluation {
        bool ok = true;
        QString value; // the result as text ("undefined" and the like for non-strings)
        QString error; // the exception's text when not ok
    };
    // Arguments arrive as strings; JS null and undefined as a null QString.
    using NativeFunction = std::function<void(const QStringList &args)>;

    // Throws std::runtime_error when the engine library cannot be loaded.
    JsRuntime();
    ~JsRuntime();
    JsRuntime(const JsRuntime &) = delete;
    JsRuntime &operator=(const JsRuntime &) = delete;

    Evaluation evaluate(const QString &code);
    void setFunction(const QString &name, NativeFunction fn);

    // Text as a script string literal: JSON with U+2028 and U+2029 escaped.
    static QString scriptString(const QString &text);

private:
    struct Functions;
    std::unique_ptr<Functions> _functions; // outlives the engine: declared first, destroyed last
    std::unique_ptr<JsEngine> _engine;
};

} // namespace korvel
