#include "main_window/main_form.h"
#include "platform/application.h"
#include "platform/code_page.h"

#include <QByteArray>
#include <QtGlobal>

int main(int argc, char** argv) {
    // Stay-on-top, task-bar hiding, activation and placement need X11; under
    // Wayland the program runs through XWayland unless the user chose otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    TApplication application(argc, argv);
    try {
        Application->Initialize();
        Application->SetTitle("Velnor");
        Application->CreateForm(Form1);
    } catch (const Exception& E) {
        Application->ShowException(E);
        return 1;
    } catch (const std::exception& E) {
        Application->ShowException(Exception(AnsiFromUtf8(E.what())));
        return 1;
    }
    return Application->Run();
}
