#pragma once

#include "base/exception.h"
#include "text/ansi_string.h"
#include "ui/component.h"
#include "ui/messages.h"

#include <functional>
#include <memory>
#include <vector>

class QApplication;
class TApplicationWindow;
class TForm;
class TIcon;
class TInputRouter;

inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

// The program object: the event loop, its title and main form, message boxes
// and the default exception handler.
class TApplication : public TComponent {
public:
    // Without a display to run on it says so on stderr and ends the program
    // with status 1, as a failed start-up does.
    TApplication(int Argc, char** Argv);
    ~TApplication() override;

    void Initialize() {}
    const AnsiString& Title() const { return FTitle; }
    void SetTitle(const AnsiString& Value) { FTitle = Value; }
    // The picture the desktop shows for the program's windows.
    TIcon* Icon() const { return FIcon.get(); }
    TForm* MainForm() const { return FMainForm; }
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value) { FShowMainForm = Value; }
    bool Terminated() const { return FTerminated; }

    // Creates a form owned by the application; the first becomes the main form.
    template <class T> void CreateForm(T*& Reference) {
        Reference = new T(this);
        if (!FMainForm)
            FMainForm = Reference;
    }

    // Runs the event loop until Terminate; returns the exit status.
    int Run();
    // Creates the program's windows, then runs the event loop. An exception
    // that escapes the creation is shown in an error box and the program
    // ends with status 1 before the loop starts.
    int Run(const std::function<void()>& CreateWindows);
    void Terminate();
    void ProcessMessages();

    // The application's own window: no task-bar button while it is hidden;
    // minimized, every window of the program is off the screen.
    HWND Handle() const;
    bool Minimized() const;
    // Takes the program's windows off the screen, then runs OnMinimize; the
    // windows' own minimize commands come here too. While CanMinimize says
    // no, the windows stay on the screen (a window the window manager
    // iconified comes back) and nothing else happens.
    void Minimize();
    // Whether minimized windows would have a way back now; set by the
    // notification area, which brings them back. Unset, they always may.
    std::function<bool()> CanMinimize;
    // The restore command of the application's own window: the windows come
    // back, stay-on-top windows rise again, then OnRestore runs.
    void Restore();
    // Stay-on-top windows other than the main form leave the top-most layer;
    // counted, so that only the matching last RestoreTopMosts puts them back.
    void NormalizeTopMosts();
    void RestoreTopMosts();
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;

    int MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags);
    void ShowException(const Exception& E);

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<QApplication> FQtApplication;
    std::unique_ptr<TInputRouter> FInputRouter;
    std::unique_ptr<TApplicationWindow> FWindow;
    std::unique_ptr<TIcon> FIcon;
    int FTopMostLevel = 0;
    std::vector<TForm*> FLoweredTopMosts;
    AnsiString FTitle;
    TForm* FMainForm = nullptr;
    bool FShowMainForm = true;
    bool FTerminated = false;
};

extern TApplication* Application;

class TScreen {
public:
    int Width() const;
    int Height() const;
};

extern TScreen* Screen;
