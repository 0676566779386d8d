#pragma once
// What the story viewer asks of the video player of a video story. The player (Qt Multimedia with
// its FFmpeg backend and the sound server's client libraries) lives in the library
// korvel_story_player, which the app module loads when the first video story plays, so that a
// start maps none of it. This header is all the two share; it needs nothing beyond Qt Core.
#include <QString>
#include <QUrl>
#include <functional>

class QObject;
class QWidget;

namespace korvel {

class StoryVideoPlayer {
public:
    enum class MediaStatus { Loaded, Invalid, Ended };

    // How the player reports back; every member is set by the creator.
    struct Events {
        // The media could not be opened or played.
        std::function<void()> failed;
        std::function<void(MediaStatus)> statusChanged;
        std::function<void(qint64 positionMs)> positionChanged;
        // Playing or paused or stopped.
        std::function<void()> playingChanged;
    };

    virtual ~StoryVideoPlayer() = default;

    // The picture, made without a parent: whoever lays it out owns it.
    virtual QWidget *view() = 0;
    virtual void setSource(const QUrl &url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 duration() const = 0;
    // Stops and deletes the player on the event loop's next turn (it may be the one reporting right
    // now); no event comes after this call.
    virtual void dispose() = 0;

    // The player library's entry point, or the reason it cannot be had.
    struct Library {
        using CreateFn = StoryVideoPlayer *(*)(QObject *parent, Events events);
        CreateFn create = nullptr;
        QString error;
    };
    // Loads korvel_story_player from folder (once per folder and process).
    static Library load(const QString &folder);
    // The library beside the app module, loaded with the first call.
    static const Library &library();
    // A new player, a child of parent until dispose(); none when the library cannot be loaded,
    // and then *error says why.
    static StoryVideoPlayer *create(QObject *parent, Events events, QString *error);
};

inline constexpr const char *kCreateStoryVideoPlayerSymbol = "korvel_create_story_video_player";

} // namespace korvel
