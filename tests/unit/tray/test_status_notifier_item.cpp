/*
 * Tests the StatusNotifierItem side of the tray on a private session bus. The fixture brings that
 * bus up and registers TFakeWatcher under the watcher's well-known name. It then talks to a
 * TStatusNotifierItem over FBus.Peer as a panel host would. The tests cover registration with the
 * watcher, the properties and introspection a host sees, the signals each change sends, host calls
 * turned into mouse presses, and activation tokens. They also check how TStatusNotifierWatch
 * tracks the watcher and its host, and that no bus is started when the environment names none.
 */
#include "../ui/gui_test_environment.h"
#include "private_session_bus.h"
#include "signal_recorder.h"

#include "base/session_bus_address.h"
#include "tray/session_bus.h"
#include "tray/status_notifier_item.h"
#include "tray/status_notifier_watch.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <vector>

namespace {

const auto* const Gui = testing::AddGlobalTestEnvironment(new TGuiTestEnvironment);

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The watcher as a panel's would be, or one that takes calls and never answers.
class TFakeWatcher : public QDBusVirtualObject {
public:
    // The XML lets callers that introspect the watcher find the register method, the host property
    // and the two host signals.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" "
            "direction=\"in\"/></method>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<signal name=\"StatusNotifierHostRegistered\"/>"
            "<signal name=\"StatusNotifierHostUnregistered\"/>"
            "</interface>");
    }
    // Only RegisterStatusNotifierItem and Get are taken, and any Get is answered with HasHost
    // whatever property it names. Calls counts both even when Answers is false, so a silent
    // watcher still shows it was asked.
    bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Bus) override {
        if (Message.member() == QLatin1String("RegisterStatusNotifierItem"))
            Registered.push_back(Message.arguments().value(0).toString());
        else if (Message.member() != QLatin1String("Get"))
            return false;
        ++Calls;
        if (Answers) {
            QDBusMessage reply =
                Message.member() == QLatin1String("Get")
                    ? Message.createReply(QVariant::fromValue(QDBusVariant(HasHost)))
                    : Message.createReply();
            Bus.send(reply);
        }
        return true;
    }

    // HasHost is what every Get reports, and setting Answers to false leaves each handled call
    // without a reply.
    bool HasHost = true;
    bool Answers = true;
    int Calls = 0;
    // The service names given to RegisterStatusNotifierItem, in the order they came.
    std::vector<QString> Registered;
};

class StatusNotifierTest : public testing::Test {
protected:
    void SetUp() override {
        // Fails the test at once when no private bus can be brought up; the item's D-Bus types are
        // registered before any item is made.
        ASSERT_TRUE(FBus.Up()) << "no dbus-daemon";
        RegisterStatusNotifierTypes();
    }

    void StartWatcher() {
        // The object is registered before the name is claimed, so anyone who sees the name appears
        // finds the object already there.
        ASSERT_TRUE(FBus.Peer.registerVirtualObject(WatcherPath, &FWatcher));
        ASSERT_TRUE(FBus.Peer.registerService(WatcherService));
    }

    void SendWatcherSignal(const char* Name) {
        FBus.Peer.send(
            QDBusMessage::createSignal(WatcherPath, WatcherService, QLatin1String(Name)));
    }

    // Calls the item by its service name at /StatusNotifierItem, with a 5-second timeout.
    QDBusMessage CallItem(const TStatusNotifierItem& Item, const QString& Interface,
                          const QString& Method, const QVariantList& Arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            Item.ServiceName(), QStringLiteral("/StatusNotifierItem"), Interface, Method);
        call.setArguments(Arguments);
        // The item answers from this thread's event loop.
        return FBus.Peer.call(call, QDBus::BlockWithGui, 5000);
    }

    QVariantMap Properties(const TStatusNotifierItem& Item) {
        QDBusMessage reply = CallItem(Item, QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("GetAll"), {ItemInterface});
        // A non-fatal check, so an error reply still returns, yielding an empty map.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }

    TPrivateSessionBus FBus;
    TFakeWatcher FWatcher;
};

