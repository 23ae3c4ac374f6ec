#pragma once

#include "base/exception.h"
#include "text/ansi_string.h"
#include "ui/component.h"

#include <functional>
#include <memory>

class QApplication;
class TForm;
class TInputRouter;

inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

// The program object: the event loop, its title and main form, message boxes
// and the default exception handler.
class TApplication : public TComponent {
public:
    TApplication(int Argc, char** Argv);
    ~TApplication() override;

    void Initialize() {}
    const AnsiString& Title() const { return FTitle; }
    void SetTitle(const AnsiString& Value) { FTitle = Value; }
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

    int MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags);
    void ShowException(const Exception& E);

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<QApplication> FQtApplication;
    std::unique_ptr<TInputRouter> FInputRouter;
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
