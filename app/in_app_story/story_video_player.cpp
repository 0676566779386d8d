/*
 * Resolves the player library's entry point once per process and makes players through it:
 * create() reads the cached result of library(), then either calls the entry point or copies out
 * its stored error.
 */
#include "in_app_story/story_video_player.h"
#include "utils/module_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace korvel {

StoryVideoPlayer::Library StoryVideoPlayer::load(const QString &folder)
{
    Library result;
    // Kept loaded for the process: players made from it may live until exit.
    QLibrary module(QDir(folder).filePath(QStringLiteral("korvel_story_player")));
    result.create = reinterpret_cast<Library::CreateFn>(module.resolve(kCreateStoryVideoPlayerSymbol));
    if (!result.create)
        result.error = QStringLiteral("The video player cannot be loaded: ") + module.errorString();
    return result;
}

const StoryVideoPlayer::Library &StoryVideoPlayer::library()
{
    // As a function-local static, the first call loads the library; every later call gets the same
    // result, including a failure, and never retries.
    static const Library library = load(moduleFolder());
    return library;
}

StoryVideoPlayer *StoryVideoPlayer::create(QObject *parent, Events events, QString *error)
{
    const Library &lib = library();
    if (!lib.create) {
        if (error)
            *error = lib.error;
        return nullptr;
    }
    return lib.create(parent, std::move(events));
}

} // namespace korvel
