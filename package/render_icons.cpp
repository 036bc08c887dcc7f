// Writes the application icon as PNG files into a hicolor icon theme folder:
// render_icons FOLDER  gives FOLDER/<size>x<size>/apps/tamrek-ondrel.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

#include "app/qt/app_icon.h"

namespace {

// The icon's own sizes, and the larger ones that menus, launchers and software centres ask for.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_icons FOLDER\n");
        return 2;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]));
    for (int size : kSizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = theme.filePath(folder + QStringLiteral("/tamrek-ondrel.png"));
        if (!theme.mkpath(folder) || !DrawAppIconPixmap(size).save(path, "PNG")) {
            std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
