// Writes the built-in backdrop photos as JPEGs: backdrops OUTPUT_DIR [WIDTH HEIGHT]
#include "BackdropGenerator.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Width and height come together or not at all, so a single number is refused.
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // atoi gives 0 for text that is not a number, which makes the size empty and is refused below.
    const QSize size = argc == 4 ? QSize(std::atoi(argv[2]), std::atoi(argv[3])) : QSize(2560, 1600);
    if (!out.exists() || size.isEmpty()) {
        std::fprintf(stderr, "no folder %s or an empty size\n", argv[1]);
        return 2;
    }
    const QStringList names = BackdropGenerator::names();
    // The position in the list is the index passed to generate, which keeps name and picture
    // together. The first failed write ends the run, leaving files already written in place.
    for (int i = 0; i < names.size(); ++i) {
        QImageWriter writer(out.filePath(names[i] + QStringLiteral(".jpg")), "jpeg");
        writer.setQuality(82);
        writer.setOptimizedWrite(true);
        writer.setProgressiveScanWrite(true);
        if (!writer.write(BackdropGenerator::generate(i, size).convertToFormat(QImage::Format_RGB32))) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(writer.fileName()), qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
