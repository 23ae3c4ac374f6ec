/*
 * Runs once the main window is built: it fills the about text, parks the window near the screen's
 * bottom-right corner, and routes minimize and restore to the form's resize handler. It then shows
 * the tray icon, watches the notification area and applies the command-line switches. Last, it
 * shows the form while hiding the application's own window.
 */
#include "app/running_instance.h"
#include "base/params.h"
#include "main_window/about_text.h"
#include "main_window/main_form.h"
#include "text/code_page.h"
#include "tray/shell_api.h"
#include "ui/application.h"
#include "ui/messages.h"

namespace {

AnsiString AboutMessage() {
    return AnsiFromUtf8("Velnor\n"
                        "\tversion " VELNOR_VERSION "\n"
                        "全角・半角、ひらがな・カタカナ、大文字・小文字を一行ずつ変換します。\n"
                        "Copyright (C) 2026 the Velnor developers");
}

} // namespace

void TForm1::FormCreate(TObject*) {
    AboutText = AboutMessage();

    // The window sits 48 pixels above the bottom edge and 16 from the right: a 300-pixel-high
    // window on a 1080-pixel-high screen gets top 732.
    SetTop(Screen->Height() - Height() - 48);
    SetLeft(Screen->Width() - Width() - 16);

    Panel1->Font().SetColor(clBtnText);
    Label1->Font().SetColor(clBtnText);
    Edit1->Font().SetColor(clWindowText);
    Edit2->Font().SetColor(clWindowText);

    Application->OnMinimize = OnResize;
    Application->OnRestore = OnResize;
    TrayIcon->StartAnimation(false);
    TrayIcon->SetVisible(true);
    SetNotificationAreaWatch([this](bool Present) { NotificationAreaChanged(Present); });

    std::vector<AnsiString> arguments;
    for (int i = 1; i <= ParamCount(); ++i)
        arguments.push_back(ParamStr(i));
    ApplySwitches(this, arguments);

    Application->SetShowMainForm(false);
    SetVisible(true);
    ShowWindow(Application->Handle(), SW_HIDE);
    SetForegroundWindow(Handle());
}
