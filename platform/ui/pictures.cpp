/*
 * Loads pictures from the ":/pictures/" resource prefix, converts them to ARGB32, and wraps an
 * image in a shared icon handle.
 */
#include "ui/pictures.h"

#include "ui/icon_image.h"

#include <QString>

QImage ReadPictureResource(const std::string& FileName) {
    if (FileName.empty())
        return {};
    QImage image(QStringLiteral(":/pictures/") + QString::fromStdString(FileName));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

std::shared_ptr<HICON__> MakeIconImage(QImage Image) {
    return std::make_shared<HICON__>(HICON__{std::move(Image)});
}
