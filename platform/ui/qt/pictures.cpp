#include "ui/qt/pictures.h"

#include "ui/qt/icon_image.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>
#include <QStyle>

#include <cstring>

namespace {

// Qt reads PNG itself. Told the format, with detection off, QImageReader does
// not load every image-format plugin (and the libraries behind them) to ask
// each whether it reads the file.
QImage ReadPng(const QString& Path) {
    QImageReader reader(Path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// A number as QPixmap::load writes it into its cache keys: two hex digits a
// byte, the low digit first, the bytes in memory order.
template <class T> QString CacheKeyDigits(T Value) {
    static const char digits[] = "0123456789abcdef";
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &Value, sizeof(T));
    QString text;
    for (unsigned char byte : bytes) {
        text += QLatin1Char(digits[byte & 0xF]);
        text += QLatin1Char(digits[byte >> 4]);
    }
    return text;
}

// The pixmap-cache key under which QPixmap::load (Qt 6.4) looks for a file
// before reading it: path, modification time, size and pixel type.
QString PixmapLoadKey(const QString& Path) {
    QFileInfo info(Path);
    const unsigned pixmapType = 0;
    return QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
           CacheKeyDigits(static_cast<unsigned>(info.lastModified().toSecsSinceEpoch())) +
           CacheKeyDigits(static_cast<quint64>(info.size())) + CacheKeyDigits(pixmapType);
}

} // namespace

QImage ReadPictureResource(const std::string& FileName) {
    if (FileName.empty())
        return {};
    QImage image = ReadPng(QStringLiteral(":/pictures/") + QString::fromStdString(FileName));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

void PreloadStylePictures() {
    // Fusion paints every group box frame with this picture, loaded by file
    // name; found in the cache, it is not read through the plugins.
    if (QApplication::style()->name() != QLatin1String("fusion"))
        return;
    const QString groupBox = QStringLiteral(":/qt-project.org/styles/commonstyle/images/"
                                            "fusion_groupbox.png");
    QPixmapCache::insert(PixmapLoadKey(groupBox), QPixmap::fromImage(ReadPng(groupBox)));
}

std::shared_ptr<TIconHandle> MakeIconImage(QImage Image) {
    return std::make_shared<TIconHandle>(TIconHandle{std::move(Image)});
}
