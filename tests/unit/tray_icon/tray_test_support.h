#pragma once

#include "base/string_list.h"
#include "tray/shell_api.h"
#include "tray_icon/tray_icon.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/icons.h"
#include "ui/img_list.h"
#include "ui/qt/icon_image.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Pictures are told apart by their colour: tag N is a 16x16 square whose red
// part is N; 0 stands for no picture.
inline std::shared_ptr<TIconHandle> TaggedPicture(int Tag) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(Tag, 0, 0));
    return std::make_shared<TIconHandle>(TIconHandle{image});
}

inline int PictureTag(HICON Picture) {
    return Picture ? qRed(Picture->Image.pixel(0, 0)) : 0;
}

inline void SetTaggedPicture(TIcon& Icon, int Tag) {
    Icon.SetHandle(TaggedPicture(Tag));
}

// An image list of frames tagged FirstTag, FirstTag + 1, ...
inline void AddTaggedFrames(TImageList& List, int Count, int FirstTag) {
    TIcon frame;
    for (int i = 0; i < Count; ++i) {
        SetTaggedPicture(frame, FirstTag + i);
        List.AddIcon(&frame);
    }
}

// The icon's ID as TrayIconList holds it; "none" for no entry.
inline std::string IDOf(TTrayIcon* Icon) {
    for (int i = 0; i < TrayIconList->Count(); ++i)
        if (TrayIconList->Objects(i) == Icon)
            return TrayIconList->Strings(i);
    return "none";
}

// One call as the notification area received it.
struct TAreaCall {
    std::uint32_t Message;
    std::uint32_t Size;
    HWND Window;
    UINT ID;
    UINT Flags;
    UINT CallbackMessage;
    std::string Tip;
    int Picture;      // its tag
    int PictureWidth; // 0 for none
    bool FromMainThread;
    std::chrono::steady_clock::time_point When;
};

inline const char* MessageName(std::uint32_t Message) {
    return Message == NIM_ADD ? "add" : Message == NIM_MODIFY ? "modify" : "delete";
}

// Records every call, from any thread, and answers as told.
class TRecordingArea : public TNotificationArea {
public:
    bool Notify(std::uint32_t Message, const NOTIFYICONDATAA& Data) override {
        std::lock_guard lock(FLock);
        FCalls.push_back({Message, Data.cbSize, Data.hWnd, Data.uID, Data.uFlags,
                          Data.uCallbackMessage, std::string(Data.szTip), PictureTag(Data.hIcon),
                          Data.hIcon ? Data.hIcon->Image.width() : 0,
                          std::this_thread::get_id() == FMainThread,
                          std::chrono::steady_clock::now()});
        if (OnCall)
            OnCall(FCalls.back());
        return !FRefused[Message];
    }

    std::vector<TAreaCall> Calls() const {
        std::lock_guard lock(FLock);
        return FCalls;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> names;
        for (const TAreaCall& call : Calls())
            names.push_back(MessageName(call.Message));
        return names;
    }
    void Refuse(std::uint32_t Message, bool Refused = true) {
        std::lock_guard lock(FLock);
        FRefused[Message] = Refused;
    }
    void Clear() {
        std::lock_guard lock(FLock);
        FCalls.clear();
    }

    // Runs inside every call, on the caller's thread; set it before any thread calls.
    std::function<void(const TAreaCall&)> OnCall;

private:
    mutable std::mutex FLock;
    std::vector<TAreaCall> FCalls;
    bool FRefused[3] = {false, false, false};
    std::thread::id FMainThread = std::this_thread::get_id();
};

// Handles the main thread's events until Condition holds or Seconds pass.
inline bool WaitUntil(const std::function<bool()>& Condition, int Seconds = 20) {
    QElapsedTimer timer;
    timer.start();
    while (!Condition()) {
        if (timer.elapsed() > Seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Handles the main thread's events for a while: for what must not happen.
inline void HandleEventsFor(int Milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < Milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A form to own the tray icons, with a recording notification area in place.
class TrayTest : public testing::Test {
protected:
    void SetUp() override {
        auto area = std::make_unique<TRecordingArea>();
        Area = area.get();
        SetNotificationArea(std::move(area));
        Form = std::make_unique<TForm>(Application);
    }
    void TearDown() override { Form.reset(); }

    TRecordingArea* Area = nullptr;
    std::unique_ptr<TForm> Form;
};
