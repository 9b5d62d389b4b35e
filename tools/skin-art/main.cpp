// Draws the skin art into a resources folder: vizedo-skin-art RESOURCES-DIR
#include "tools/skin-art/SkinArt.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Made before the argument check; QPainter and QFont drawing in DrawAllArt need a Qt GUI
    // application.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vizedo-skin-art RESOURCES-DIR\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const ArtFile& file : DrawAllArt()) {
        const QString path = root.filePath(file.name);
        // mkpath makes folders such as icons/hicolor/16x16 from each name. The first failure exits
        // with 1; files already written stay.
        if (!QDir().mkpath(QFileInfo(path).path()) || !file.image.save(path)) {
            std::fprintf(stderr, "vizedo-skin-art: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
