/*
 * The bus face of one tray item. The item object owns it, and the bus reads its getters through
 * the properties. Bus method calls arrive as slots, and each becomes a mouse message queued to
 * OnPress. SetPixmaps and SetTip store new content and emit the matching signal so that hosts read
 * it again.
 */
#pragma once

#include "tray/status_notifier_types.h"

#include <QDBusAbstractAdaptor>
#include <QString>

#include <functional>

// The org.kde.StatusNotifierItem interface of one item, as the bus sees it.
// Its methods only hand the press on: what it leads to runs later, from the
// event loop, so that it may take the item away.
class TStatusNotifierAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"org.kde.StatusNotifierItem\">\n"
                "    <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"WindowId\" type=\"i\" access=\"read\"/>\n"
                "    <property name=\"IconThemePath\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\">\n"
                "      <annotation name=\"org.qtproject.QtDBus.QtTypeName\" "
                "value=\"TSniPixmaps\"/>\n"
                "    </property>\n"
                "    <property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\">\n"
                "      <annotation name=\"org.qtproject.QtDBus.QtTypeName\" "
                "value=\"TSniPixmaps\"/>\n"
                "    </property>\n"
                "    <property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\">\n"
                "      <annotation name=\"org.qtproject.QtDBus.QtTypeName\" "
                "value=\"TSniPixmaps\"/>\n"
                "    </property>\n"
                "    <property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\">\n"
                "      <annotation name=\"org.qtproject.QtDBus.QtTypeName\" "
                "value=\"TSniToolTip\"/>\n"
                "    </property>\n"
                "    <method name=\"ContextMenu\">\n"
                "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
                "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"Activate\">\n"
                "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
                "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"SecondaryActivate\">\n"
                "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
                "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"Scroll\">\n"
                "      <arg name=\"delta\" type=\"i\" direction=\"in\"/>\n"
                "      <arg name=\"orientation\" type=\"s\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"ProvideXdgActivationToken\">\n"
                "      <arg name=\"token\" type=\"s\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <signal name=\"NewTitle\"/>\n"
                "    <signal name=\"NewIcon\"/>\n"
                "    <signal name=\"NewAttentionIcon\"/>\n"
                "    <signal name=\"NewOverlayIcon\"/>\n"
                "    <signal name=\"NewToolTip\"/>\n"
                "    <signal name=\"NewStatus\">\n"
                "      <arg name=\"status\" type=\"s\"/>\n"
                "    </signal>\n"
                "  </interface>\n")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconThemePath READ Empty)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QString IconName READ Empty)
    Q_PROPERTY(TSniPixmaps IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ Empty)
    Q_PROPERTY(TSniPixmaps OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ Empty)
    Q_PROPERTY(TSniPixmaps AttentionIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ Empty)
    Q_PROPERTY(TSniToolTip ToolTip READ ToolTip)

public:
    // Item becomes the adaptor's parent, so the adaptor goes with it. Title and WindowId are set
    // only here: no method of this class changes them.
    TStatusNotifierAdaptor(QObject* Item, QString Title, int WindowId);

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    // Every item gets this same Id. Items differ only by their service names.
    QString Id() const { return QStringLiteral("velnor"); }
    QString Title() const { return FTitle; }
    // Always Active, so NewStatus never has a new value to report.
    QString Status() const { return QStringLiteral("Active"); }
    // An int to match the bus type i. The item casts its quint32 window to it.
    int WindowId() const { return FWindowId; }
    bool ItemIsMenu() const { return false; }
    // Serves all five name properties, so the item is offered by pixmaps only and never by a
    // themed name.
    QString Empty() const { return {}; }
    // A copy of what SetPixmaps last stored; an empty list until its first call.
    TSniPixmaps IconPixmap() const { return FPixmaps; }
    // The overlay and attention pictures are always empty.
    TSniPixmaps NoPixmaps() const { return {}; }
    // Fields in (sa(iiay)ss) order: icon name, pictures and title are empty, and only the text
    // carries FTip.
    TSniToolTip ToolTip() const { return {{}, {}, FTip, {}}; }

    // Replaces the pictures, then emits NewIcon so hosts fetch IconPixmap again.
    void SetPixmaps(TSniPixmaps Pixmaps);
    // Stores the tip, then emits NewToolTip so hosts fetch ToolTip again.
    void SetTip(const QString& Tip);

    // Runs from the event loop after a press: WM_LBUTTONDOWN and the like.
    std::function<void(unsigned Mouse)> OnPress;

public slots:
    // Becomes WM_RBUTTONDOWN; the coordinates are ignored.
    void ContextMenu(int X, int Y);
    // Becomes WM_LBUTTONDOWN; the coordinates are ignored.
    void Activate(int X, int Y);
    // Becomes WM_MBUTTONDOWN; the coordinates are ignored.
    void SecondaryActivate(int X, int Y);
    // Does nothing: scrolling leads to no message.
    void Scroll(int Delta, const QString& Orientation);
    // Keeps the token for the next press, but only one of at most MaxActivationTokenBytes UTF-8
    // bytes.
    void ProvideXdgActivationToken(const QString& Token);

signals:
    // Of these signals, only NewIcon (from SetPixmaps) and NewToolTip (from SetTip) are emitted by
    // this class's methods.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& Status);

private:
    // Queues the call on this adaptor's event loop behind a QPointer. If the adaptor is destroyed
    // first, nothing runs, and OnPress is read only when the call runs.
    void Press(unsigned Mouse);

    QString FTitle;
    int FWindowId;
    TSniPixmaps FPixmaps;
    QString FTip;
};
