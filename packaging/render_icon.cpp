// Draws the program's SVG icon as a square PNG of a given size, for the icon theme.
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdlib>
#include <iostream>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: render_icon ICON.svg SIZE OUT.png\n";
        return 1;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::cerr << "render_icon: cannot read the picture " << argv[1] << '\n';
        return 1;
    }
    const int size = std::atoi(argv[2]);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised; without this, whatever the picture leaves unpainted
    // would hold garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without bounds given, the picture is scaled to the whole image, so one that is not square is
    // stretched.
    svg.render(&painter);
    // Ends painting on the image before it is saved.
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::cerr << "render_icon: cannot write " << argv[3] << '\n';
        return 1;
    }
    return 0;
}
