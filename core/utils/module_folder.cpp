/*
 * Answers the folder of the loaded binary that holds moduleFolder itself, found once per process
 * and then reused.
 */
#include "utils/module_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace korvel {

QString moduleFolder()
{
    static const QString folder = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<const void *>(&moduleFolder), &info) != 0 && info.dli_fname)
            return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
        // When dladdr cannot name that binary, the data subfolder beside the executable is
        // answered instead.
        return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    }();
    return folder;
}

} // namespace korvel
