#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

// The StatusNotifierItem's picture and tool-tip types on the bus.

// One picture: its size and ARGB32 pixels in network byte order, (iiay).
struct TSniPixmap {
    int Width = 0;
    int Height = 0;
    QByteArray Data;

    static TSniPixmap From(const QImage& Picture);
};
using TSniPixmaps = QList<TSniPixmap>;

// (sa(iiay)ss): icon name, pictures, title, text.
struct TSniToolTip {
    QString IconName;
    TSniPixmaps Pixmaps;
    QString Title;
    QString Text;
};

QDBusArgument& operator<<(QDBusArgument& Argument, const TSniPixmap& Pixmap);
const QDBusArgument& operator>>(const QDBusArgument& Argument, TSniPixmap& Pixmap);
QDBusArgument& operator<<(QDBusArgument& Argument, const TSniToolTip& Tip);
const QDBusArgument& operator>>(const QDBusArgument& Argument, TSniToolTip& Tip);

// Makes the types known to Qt D-Bus; any number of calls.
void RegisterStatusNotifierTypes();

// The sizes a picture is offered at, so that panels and scaled screens need
// not scale it themselves.
inline constexpr int SniPictureSizes[] = {16, 22, 24, 32, 48, 64};

// Picture at each of those sizes, enlarged by whole factors only (sharp),
// centred where the size is no multiple of the picture's.
TSniPixmaps SniPixmapsOf(const QImage& Picture);

Q_DECLARE_METATYPE(TSniPixmap)
Q_DECLARE_METATYPE(TSniToolTip)
