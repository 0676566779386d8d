// The story viewer's video player on Qt Multimedia: the library korvel_story_player, loaded by the
// app module when the first video story plays (in_app_story/story_video_player.cpp).
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoWidget>

#include "in_app_story/story_video_player.h"

namespace korvel {

namespace {

// Qt's media backend: the one built on FFmpeg decodes in the process with what Qt ships; the
// GStreamer one depends on the desktop's plugin set and stalls the event loop when a decoder is
// missing. A backend chosen by the user's environment stays.
void chooseMediaBackend()
{
    static const bool chosen = [] {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        return true;
    }();
    Q_UNUSED(chosen);
}

class MultimediaStoryVideoPlayer final : public QObject, public StoryVideoPlayer {
public:
    MultimediaStoryVideoPlayer(QObject *parent, Events events) : QObject(parent), _events(std::move(events))
    {
        chooseMediaBackend();
        _player = new QMediaPlayer(this);
        _view = new QVideoWidget();
        _view->setObjectName(QStringLiteral("storyVideoView"));
        _player->setVideoOutput(_view.data());
        _player->setAudioOutput(new QAudioOutput(_player));
        connect(_player, &QMediaPlayer::errorOccurred, this, [this] {
            if (_events.failed)
                _events.failed();
        });
        connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (!_events.statusChanged)
                return;
            if (status == QMediaPlayer::InvalidMedia)
                _events.statusChanged(MediaStatus::Invalid);
            else if (status == QMediaPlayer::LoadedMedia)
                _events.statusChanged(MediaStatus::Loaded);
            else if (status == QMediaPlayer::EndOfMedia)
                _events.statusChanged(MediaStatus::Ended);
        });
        connect(_player, &QMediaPlayer::positionChanged, this, [this](qint64 pos) {
            if (_events.positionChanged)
                _events.positionChanged(pos);
        });
        connect(_player, &QMediaPlayer::playbackStateChanged, this, [this] {
            if (_events.playingChanged)
                _events.playingChanged();
        });
    }

    QWidget *view() override { return _view; }
    void setSource(const QUrl &url) override { _player->setSource(url); }
    void play() override { _player->play(); }
    void pause() override { _player->pause(); }
    void setPosition(qint64 ms) override { _player->setPosition(ms); }
    bool isPlaying() const override { return _player->playbackState() == QMediaPlayer::PlayingState; }
    qint64 duration() const override { return _player->duration(); }
    void dispose() override
    {
        _events = {};
        _player->disconnect(this);
        _player->stop();
        deleteLater();
    }

private:
    Events _events;
    QMediaPlayer *_player = nullptr;
    QPointer<QVideoWidget> _view;
};

} // namespace

} // namespace korvel

extern "C" Q_DECL_EXPORT korvel::StoryVideoPlayer *korvel_create_story_video_player(QObject *parent,
                                                                                     korvel::StoryVideoPlayer::Events events)
{
    return new korvel::MultimediaStoryVideoPlayer(parent, std::move(events));
}
