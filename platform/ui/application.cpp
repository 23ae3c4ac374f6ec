#include "ui/application.h"

#include "base/session_bus_address.h"

#include "base/dispatch.h"
#include "base/params.h"
#include "ui/forms.h"
#include "ui/icons.h"
#include "ui/qt/accessible_widgets.h"
#include "ui/qt/application_window.h"
#include "ui/qt/icon_image.h"
#include "ui/qt/input_router.h"
#include "ui/qt/pictures.h"
#include "ui/qt/qt_text.h"
#include "ui/start_failure_notice.h"
#include "ui/warm_up_thread.h"
#include "x11/x11_desktop.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <string>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
TScreen TheScreen;
}

namespace {
// Qt sees only the program's own name: every argument is the program's, and
// none may turn into a Qt option such as -reverse or -style.
int QtArgc = 1;
} // namespace

TApplication::TApplication(int Argc, char** Argv) : TComponent(nullptr) {
    // First of all: it changes the environment, which no thread may read
    // meanwhile, and the start-failure notice below may already use the bus.
    PinSessionBusAddress();
    // Stay-on-top, task-bar hiding, activation and placement need X11; under
    // Wayland the program runs through XWayland unless the user chose otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt would abort without a display, after its own plugin messages.
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) {
        if (std::string problem = X11Desktop::DisplayProblem(); !problem.empty()) {
            const std::string message =
                "velnor: " + problem + "; Velnor needs an X11 display, or XWayland";
            std::fprintf(stderr, "%s\n", message.c_str());
            NotifyStartFailure(message);
            std::exit(1);
        }
    }
    // The font configuration is read while Qt connects to the display: the
    // first text laid out would otherwise wait for it.
    TWarmUpThread fontConfig([] { FcInit(); });
    SetCommandLine(Argc, Argv);
    static char programName[] = "velnor";
    static char* qtArgv[] = {Argc > 0 && Argv[0] ? Argv[0] : programName, nullptr};
    FQtApplication = std::make_unique<QApplication>(QtArgc, qtArgv);
    InstallAccessibility();
    fontConfig.Wait();
    Application = this;
    Screen = &TheScreen;
    // The program lives on in the tray with no window shown; only Terminate ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    PreloadStylePictures();
    FInputRouter = std::make_unique<TInputRouter>();
    FQtApplication->installEventFilter(FInputRouter.get());
    FWindow = std::make_unique<TApplicationWindow>();
    FWindow->OnMinimizeCommand = [this] { Minimize(); };
    FIcon = std::make_unique<TIcon>();
    FIcon->OnChange = [this](TObject*) {
        HICON picture = FIcon->Handle();
        QApplication::setWindowIcon(picture ? QIcon(QPixmap::fromImage(picture->Image)) : QIcon());
    };
    SetExceptionHandler([this](const Exception& E) { ShowException(E); });
}

TApplication::~TApplication() {
    // Forms go first, while the Qt application they live in still exists.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    SetExceptionHandler({});
    FWindow.reset();
    FQtApplication->removeEventFilter(FInputRouter.get());
    Application = nullptr;
}

int TApplication::Run() {
    if (FShowMainForm && FMainForm)
        FMainForm->SetVisible(true);
    if (FTerminated)
        return 0;
    return QApplication::exec();
}

int TApplication::Run(const std::function<void()>& CreateWindows) {
    const bool created = Dispatch([&CreateWindows] {
        try {
            CreateWindows();
        } catch (const Exception& E) {
            NotifyStartFailure(Utf8FromAnsi(E.Message()));
            throw;
        } catch (const std::exception& E) {
            NotifyStartFailure(E.what());
            throw;
        }
    });
    return created ? Run() : 1;
}

void TApplication::Terminate() {
    FTerminated = true;
    // The loop ends once the event being handled is done.
    QApplication::exit(0);
}

void TApplication::ProcessMessages() {
    QApplication::processEvents(QEventLoop::AllEvents);
}

HWND TApplication::Handle() const {
    return FWindow.get();
}

bool TApplication::Minimized() const {
    return FWindow->Minimized();
}

void TApplication::Minimize() {
    if (FWindow->Minimized())
        return;
    if (CanMinimize && !CanMinimize()) {
        FWindow->KeepOnScreen();
        return;
    }
    NormalizeTopMosts();
    FWindow->Minimize();
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restore() {
    if (!FWindow->Minimized())
        return;
    QWidget* active = FMainForm ? FMainForm->Widget() : nullptr;
    QPointer<QWidget> focus = active ? active->focusWidget() : nullptr;
    FWindow->Restore();
    RestoreTopMosts();
    if (focus)
        focus->setFocus(Qt::ActiveWindowFocusReason);
    if (OnRestore)
        OnRestore(this);
}

void TApplication::NormalizeTopMosts() {
    if (FTopMostLevel++ > 0)
        return;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* form = dynamic_cast<TForm*>(Components(i));
        if (form && form != FMainForm && form->Visible() &&
            form->FormStyle() == TFormStyle::fsStayOnTop) {
            form->SetTopMostSuspended(true);
            FLoweredTopMosts.push_back(form);
        }
    }
}

void TApplication::RestoreTopMosts() {
    if (FTopMostLevel == 0 || --FTopMostLevel > 0)
        return;
    for (TForm* form : FLoweredTopMosts)
        form->SetTopMostSuspended(false);
    FLoweredTopMosts.clear();
}

int TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags) {
    QWidget* active = QApplication::activeWindow();
    QPointer<QWidget> focus = active ? active->focusWidget() : nullptr;

    // The box is a transient of the window it belongs to, so that the window
    // manager keeps it above that window, a stay-on-top one included; without
    // one it would be a transient of the whole program and could open below.
    QWidget* owner = active;
    if (!owner && FMainForm && FMainForm->Widget()->isVisible())
        owner = FMainForm->Widget();
    QMessageBox box(owner);
    box.setWindowTitle(QStringFromAnsi(Caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringFromAnsi(Text));
    switch (Flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // Not exec(): it ends when the box is hidden, and minimizing the program
    // hides it for a while. The box lasts until it is answered or closed.
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();

    // Give the window that was active its keyboard focus back.
    if (focus) {
        focus->window()->activateWindow();
        focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return 1; // IDOK
}

void TApplication::ShowException(const Exception& E) {
    MessageBox(E.Message(), FTitle, MB_ICONERROR);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (AComponent == FMainForm)
        FMainForm = nullptr;
    std::erase(FLoweredTopMosts, AComponent);
}

int TScreen::Width() const {
    return QGuiApplication::primaryScreen()->geometry().width();
}

int TScreen::Height() const {
    return QGuiApplication::primaryScreen()->geometry().height();
}
