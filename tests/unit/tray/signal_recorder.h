#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QStringList>

// Records the names of the bus signals it is connected to, in order.
class TSignalRecorder : public QObject {
    Q_OBJECT
public:
    QStringList Heard;

public slots:
    void Hear(const QDBusMessage& Message) { Heard << Message.member(); }
};
