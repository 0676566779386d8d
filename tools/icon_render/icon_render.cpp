// Renders the program's SVG icon into the PNG sizes of the desktop's hicolor icon theme.
// Usage: korvel_icon_render <icon.svg> <theme folder> <name> <size>...
// Writes <theme folder>/<size>x<size>/apps/<name>.png for each size and copies the SVG to
// <theme folder>/scalable/apps/<name>.svg.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: korvel_icon_render <icon.svg> <theme folder> <name> <size>...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString svg = QString::fromLocal8Bit(argv[1]);
    const QDir theme(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "korvel_icon_render: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0)
            return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, size, size));
        p.end();
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!theme.mkpath(folder) || !image.save(theme.filePath(folder + QLatin1Char('/') + name + ".png"))) {
            std::fprintf(stderr, "korvel_icon_render: cannot write the %d px icon\n", size);
            return 1;
        }
    }
    const QString scalable = theme.filePath(QStringLiteral("scalable/apps/") + name + ".svg");
    theme.mkpath(QStringLiteral("scalable/apps"));
    QFile::remove(scalable);
    return QFile::copy(svg, scalable) ? 0 : 1;
}