TEST_F(StatusNotifierTest, TheItemRegistersWithTheWatcherAndShowsItselfWithoutAMenu) {
    StartWatcher();
    TStatusNotifierItem item(FBus.Peer.baseService(), "Velnor", 0);
    ASSERT_TRUE(item.Registered());
    EXPECT_TRUE(item.ServiceName().startsWith(
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid())));
    // The watcher hears the registration from the event loop, after Registered already reports
    // true, so the test waits for it.
    ASSERT_TRUE(EventuallyTrue([&] { return !FWatcher.Registered.empty(); }));
    // Exactly one registration, carrying the item's own service name.
    EXPECT_EQ(FWatcher.Registered, std::vector<QString>{item.ServiceName()});

    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    item.SetPicture(red);
    item.SetTip(QStringLiteral("Velnor の tip"));
    QVariantMap properties = Properties(item);
    EXPECT_EQ(properties.value("Category"), "ApplicationStatus");
    EXPECT_EQ(properties.value("Id"), "velnor");
    EXPECT_EQ(properties.value("Title"), "Velnor");
    EXPECT_EQ(properties.value("Status"), "Active");
    EXPECT_EQ(properties.value("ItemIsMenu"), false);
    EXPECT_FALSE(properties.contains("Menu")) << "hosts then send ContextMenu for a right press";

    TSniToolTip tip = qdbus_cast<TSniToolTip>(properties.value("ToolTip"));
    EXPECT_EQ(tip.Title, QStringLiteral("Velnor の tip"));

    TSniPixmaps pixmaps = qdbus_cast<TSniPixmaps>(properties.value("IconPixmap"));
    // Collected in the order the item lists them, so the size check below also checks that order.
    std::vector<int> sizes;
    for (const TSniPixmap& pixmap : pixmaps) {
        sizes.push_back(pixmap.Width);
        EXPECT_EQ(pixmap.Width, pixmap.Height);
        // Four bytes per pixel, so 16x16 is 1024 bytes. The centre offset is (8*16+8)*4 = 544 for
        // 16, and (24*48+24)*4 = 4704 for 48.
        ASSERT_EQ(pixmap.Data.size(), pixmap.Width * pixmap.Height * 4);
        // ARGB in network byte order, the centre red and opaque at every size.
        int centre = (pixmap.Height / 2 * pixmap.Width + pixmap.Width / 2) * 4;
        EXPECT_EQ(pixmap.Data.mid(centre, 4), QByteArray("\xff\xff\x00\x00", 4)) << pixmap.Width;
    }
    // Six pixmaps are made from the single 16x16 picture, in ascending size.
    EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64}));

    // Hosts that introspect find every property, and no menu.
    QDBusMessage introspection = CallItem(
        item, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    QString xml = introspection.arguments().value(0).toString();
    // The names cover properties, methods and signals, each matched as a quoted name attribute.
    for (const char* name : {"Category", "Id", "Title", "Status", "WindowId", "IconName",
                             "IconPixmap", "OverlayIconPixmap", "AttentionIconPixmap", "ToolTip",
                             "ItemIsMenu", "Activate", "SecondaryActivate", "ContextMenu", "Scroll",
                             "ProvideXdgActivationToken", "NewIcon", "NewToolTip"})
        EXPECT_TRUE(xml.contains(QStringLiteral("name=\"%1\"").arg(name))) << name;
    // With the quotes, "ItemIsMenu" and "ContextMenu" do not match; only a member named exactly
    // Menu would.
    EXPECT_FALSE(xml.contains("\"Menu\""));
}

// Three picture changes and one tip change must give exactly three NewIcon and one NewToolTip, in
// that order, with nothing merged and nothing extra.
TEST_F(StatusNotifierTest, EachChangeSendsOneSignalAndNothingElse) {
    StartWatcher();
    TStatusNotifierItem item(FBus.Peer.baseService(), "Velnor", 0);
    TSignalRecorder recorder;
    // An empty member name subscribes the recorder to every signal on the item interface.
    ASSERT_TRUE(FBus.Peer.connect(item.ServiceName(), QStringLiteral("/StatusNotifierItem"),
                                  ItemInterface, QString(), &recorder, SLOT(Hear(QDBusMessage))));
    QImage picture(16, 16, QImage::Format_ARGB32);
    for (QColor colour : {Qt::red, Qt::blue, Qt::green}) {
        picture.fill(colour);
        item.SetPicture(picture);
    }
    item.SetTip(QStringLiteral("tip"));
    // Waits only for the first four; the round trip below gives any extra signal time to arrive.
    ASSERT_TRUE(EventuallyTrue([&] { return recorder.Heard.size() >= 4; }));
    // Anything else would have come by the time a round trip is done.
    Properties(item);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.Heard, QStringList({"NewIcon", "NewIcon", "NewIcon", "NewToolTip"}));
}

// Activate, SecondaryActivate and ContextMenu arrive from the event loop as left, middle and right
// button downs; Scroll raises no press.
TEST_F(StatusNotifierTest, HostCallsComeBackAsTheThreePressesFromTheEventLoop) {
    StartWatcher();
    TStatusNotifierItem item(FBus.Peer.baseService(), "Velnor", 0);
    std::vector<UINT> pressed;
    item.OnMouse = [&](UINT Mouse) { pressed.push_back(Mouse); };
    for (const char* method : {"Activate", "SecondaryActivate", "ContextMenu"})
        CallItem(item, ItemInterface, QLatin1String(method), {10, 20});
    CallItem(item, ItemInterface, QStringLiteral("Scroll"), {120, QStringLiteral("vertical")});
    ASSERT_TRUE(EventuallyTrue([&] { return pressed.size() >= 3; }));
    // After the three presses, one more pass gives a press from Scroll the chance to appear.
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, (std::vector<UINT>{WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN}))
        << "a scroll is no press";
}

