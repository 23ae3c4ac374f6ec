/*
 * Draws a picture centred on a transparent canvas of the given size, enlarged by the largest whole
 * factor that fits, or scaled down with smoothing when even factor 1 is too large.
 */
#include "tray/fitted_picture.h"

#include <QPainter>

#include <algorithm>

QImage FittedPicture(const QImage& Picture, int Width, int Height) {
    QImage canvas(std::max(Width, 0), std::max(Height, 0), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (Picture.isNull() || canvas.isNull())
        return canvas;
    // Integer division picks the factor: a 16x16 picture on 48x48 gives 3; on 22x22 gives 1 with a
    // 3-pixel margin.
    int factor = std::max(1, std::min(Width / Picture.width(), Height / Picture.height()));
    QSize size = Picture.size() * factor;
    if (size.width() > Width || size.height() > Height)
        size.scale(Width, Height, Qt::KeepAspectRatio);
    QPainter painter(&canvas);
    // Whole factors: every source pixel becomes a square of its own.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, factor == 1 && size != Picture.size());
    painter.drawImage(QRect(QPoint((Width - size.width()) / 2, (Height - size.height()) / 2), size),
                      Picture);
    return canvas;
}
