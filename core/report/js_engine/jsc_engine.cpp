// The JavaScript engine of the report render on JavaScriptCore's GLib API, built as the library
// korvel_js_engine that the engine library loads on first use.
#include "report/js_engine.h"

#include <jsc/jsc.h>

namespace korvel {

namespace {

// The callback handed to JavaScriptCore for every function set through setFunction. userData is
// the NativeFunction pointer given there, and each JS argument is turned into text before the
// single call.
void callNative(GPtrArray *args, gpointer userData)
{
    const auto *fn = static_cast<const JsEngine::NativeFunction *>(userData);
    QStringList values;
    for (guint i = 0; args && i < args->len; ++i) {
        JSCValue *v = static_cast<JSCValue *>(g_ptr_array_index(args, i));
        // Null and undefined become a null QString. Every other value goes through JavaScript's
        // string conversion.
        if (jsc_value_is_null(v) || jsc_value_is_undefined(v)) {
            values << QString();
            continue;
        }
        // With its length: a text may hold NUL characters.
        GBytes *bytes = jsc_value_to_string_as_bytes(v);
        gsize size = 0;
        // When no bytes come back, data stays null and size zero, so the argument becomes an empty
        // string.
        const char *data = bytes ? static_cast<const char *>(g_bytes_get_data(bytes, &size)) : nullptr;
        values << QString::fromUtf8(data, qsizetype(size));
        if (bytes)
            g_bytes_unref(bytes);
    }
    (*fn)(values);
}

class JscEngine final : public JsEngine {
public:
    // Each engine owns one fresh global context, released in the destructor. Globals and functions
    // set on it last as long as the engine.
    JscEngine() : _context(jsc_context_new()) {}
    ~JscEngine() override { g_object_unref(_context); }

    Evaluation evaluate(const QString &code) override
    {
        const QByteArray utf8 = code.toUtf8();
        JSCValue *result = jsc_context_evaluate(_context, utf8.constData(), utf8.size());
        Evaluation e;
        // A pending exception wins over any result. Its text is copied and the exception is
        // cleared, so the next evaluate does not see it again.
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

    void setFunction(const QString &name, const NativeFunction *fn) override
    {
        const QByteArray n = name.toUtf8();
        // The function is variadic with no return value (G_TYPE_NONE), so callNative gets all
        // arguments as one array. The const_cast only passes the pointer through as user data, and
        // no destroy notify is given, so fn stays the caller's to keep alive.
        JSCValue *f = jsc_value_new_function_variadic(_context, n.constData(), G_CALLBACK(callNative),
                                                      const_cast<NativeFunction *>(fn), nullptr, G_TYPE_NONE);
        jsc_context_set_value(_context, n.constData(), f);
        // The value has been stored under the name as a global; the reference returned by the
        // constructor is released here.
        g_object_unref(f);
    }

private:
    JSCContext *_context;
};

} // namespace

} // namespace korvel

// Unmangled exported entry point, looked up by kCreateJsEngineSymbol; the caller takes ownership
// of the returned engine.
extern "C" Q_DECL_EXPORT korvel::JsEngine *korvel_create_js_engine()
{
    return new korvel::JscEngine();
}
