#pragma once
// Views of an attachment. MediaSourceImage draws one media source (local file, remote address
// through the media cache, or nothing) with loading, error and unavailable states; a file that is
// not a picture (an invoice's PDF) shows as a file tile instead. MediaThumbnail shows a Media row as
// a small square or circle that opens the one preview of an attached image (fitted, zoom by wheel
// or pinch, pan by drag, closed by a tap on the image or Escape), from which the image can be saved
// to the Downloads folder; a file that is not a picture opens in the desktop's own viewer.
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
    enum class State { loading, loaded, error, unavailable, file };
    using ViewFactory = std::function<QWidget *(QWidget *parent)>;

    MediaSourceImage(MediaSource source, FileCacheManager *cache, bool contain, ViewFactory errorView = {},
                     ViewFactory unavailableView = {}, QWidget *parent = nullptr);

    State state() const { return _state; }
    const QPixmap &pixmap() const { return _pixmap; }
    // The file shown in the file state (a document that is not a picture).
    QString file() const { return _file; }
    void setRadius(qreal radius) { _radius = radius; update(); }

    // The preview's viewer: the wheel and a pinch zoom between minScale and maxScale around the
    // pointer, a drag pans, and a press released without a drag emits tapped().
    void setZoomable(bool zoomable);
    static constexpr qreal minScale = 0.8;
    static constexpr qreal maxScale = 2.5;
    qreal scale() const { return _scale; }
    QPointF offset() const { return _offset; }
    void zoomBy(qreal factor, QPointF around);

signals:
    void stateChanged(MediaSourceImage::State state);
    void tapped();

protected:
    bool event(QEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void showState(State state);
    void showFile(const QString &file);
    void clampOffset();

    MediaSource _source;
    bool _contain;
    ViewFactory _errorView, _unavailableView;
    State _state = State::loading;
    QPixmap _pixmap;
    QWidget *_stateView = nullptr;
    qreal _radius = 0;
    QString _file;
    bool _zoomable = false;
    qreal _scale = 1;
    QPointF _offset;
    std::optional<QPointF> _pressAt;
    QPointF _lastDrag;
    bool _dragged = false;
};

// Attachments that are not pictures open in the program the desktop associates with their type.
class AttachmentViewer {
public:
    // Whether the file's content is a picture this program can draw.
    static bool isImageFile(const QString &file);
    // Document types handed to the desktop; anything else (scripts, launchers, programs, web pages
    // a team member could have attached) is refused, so an attachment never starts a program.
    static bool canOpen(const QString &file);
    // Asks the desktop to open the file; false when refused or nothing could be started.
    static bool open(const QString &file);
    // How the file is handed over; the host's downloads channel unless set (tests).
    static void setOpener(std::function<bool(const QString &file)> opener);
};

// A tile for an attachment that is not a picture: a document icon, its type and its name. Tapping
// it opens the file in the desktop's viewer.
class AttachmentFileTile : public QWidget {
    Q_OBJECT
public:
    explicit AttachmentFileTile(QString file, QWidget *parent = nullptr);
    QString file() const { return _file; }
    // The type written under the icon ("PDF"), and whether the tile is large enough for it and
    // the name.
    QString typeText() const;
    bool showsTexts() const;

protected:
    void mouseReleaseEvent(QMouseEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QString _file;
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
