#pragma once
// An SVG picture from the assets, drawn within its box keeping its proportions. A picture that
// cannot be read is replaced by "assets/images/ic_error.svg", 10 smaller each way, so a broken
// asset shows as broken instead of as an empty band.
#include <QString>
#include <QWidget>

namespace korvel {

class SvgPictureQtz : public QWidget {
    Q_OBJECT
public:
    // `path` is an asset path such as "assets/images/r_slide1", with or without ".svg". A width of
    // 0 or less takes the width the layout gives.
    SvgPictureQtz(const QString &path, qreal width, qreal height, QWidget *parent = nullptr);

    // The asset path with ".svg" appended when it is missing.
    static QString assetPath(const QString &path);
    // The file drawn: the picture, or the error picture when the picture cannot be read.
    QString shownFile() const { return _shown; }
    bool showsErrorPicture() const { return _failed; }
    // The box the shown file is drawn into, within the widget.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _shown;
    qreal _width;
    qreal _height;
    bool _failed = false;
};

} // namespace korvel
