// lumaro-icon-export FOLDER: draws the program's icon (our own artwork, ui/qt/artwork.h) at
// every size of kProgramIconSizes into FOLDER/NxN/apps/NAME.png, the layout of the hicolor
// icon theme, for the package to install. Run at build time; no display needed.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "ui/qt/artwork.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumaro-icon-export FOLDER ICON-NAME\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : lumaro::ui::qt::kProgramIconSizes) {
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(apps, name);
        if (!QDir().mkpath(apps) || !lumaro::ui::qt::drawProgramIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "lumaro-icon-export: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
