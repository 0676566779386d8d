#pragma once
// A picture of the story feed from its address through the story file cache: raster pictures,
// and SVG when the address's path ends in .svg or .svgz (or when the raster reading fails). While
// it loads a spinner shows; when it fails, the fallback (or an error icon in white at 54 %).
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QSvgRenderer;

namespace korvel {

class FileCacheManager;
class AppProgressRing;

class StoryNetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { contain, cover };
    // fallback paints the replacement; none: the error icon.
    using Fallback = std::function<void(QPainter &, const QRect &)>;

    StoryNetworkImage(QString url, FileCacheManager &cache, QSize size, Fit fit, Fallback fallback = {},
                      QWidget *parent = nullptr);
    ~StoryNetworkImage() override;

    enum class Shown { loading, raster, svg, fallback };
    Shown shown() const { return _shown; }
    QString url() const { return _url; }
    // Whether the address names an SVG picture (its path, in lower case, ends in .svg or .svgz).
    static bool isSvgAddress(const QString &url);

    QSize sizeHint() const override { return _size; }

signals:
    void loaded();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void load();
    void showFile(const QString &file);
    void setShown(Shown shown);

    QString _url;
    FileCacheManager &_cache;
    QSize _size;
    Fit _fit;
    Fallback _fallback;
    Shown _shown = Shown::loading;
    QPixmap _raster;
    std::unique_ptr<QSvgRenderer> _svg;
    AppProgressRing *_spinner = nullptr;
};

} // namespace korvel
