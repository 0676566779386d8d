#pragma once
// Views of an attached image. MediaSourceImage draws one media source (local file, remote
// address through the media cache, or nothing) with loading, error and unavailable states.
// MediaThumbnail shows a Media row as a small square or circle that opens a full-size preview,
// from which the image can be saved to the Downloads folder.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "media_store/media_source.h"
#include "database/tables/media_entity_table.h"

namespace korvel {

class FileCacheManager;

class MediaSourceImage : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, loaded, error, unavailable };
    using ViewFactory = std::function<QWidget *(QWidget *parent)>;

    MediaSourceImage(MediaSource source, FileCacheManager *cache, bool contain, ViewFactory errorView = {},
                     ViewFactory unavailableView = {}, QWidget *parent = nullptr);

    State state() const { return _state; }
    const QPixmap &pixmap() const { return _pixmap; }
    void setRadius(qreal radius) { _radius = radius; update(); }

signals:
    void stateChanged(MediaSourceImage::State state);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void show(State state);
    void showFile(const QString &file);

    MediaSource _source;
    bool _contain;
    ViewFactory _errorView, _unavailableView;
    State _state = State::loading;
    QPixmap _pixmap;
    QWidget *_stateView = nullptr;
    qreal _radius = 0;
};

class MediaThumbnail : public QWidget {
    Q_OBJECT
public:
    MediaThumbnail(std::optional<MediaModel> media, int edge = 35, bool circular = false, QWidget *parent = nullptr);

    bool hasSource() const { return _source.has_value(); }
    MediaSourceImage *image() const { return _image; }

    // Opens the preview of a row from anywhere; nothing for no row or an unavailable image.
    static void openPreview(QWidget *context, const std::optional<MediaModel> &media);
    // The preview dialog's content for a source (download, title, close, the image).
    static QWidget *buildPreview(QWidget *context, const MediaSource &source, QWidget *parent);
    // Saves the source's file into Downloads; a failure shows the generic error toast.
    static void saveToDownloads(QWidget *context, const MediaSource &source);
    // The cache remote images come through; the global media cache unless set (tests).
    static void setCache(FileCacheManager *cache);
    static FileCacheManager *cache();

protected:
    void mouseReleaseEvent(QMouseEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    static void showPreview(QWidget *context, const MediaSource &source);

    std::optional<MediaSource> _source;
    bool _circular;
    MediaSourceImage *_image = nullptr;
};

} // namespace korvel
