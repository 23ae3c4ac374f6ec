#include "main_window/main_form.h"
#include "platform/application.h"

#include <QByteArray>
#include <QtGlobal>

int main(int argc, char** argv) {
    // Stay-on-top, task-bar hiding, activation and placement need X11; under
    // Wayland the program runs through XWayland unless the user chose otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    TApplication application(argc, argv);
    return Application->Run([] {
        Application->Initialize();
        Application->SetTitle("Velnor");
        Application->CreateForm(Form1);
    });
}
