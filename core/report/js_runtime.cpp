/*
 * Wraps an engine made by the separately loaded korvel_js_engine library. The library is resolved
 * once per process, and each runtime asks it for a new engine of its own. Native functions are
 * kept in a list owned by the runtime, so the engine can call them by address. Script string
 * literals are built by JSON encoding with the two line separators escaped.
 */
#include "report/js_runtime.h"
#include "utils/module_folder.h"

#include "report/js_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <list>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace korvel {

struct JsRuntime::Functions {
    std::list<NativeFunction> list; // stable addresses for the engine's callbacks
};

namespace {

struct EngineLibrary {
    CreateJsEngineFn create = nullptr;
    QString error;
};

const EngineLibrary &engineLibrary()
{
    // Loaded once and kept for the process: engines made from it may live until exit.
    static const EngineLibrary library = [] {
        EngineLibrary result;
        QLibrary module(QDir(moduleFolder()).filePath(QStringLiteral("korvel_js_engine")));
        // The QLibrary object is dropped when this lambda ends, but Qt does not unload a library
        // when its QLibrary is destroyed, so create stays callable.
        result.create = reinterpret_cast<CreateJsEngineFn>(module.resolve(kCreateJsEngineSymbol));
        if (!result.create)
            result.error = QStringLiteral("The JavaScript engine cannot be loaded: ") + module.errorString();
        return result;
    }();
    return library;
}

} // namespace

JsRuntime::JsRuntime() : _functions(std::make_unique<Functions>())
{
    const EngineLibrary &library = engineLibrary();
    // A failed load is kept in the static result, so every later runtime throws the same message
    // without trying the load again.
    if (!library.create)
        throw std::runtime_error(library.error.toStdString());
    _engine.reset(library.create());
}

JsRuntime::~JsRuntime() = default;

JsRuntime::Evaluation JsRuntime::evaluate(const QString &code)
{
    const JsEngine::Evaluation e = _engine->evaluate(code);
    return {e.ok, e.value, e.error};
}

void JsRuntime::setFunction(const QString &name, NativeFunction fn)
{
    // std::list never moves its elements on push_back, so the addresses handed to the engine by
    // earlier calls stay valid.
    _functions->list.push_back(std::move(fn));
    _engine->setFunction(name, &_functions->list.back());
}

QString JsRuntime::scriptString(const QString &text)
{
    // dump gives a quoted, escaped JSON string, so a"b becomes "a\"b". JSON allows raw U+2028 and
    // U+2029 inside strings, but script source may read them as line breaks, so they are escaped
    // after.
    QString s = QString::fromStdString(nlohmann::json(text.toStdString()).dump());
    s.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    s.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return s;
}

} // namespace korvel
