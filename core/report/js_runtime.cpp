#include "report/js_runtime.h"

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>
#include <list>

namespace korvel {

struct JsRuntime::Functions {
    std::list<NativeFunction> list; // stable addresses for the callbacks' user data
};

namespace {

void callNative(GPtrArray *args, gpointer userData)
{
    const auto *fn = static_cast<JsRuntime::NativeFunction *>(userData);
    QStringList values;
    for (guint i = 0; args && i < args->len; ++i) {
        JSCValue *v = static_cast<JSCValue *>(g_ptr_array_index(args, i));
        if (jsc_value_is_null(v) || jsc_value_is_undefined(v)) {
            values << QString();
            continue;
        }
        char *s = jsc_value_to_string(v);
        values << QString::fromUtf8(s ? s : "");
        g_free(s);
    }
    (*fn)(values);
}

} // namespace

JsRuntime::JsRuntime() : _context(jsc_context_new()), _functions(std::make_unique<Functions>()) {}

JsRuntime::~JsRuntime()
{
    g_object_unref(_context);
}

JsRuntime::Evaluation JsRuntime::evaluate(const QString &code)
{
    const QByteArray utf8 = code.toUtf8();
    JSCValue *result = jsc_context_evaluate(_context, utf8.constData(), utf8.size());
    Evaluation e;
    if (JSCException *ex = jsc_context_get_exception(_context)) {
        char *text = jsc_exception_to_string(ex);
        e.ok = false;
        e.error = QString::fromUtf8(text ? text : "JavaScript error");
        g_free(text);
        jsc_context_clear_exception(_context);
    } else if (result && !jsc_value_is_undefined(result)) {
        char *text = jsc_value_to_string(result);
        e.value = QString::fromUtf8(text ? text : "");
        g_free(text);
    }
    if (result)
        g_object_unref(result);
    return e;
}

void JsRuntime::setFunction(const QString &name, NativeFunction fn)
{
    _functions->list.push_back(std::move(fn));
    const QByteArray n = name.toUtf8();
    JSCValue *f = jsc_value_new_function_variadic(_context, n.constData(), G_CALLBACK(callNative), &_functions->list.back(),
                                                  nullptr, G_TYPE_NONE);
    jsc_context_set_value(_context, n.constData(), f);
    g_object_unref(f);
}

QString JsRuntime::scriptString(const QString &text)
{
    QString s = QString::fromStdString(nlohmann::json(text.toStdString()).dump());
    s.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    s.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return s;
}

} // namespace korvel
