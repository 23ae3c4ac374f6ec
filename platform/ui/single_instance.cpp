/*
 * Keeps one running instance per bus name over the session D-Bus through the
 * org.freedesktop.Application interface. Claim registers a virtual object at the name's path and
 * tries to own the name; when another process owns it, the launch forwards its arguments with
 * ActivateAction, then calls Activate, and Claim returns false only when those calls were
 * answered. In the owning process TApplicationService answers the calls and posts each request,
 * which Deliver holds until Ready and then hands to Dispatch in arrival order.
 */
#include "ui/single_instance.h"

#include "base/dispatch.h"
#include "text/code_page.h"
#include "ui/qt/x11_window.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <cstdlib>
#include <optional>

namespace {

const QString ApplicationInterface = QStringLiteral("org.freedesktop.Application");
// The action a later launch hands its command line to; its one parameter is
// the arguments as byte strings, exactly as that launch was given them.
const QString ArgumentsAction = QStringLiteral("command-line");
// A later launch waits this long for the running instance to answer.
constexpr int ForwardTimeoutMs = 10000;

// The object path of org.freedesktop.Application: the bus name with its dots as slashes.
QString ObjectPath(const std::string& BusName) {
    QString path = QStringLiteral("/") + QString::fromStdString(BusName);
    // Dashes are replaced too: "a.b-c" becomes "/a/b_c".
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

std::string Environment(const char* Name) {
    const char* value = std::getenv(Name);
    // An unset variable reads as an empty string.
    return value ? value : "";
}

// Read as the program starts: Qt takes the startup id out of the environment
// once it connects to the display.
const std::string LaunchStartupId = Environment("DESKTOP_STARTUP_ID");
const std::string LaunchActivationToken = Environment("XDG_ACTIVATION_TOKEN");

// The launch's activation details, under the keys org.freedesktop.Application uses.
QVariantMap PlatformData() {
    QVariantMap data;
    // Only the variables the launch had set go into the map; with neither set, it is empty.
    if (!LaunchStartupId.empty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromStdString(LaunchStartupId));
    if (!LaunchActivationToken.empty())
        data.insert(QStringLiteral("activation-token"),
                    QString::fromStdString(LaunchActivationToken));
    return data;
}

// Builds the "av" parameter of ActivateAction: an array holding a single variant whose value is
// the "aay" array of the arguments, the shape ArgumentsFrom checks for.
QDBusArgument ArgumentsParameter(const std::vector<std::string>& Arguments) {
    QDBusArgument bytes;
    bytes.beginArray(QMetaType::fromType<QByteArray>());
    for (const std::string& argument : Arguments)
        bytes << QByteArray::fromStdString(argument);
    bytes.endArray();
    QDBusArgument parameter;
    parameter.beginArray(QMetaType::fromType<QDBusVariant>());
    parameter << QDBusVariant(QVariant::fromValue(bytes));
    parameter.endArray();
    return parameter;
}

// The byte strings of an "av" parameter holding one "aay"; nothing when it
// holds anything else.
std::optional<std::vector<AnsiString>> ArgumentsFrom(const QVariant& Parameter) {
    if (!Parameter.canConvert<QDBusArgument>())
        return std::nullopt;
    const auto outer = qvariant_cast<QDBusArgument>(Parameter);
    // The signature is checked at each level before extracting, so a parameter of another shape
    // gives nothing rather than a partial list.
    if (outer.currentSignature() != QLatin1String("av"))
        return std::nullopt;
    QList<QDBusVariant> values;
    outer >> values;
    if (values.size() != 1)
        return std::nullopt;
    const QVariant inner = values.front().variant();
    if (!inner.canConvert<QDBusArgument>())
        return std::nullopt;
    const auto list = qvariant_cast<QDBusArgument>(inner);
    if (list.currentSignature() != QLatin1String("aay"))
        return std::nullopt;
    QList<QByteArray> bytes;
    list >> bytes;
    std::vector<AnsiString> arguments;
    for (const QByteArray& argument : bytes)
        arguments.push_back(AnsiFromUtf8(
            std::string_view(argument.constData(), static_cast<std::size_t>(argument.size()))));
    return arguments;
}

QDBusMessage Call(const std::string& BusName, const QString& Method,
                  const QVariantList& Arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(BusName), ObjectPath(BusName), ApplicationInterface, Method);
    call.setArguments(Arguments);
    // Blocks this thread until the answer or the timeout; both come back as a message, the timeout
    // as an error.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, ForwardTimeoutMs);
}

} // namespace

// org.freedesktop.Application, answered by hand: Qt's adaptors need moc.
class TApplicationService : public QDBusVirtualObject {
public:
    explicit TApplicationService(TSingleInstance* Owner) : FOwner(Owner) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(R"(<interface name="org.freedesktop.Application">
  <method name="Activate"><arg type="a{sv}" name="platform_data" direction="in"/></method>
  <method name="Open"><arg type="as" name="uris" direction="in"/><arg type="a{sv}" name="platform_data" direction="in"/></method>
  <method name="ActivateAction"><arg type="s" name="action_name" direction="in"/><arg type="av" name="parameter" direction="in"/><arg type="a{sv}" name="platform_data" direction="in"/></method>
</interface>
)");
    }

    bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Connection) override {
        // Signals, replies and errors are not handled here.
        if (Message.type() != QDBusMessage::MethodCallMessage)
            return false;
        // A call naming no interface is treated as one to org.freedesktop.Application.
        if (!Message.interface().isEmpty() && Message.interface() != ApplicationInterface)
            return false;
        // Every method call is answered at once, with a reply or an error; the request itself runs
        // later through Post.
        Connection.send(Answer(Message));
        return true;
    }

