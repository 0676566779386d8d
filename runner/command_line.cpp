/*
 * Decodes each argument after the program path on its own, so every result keeps its argument's
 * position.
 */
#include "command_line.h"

#include <QStringDecoder>

namespace korvel::runner {

QStringList commandLineArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // A fresh decoder per argument keeps one invalid argument's error from emptying the
        // arguments after it.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decode(QByteArrayView(argv[i]));
        arguments << (decode.hasError() ? QString() : text);
    }
    return arguments;
}

} // namespace korvel::runner
