// Puts icons into the desktop's notification area through Shell_NotifyIconA
// with one callback window, and reports on stdout, a line each:
//   ready                       once it takes commands
//   area present|absent         the notification area went or came back
//   message MSG WPARAM LPARAM   a callback message to the window
//   <command> ID ok|refused MS  the answer to a command and how long it took
// Commands on stdin, a line each; the tip is UTF-8 and may be empty:
//   add ID COLOUR [TIP]     modify ID COLOUR [TIP]     delete ID
//   animate ID COUNT        COUNT modifies from a worker thread, 20 ms apart,
//                           the picture alternating between two colours;
//                           "animated ID OKCOUNT" when done
//   deleteonpress ID        the next callback for ID deletes it from inside
//                           the handler, answered "delete ID ok|refused 0"
//   quit                    (so does the end of stdin)
// COLOUR is anything QColor reads ("red", "#00ff00").

#include "text/code_page.h"
#include "tray/shell_api.h"
#include "ui/qt/icon_image.h"
#include "ui/window_handle.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QStringList>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr UINT CallbackMessage = WM_USER + 200;

std::mutex OutputLock;

void Say(const std::string& Line) {
    std::lock_guard lock(OutputLock);
    std::fprintf(stdout, "%s\n", Line.c_str());
    std::fflush(stdout);
}

bool Call(std::uint32_t Message, UINT ID, const QColor& Colour, const QString& Tip);

struct TProbeWindow : TWindowHandle {
    void WndProc(TMessage& Message) override {
        Say("message " + std::to_string(Message.Msg) + " " + std::to_string(Message.WParam) + " " +
            std::to_string(Message.LParam));
        Message.Result = 0;
        if (Message.WParam == DeleteOnPress) {
            DeleteOnPress = 0;
            bool ok = Call(NIM_DELETE, static_cast<UINT>(Message.WParam), Qt::black, {});
            Say("delete " + std::to_string(Message.WParam) + (ok ? " ok 0" : " refused 0"));
        }
    }
    QWidget* Window() const override { return nullptr; }
    bool Show(int) override { return false; }

    WPARAM DeleteOnPress = 0;
};

TProbeWindow CallbackWindow;

// One call with a picture made for it and freed right after, as a caller may.
bool Call(std::uint32_t Message, UINT ID, const QColor& Colour, const QString& Tip) {
    auto icon = std::make_unique<TIconHandle>();
    icon->Image = QImage(16, 16, QImage::Format_ARGB32);
    icon->Image.fill(Colour);
    NOTIFYICONDATAA data{};
    data.cbSize = 88;
    data.hWnd = &CallbackWindow;
    data.uID = ID;
    data.uFlags = NIF_MESSAGE | NIF_ICON | (Tip.isEmpty() ? 0 : NIF_TIP);
    data.uCallbackMessage = CallbackMessage;
    data.hIcon = icon.get();
    AnsiString tip = AnsiFromUtf8(Tip.toStdString(), sizeof data.szTip - 1);
    std::memcpy(data.szTip, tip.data(), tip.size());
    return Shell_NotifyIconA(Message, &data);
}

class TProbe {
public:
    ~TProbe() { Join(); }

    void Run(const QString& Line) {
        QStringList words = Line.split(' ');
        QString command = words.value(0);
        UINT id = words.value(1).toUInt();
        QColor colour(words.value(2));
        QString tip = words.mid(3).join(' ');
        QElapsedTimer clock;
        clock.start();
        bool ok = false;
        if (command == "add")
            ok = Call(NIM_ADD, id, colour, tip);
        else if (command == "modify")
            ok = Call(NIM_MODIFY, id, colour, tip);
        else if (command == "delete")
            ok = Call(NIM_DELETE, id, colour, tip);
        else if (command == "animate") {
            Animate(id, words.value(2).toInt());
            return;
        } else if (command == "deleteonpress") {
            CallbackWindow.DeleteOnPress = id;
            ok = true;
        } else if (command == "quit") {
            QApplication::quit();
            return;
        } else {
            Say("unknown " + Line.toStdString());
            return;
        }
        Say(command.toStdString() + " " + std::to_string(id) + (ok ? " ok " : " refused ") +
            std::to_string(clock.elapsed()));
    }

private:
    void Animate(UINT ID, int Count) {
        Join();
        FWorker = std::thread([ID, Count] {
            int accepted = 0;
            for (int i = 0; i < Count; ++i) {
                accepted += Call(NIM_MODIFY, ID, i % 2 ? Qt::blue : Qt::yellow, "animated");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            Say("animated " + std::to_string(ID) + " " + std::to_string(accepted));
        });
    }

    void Join() {
        if (FWorker.joinable())
            FWorker.join();
    }

    std::thread FWorker;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetNotificationAreaWatch([](bool Present) { Say(Present ? "area present" : "area absent"); });
    TProbe probe;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            QApplication::quit();
            return;
        }
        pending.append(buffer, count);
        // A command may wait in an event loop (the first add): no other starts meanwhile.
        input.setEnabled(false);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                probe.Run(line);
        }
        input.setEnabled(true);
    });
    Say("ready");
    int status = app.exec();
    return status;
}