private:
    // Messages may be handled on Qt's D-Bus thread; requests run on the GUI
    // thread, in the order they came.
    void Post(std::function<void()> Request) {
        // The lambda holds its own copies of the owner pointer and the request; Deliver then
        // queues or dispatches it.
        QMetaObject::invokeMethod(
            this, [owner = FOwner, Request = std::move(Request)] { owner->Deliver(Request); },
            Qt::QueuedConnection);
    }

    QDBusMessage Answer(const QDBusMessage& Message) {
        const QString member = Message.member();
        const QString signature = Message.signature();
        // Arguments are read only after member and signature match, so the indexes used below
        // exist.
        if (member == QLatin1String("Activate") && signature == QLatin1String("a{sv}")) {
            // The launch's feedback ends here, as the window it asked for
            // comes back. Activation goes through the pager source and needs
            // no timestamp from the launch (an activation token only serves
            // Wayland clients, which this program is not).
            const std::string startupId = qdbus_cast<QVariantMap>(Message.arguments().at(0))
                                              .value(QStringLiteral("desktop-startup-id"))
                                              .toString()
                                              .toStdString();
            // The id is read now, on the receiving thread; ending the feedback and calling
            // OnActivate both wait for the posted request.
            Post([owner = FOwner, startupId] {
                X11Window::EndStartupFeedback(startupId);
                if (owner->OnActivate)
                    owner->OnActivate();
            });
            return Message.createReply();
        }
        if (member == QLatin1String("ActivateAction") && signature == QLatin1String("sava{sv}")) {
            // Only the "command-line" action is known; any other name is refused.
            if (Message.arguments().at(0).toString() != ArgumentsAction)
                return Message.createErrorReply(QDBusError::InvalidArgs,
                                                QStringLiteral("no such action"));
            std::optional<std::vector<AnsiString>> arguments =
                ArgumentsFrom(Message.arguments().at(1));
            // A parameter of the wrong shape is refused before anything is posted, so OnArguments
            // only ever sees a whole argument list.
            if (!arguments)
                return Message.createErrorReply(
                    QDBusError::InvalidArgs,
                    QStringLiteral("the parameter is one array of byte strings"));
            Post([owner = FOwner, arguments = std::move(*arguments)] {
                if (owner->OnArguments)
                    owner->OnArguments(arguments);
            });
            return Message.createReply();
        }
        // Open has a valid signature but is refused as unsupported, unlike unknown methods.
        if (member == QLatin1String("Open") && signature == QLatin1String("asa{sv}"))
            return Message.createErrorReply(QDBusError::NotSupported,
                                            QStringLiteral("this program opens no files"));
        return Message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("no method %1 with signature %2").arg(member, signature));
    }

    TSingleInstance* FOwner;
};

TSingleInstance::TSingleInstance(std::string BusName) : FBusName(std::move(BusName)) {}

TSingleInstance::~TSingleInstance() {
    // FService is made only once Claim has found a connected bus, so without it there is nothing
    // to unregister.
    if (!FService)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(ObjectPath(FBusName));
    bus.unregisterService(QString::fromStdString(FBusName));
}

bool TSingleInstance::Claim(const std::vector<std::string>& Arguments) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus no other instance can be found; Claim returns true.
    if (!bus.isConnected())
        return true;
    const QString name = QString::fromStdString(FBusName);
    // The object is registered before the name is requested, so calls that arrive as soon as the
    // name is owned find it.
    if (!FService) {
        FService = std::make_unique<TApplicationService>(this);
        bus.registerVirtualObject(ObjectPath(FBusName), FService.get());
    }
    // A holder that ends between our request and our call frees the name:
    // then try to take it again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        // A failed request to the bus leaves no holder to ask; Claim returns true.
        if (!reply.isValid())
            return true;
        // With DontQueueService the name is either taken now or already owned; when owned, the
        // holder is called below.
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return true;

        const QVariant platformData = QVariant::fromValue(PlatformData());
        QDBusMessage answer;
        // With arguments, they go first and Activate follows only if that call did not fail; with
        // none, answer stays an invalid message, which is not an error, so Activate is called
        // alone.
        if (!Arguments.empty())
            answer = Call(FBusName, QStringLiteral("ActivateAction"),
                          {ArgumentsAction, QVariant::fromValue(ArgumentsParameter(Arguments)),
                           platformData});
        if (answer.type() != QDBusMessage::ErrorMessage)
            answer = Call(FBusName, QStringLiteral("Activate"), {platformData});
        // The running instance answered every call it was sent.
        if (answer.type() != QDBusMessage::ErrorMessage)
            return false;
        const QString error = answer.errorName();
        // These two errors mean the holder left before answering, so the name may be free again;
        // any other error, a timeout among them, makes Claim return true.
        if (error != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
            error != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return true;
    }
    // After three rounds in which the name kept changing hands, Claim returns true.
    return true;
}

void TSingleInstance::Ready() {
    FReady = true;
    // Taken out and cleared so FWaiting is empty whatever the move left in it; from now on Deliver
    // dispatches at once.
    std::vector<std::function<void()>> waiting = std::move(FWaiting);
    FWaiting.clear();
    for (std::function<void()>& request : waiting)
        Dispatch(request);
}

void TSingleInstance::Deliver(std::function<void()> Request) {
    // Before Ready, requests wait in arrival order.
    if (FReady)
        Dispatch(Request);
    else
        FWaiting.push_back(std::move(Request));
}
