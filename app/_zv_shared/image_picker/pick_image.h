#pragma once
// PickImage: the box in which the user attaches one image (a group's picture, a print stamp or
// logo). Empty, a dashed frame that opens the image file chooser; filled, the image with Edit Image
// and Delete Image. It hands the chosen file to its caller and stores nothing itself.
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace korvel::platform {
class FileSelectorChannel;
}

namespace korvel {

class AppButton;
class AppText;
class SvgIcon;

// Draws a picture scaled to cover its box, with rounded corners.
class CoverImageView : public QWidget {
public:
    explicit CoverImageView(QWidget *parent = nullptr);
    void setPixmap(const QPixmap &pixmap);
    const QPixmap &pixmap() const { return _pixmap; }
    void setRadius(qreal radius) { _radius = radius; update(); }
    // Cover (fill the box, cut the overflow) or contain (fit inside the box).
    void setContain(bool contain) { _contain = contain; update(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap _pixmap;
    qreal _radius = 12;
    bool _contain = false;
};

class PickImage : public QWidget {
    Q_OBJECT
public:
    using OnPicked = std::function<void(const std::optional<QString> &file)>;

    PickImage(std::optional<QString> initialImage, OnPicked onPicked, QString title, QWidget *parent = nullptr);

    std::optional<QString> image() const { return _image; }
    bool isShowingImage() const { return _image.has_value(); }
    AppButton *editButton() const { return _edit; }
    AppButton *deleteButton() const { return _delete; }
    QWidget *emptyFrame() const { return _frame; }
    CoverImageView *imageView() const { return _imageView; }
    // The tile shown instead of the picture when the chosen file is not one, or none.
    QWidget *fileTile() const { return _fileTile; }

    // The extensions the chooser offers.
    static QStringList imageExtensions();
    // Where files are chosen; the host's file dialog unless set (tests set a fake).
    static void setFileSelector(platform::FileSelectorChannel *selector);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void onPick();
    void onDelete();

    std::optional<QString> _image;
    OnPicked _onPicked;
    QString _title;
    QWidget *_frame = nullptr;
    QWidget *_filled = nullptr;
    CoverImageView *_imageView = nullptr;
    QWidget *_fileTile = nullptr;
    AppButton *_edit = nullptr;
    AppButton *_delete = nullptr;
};

// Opens one image in a sheet or dialog: an address starting with "http" from the network, else a
// file when isFile, else an application asset.
class ImagePreview {
public:
    static void show(QWidget *context, const QString &path, bool isFile);
    // The content the preview shows (for the presenter and for tests).
    static QWidget *buildContent(const QString &path, bool isFile, QWidget *parent = nullptr);
    static bool isNetworkPath(const QString &path) { return path.startsWith(QLatin1String("http")); }
};

} // namespace korvel
