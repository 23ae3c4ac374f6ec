/*
 * Makes a form modal by disabling the program's other windows and filtering every event of the
 * application: input aimed at a disabled window is dropped, and activating one passes activation
 * on to the form. Exec runs a nested loop until its condition holds, Wake makes it check again,
 * and End undoes the disabling once.
 */
#include "ui/qt/modal_loop.h"

#include "ui/qt/application_window.h"
#include "ui/qt/x11_window.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>

namespace {

bool IsInput(QEvent::Type Type) {
    switch (Type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

TModalLoop::TModalLoop(QWidget* Form) : FForm(Form), FActiveBefore(QApplication::activeWindow()) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows already hidden or disabled are left alone, so End never enables one that was
        // disabled before.
        if (window == Form || !IsProgramWindow(window) || !window->isVisible() ||
            !window->isEnabled())
            continue;
        // Disabling a window takes its focus away; it is given back at the end.
        FDisabled.emplace_back(window, window->focusWidget());
        window->setEnabled(false);
    }
    // Installed on the application, the filter sees the events of every object.
    qApp->installEventFilter(this);
}

TModalLoop::~TModalLoop() {
    // Ends without activating the previous window; does nothing if End already ran.
    End(false);
}

void TModalLoop::Exec(const std::function<bool()>& Done) {
    QEventLoop loop;
    FLoop = &loop;
    while (!Done()) {
        FWoken = false;
        loop.exec();
        // Only Wake sets the flag; a return from exec without it ends the wait even though Done
        // may not hold.
        if (!FWoken)
            break; // every loop was told to end
    }
    FLoop = nullptr;
}

void TModalLoop::Wake() {
    // Outside Exec there is no loop to quit.
    if (!FLoop)
        return;
    FWoken = true;
    FLoop->quit();
}

void TModalLoop::End(bool ActivatePrevious) {
    if (FEnded)
        return;
    FEnded = true;
    qApp->removeEventFilter(this);
    for (const auto& [window, focus] : FDisabled) {
        // Windows destroyed meanwhile have null pointers and are skipped; focus is restored after
        // enabling, since a disabled widget takes none.
        if (!window)
            continue;
        window->setEnabled(true);
        if (focus)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (ActivatePrevious && FActiveBefore && FActiveBefore->isVisible() &&
        FActiveBefore->isEnabled())
        X11Window::Activate(FActiveBefore);
}

bool TModalLoop::IsDisabledHere(QWidget* Window) const {
    for (const auto& entry : FDisabled)
        if (entry.first == Window)
            return true;
    return false;
}

bool TModalLoop::eventFilter(QObject* Watched, QEvent* Event) {
    if (!Watched->isWidgetType())
        return false;
    QWidget* window = static_cast<QWidget*>(Watched)->window();
    if (!IsDisabledHere(window))
        return false;
    if (IsInput(Event->type()))
        return true;
    if (Event->type() == QEvent::WindowActivate && Watched == window) {
        // Queued so the form is activated after this activation has run; by then the form may be
        // gone or End may have run, hence the checks.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (FForm && FForm->isVisible() && !FEnded)
                    X11Window::Activate(FForm);
            },
            Qt::QueuedConnection);
    }
    return false;
}
