/*
 * Converts images to the item's bus picture format, one per offered size, and moves pictures and
 * tool tips across the bus as structures. The types must be registered before Qt D-Bus can carry
 * them.
 */
#include "tray/status_notifier_types.h"

#include "tray/fitted_picture.h"

#include <QDBusMetaType>
#include <QtEndian>

TSniPixmap TSniPixmap::From(const QImage& Picture) {
    // The bus format wants straight, non-premultiplied ARGB, whatever the source format.
    QImage argb = Picture.convertToFormat(QImage::Format_ARGB32);
    TSniPixmap pixmap{argb.width(), argb.height(), {}};
    // Four bytes per pixel: a 16x16 picture takes 1024 bytes.
    pixmap.Data.resize(argb.width() * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.Data.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        // Each AARRGGBB value is written most significant byte first, so the bytes run A, R, G, B
        // on any host.
        for (int x = 0; x < argb.width(); ++x)
            *out++ = qToBigEndian(line[x]);
    }
    return pixmap;
}

QDBusArgument& operator<<(QDBusArgument& Argument, const TSniPixmap& Pixmap) {
    Argument.beginStructure();
    Argument << Pixmap.Width << Pixmap.Height << Pixmap.Data;
    Argument.endStructure();
    return Argument;
}

const QDBusArgument& operator>>(const QDBusArgument& Argument, TSniPixmap& Pixmap) {
    Argument.beginStructure();
    Argument >> Pixmap.Width >> Pixmap.Height >> Pixmap.Data;
    Argument.endStructure();
    return Argument;
}

QDBusArgument& operator<<(QDBusArgument& Argument, const TSniToolTip& Tip) {
    Argument.beginStructure();
    Argument << Tip.IconName << Tip.Pixmaps << Tip.Title << Tip.Text;
    Argument.endStructure();
    return Argument;
}

const QDBusArgument& operator>>(const QDBusArgument& Argument, TSniToolTip& Tip) {
    Argument.beginStructure();
    Argument >> Tip.IconName >> Tip.Pixmaps >> Tip.Title >> Tip.Text;
    Argument.endStructure();
    return Argument;
}

void RegisterStatusNotifierTypes() {
    // The static initializer runs once, even with calls from several threads.
    static const bool registered = [] {
        qDBusRegisterMetaType<TSniPixmap>();
        qDBusRegisterMetaType<TSniPixmaps>();
        qDBusRegisterMetaType<TSniToolTip>();
        return true;
    }();
    (void)registered;
}

TSniPixmaps SniPixmapsOf(const QImage& Picture) {
    TSniPixmaps pixmaps;
    // A null picture yields an empty list, not blank pictures.
    if (Picture.isNull())
        return pixmaps;
    for (int size : SniPictureSizes)
        pixmaps << TSniPixmap::From(FittedPicture(Picture, size, size));
    return pixmaps;
}
