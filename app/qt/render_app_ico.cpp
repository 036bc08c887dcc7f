// Writes the application icon as a Windows icon file, one 32-bit image (colour with alpha, as a
// bottom-up DIB with its AND mask) for each size of kAppIconSizes:
//   render_app_ico FILE
// The Win32 window links res/app_icon.ico as icon resource IDR_MAINFRAME; the build target
// ondrel_app_ico regenerates it from the drawing in app/qt/app_icon.cpp, so both windows show the
// same icon, and the Windows build needs no Qt for it.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/qt/app_icon.h"

namespace {

void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// BITMAPINFOHEADER, the BGRA rows bottom up, then the AND mask (1 bit a pixel, rows padded to
// 32 bits; set where the pixel is fully transparent).
std::vector<unsigned char> IconImage(int size) {
    const QImage image = DrawAppIconPixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<unsigned char> out;
    PutLe(out, 40, 4);                             // header size
    PutLe(out, size, 4);                           // width
    PutLe(out, size * 2, 4);                       // height: colour and mask
    PutLe(out, 1, 2);                              // planes
    PutLe(out, 32, 2);                             // bits per pixel
    for (int i = 0; i < 6; ++i) PutLe(out, 0, 4);  // BI_RGB, sizes, resolutions, colours
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            out.push_back(static_cast<unsigned char>(qBlue(pixel)));
            out.push_back(static_cast<unsigned char>(qGreen(pixel)));
            out.push_back(static_cast<unsigned char>(qRed(pixel)));
            out.push_back(static_cast<unsigned char>(qAlpha(pixel)));
        }
    const int maskRow = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::vector<unsigned char> row(maskRow, 0);
        for (int x = 0; x < size; ++x)
            if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_app_ico FILE\n");
        return 2;
    }
    std::vector<std::vector<unsigned char>> images;
    for (int size : kAppIconSizes) images.push_back(IconImage(size));
    std::vector<unsigned char> file;
    PutLe(file, 0, 2);  // reserved
    PutLe(file, 1, 2);  // an icon
    PutLe(file, static_cast<std::uint32_t>(images.size()), 2);
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = kAppIconSizes[i];
        file.push_back(static_cast<unsigned char>(size));  // 256 would be 0
        file.push_back(static_cast<unsigned char>(size));
        file.push_back(0);  // no palette
        file.push_back(0);
        PutLe(file, 1, 2);   // planes
        PutLe(file, 32, 2);  // bits per pixel
        PutLe(file, static_cast<std::uint32_t>(images[i].size()), 4);
        PutLe(file, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char*>(file.data()),
                                                     qint64(file.size())) != qint64(file.size())) {
        std::fprintf(stderr, "render_app_ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