TEST_F(StatusNotifierTest, TheLatestActivationTokenOfASaneSizeGoesToTheNextPressOnly) {
    StartWatcher();
    TStatusNotifierItem item(FBus.Peer.baseService(), "Velnor", 0);
    std::vector<QString> tokens;
    // Each press records the XDG_ACTIVATION_TOKEN the item has put into the environment at that
    // moment.
    item.OnMouse = [&](UINT) { tokens.push_back(qEnvironmentVariable("XDG_ACTIVATION_TOKEN")); };
    // Cleared so a token inherited from the test's own environment cannot be mistaken for one the
    // item set.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    // One character over the limit, and each 'x' is one byte in UTF-8, so this token is refused
    // and "second" stays the latest.
    const QString huge(TStatusNotifierItem::MaxActivationTokenBytes + 1, QChar('x'));
    for (const QString& token : {QStringLiteral("first"), QStringLiteral("second"), huge})
        CallItem(item, ItemInterface, QStringLiteral("ProvideXdgActivationToken"), {token});
    CallItem(item, ItemInterface, QStringLiteral("Activate"), {0, 0});
    ASSERT_TRUE(EventuallyTrue([&] { return tokens.size() == 1; }));
    // Cleared again, so the second press shows only a token the item sets anew.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    CallItem(item, ItemInterface, QStringLiteral("Activate"), {0, 0});
    ASSERT_TRUE(EventuallyTrue([&] { return tokens.size() == 2; }));
    EXPECT_EQ(tokens, (std::vector<QString>{"second", ""})) << "a token is used once";
}

TEST_F(StatusNotifierTest, TheWatchTakesAHostOnlyFromTheWatchersPropertyAndFollowsItsSignals) {
    // The watcher starts with no host, so the watch must not count a watcher alone as a host.
    FWatcher.HasHost = false;
    StartWatcher();
    // The watch gets its own named connection, so it sees the fake watcher as any other client
    // would.
    TStatusNotifierWatch watch(ConnectToSessionBus(QStringLiteral("watch-under-test")));
    int changes = 0;
    watch.OnChange = [&] { ++changes; };
    // Asking is true while the watch's property query is unanswered, so the test waits for both
    // the watcher's name and the answer.
    ASSERT_TRUE(EventuallyTrue([&] { return !watch.Watcher().isEmpty() && !watch.Asking(); }));
    EXPECT_FALSE(watch.HasHost()) << "a watcher alone is no host";

    FWatcher.HasHost = true;
    // The signal makes the watch ask again, and the property now says true.
    SendWatcherSignal("StatusNotifierHostRegistered");
    ASSERT_TRUE(EventuallyTrue([&] { return watch.HasHost(); }));

    FWatcher.HasHost = false;
    SendWatcherSignal("StatusNotifierHostUnregistered");
    ASSERT_TRUE(EventuallyTrue([&] { return !watch.HasHost() && !watch.Asking(); }));

    // Dropping the name must empty Watcher, and OnChange must have fired along the way.
    FBus.Peer.unregisterService(WatcherService);
    ASSERT_TRUE(EventuallyTrue([&] { return watch.Watcher().isEmpty(); }));
    EXPECT_GT(changes, 0);
    // Removes the named connection so a later test does not reuse it.
    QDBusConnection::disconnectFromBus(QStringLiteral("watch-under-test"));
}

TEST_F(StatusNotifierTest, AWatcherThatNeverAnswersHoldsNothingUp) {
    // The watcher takes calls but never replies, so any call that waited for it would block.
    FWatcher.Answers = false;
    StartWatcher();
    QElapsedTimer clock;
    clock.start();
    TStatusNotifierWatch watch(ConnectToSessionBus(QStringLiteral("watch-of-a-silent-one")));
    TStatusNotifierItem item(FBus.Peer.baseService(), "Velnor", 0);
    // Both the watch's Get and the item's registration reach the watcher, so at least two calls
    // are counted. All of this must happen within a second.
    ASSERT_TRUE(EventuallyTrue([&] { return FWatcher.Calls >= 2; }));
    EXPECT_LT(clock.elapsed(), 1000) << "no call waits for the watcher";
    // The query stays outstanding, so the watch keeps asking and reports no host.
    EXPECT_TRUE(watch.Asking());
    EXPECT_FALSE(watch.HasHost());
    QDBusConnection::disconnectFromBus(QStringLiteral("watch-of-a-silent-one"));
}

TEST(SessionBusTest, WithoutASessionBusNoneIsStarted) {
    // Both variables are saved here and put back at the end, because the test changes them for the
    // whole process.
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir empty;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty runtime directory offers no bus socket, so with no address set SessionBusAddress
    // must find nothing.
    qputenv("XDG_RUNTIME_DIR", empty.path().toUtf8());
    EXPECT_EQ(SessionBusAddress(), "");
    QDBusConnection bus = ConnectToSessionBus(QStringLiteral("no-bus"));
    EXPECT_FALSE(bus.isConnected());
    // On a bus that is not connected, the watch asks nothing and knows no watcher.
    TStatusNotifierWatch watch(bus);
    EXPECT_FALSE(watch.Asking());
    EXPECT_TRUE(watch.Watcher().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", runtime);
}

} // namespace
