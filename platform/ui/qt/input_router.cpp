#include "ui/qt/input_router.h"

#include "base/dispatch.h"
#include "ui/forms.h"
#include "ui/std_ctrls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

namespace {

int VirtualKey(const QKeyEvent& Event) {
    const int key = Event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (Event.modifiers() & Qt::KeypadModifier) ? 0x60 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

// The form whose own window holds the widget; none for a box that a form owns.
TForm* FormOf(QWidget* Widget) {
    QWidget* window = Widget->window();
    auto* form = dynamic_cast<TForm*>(TControl::FromWidget(window));
    return form && form->Widget() == window ? form : nullptr;
}

// The pop-up menu of the control or, failing that, of its nearest parent.
TPopupMenu* PopupMenuFor(QWidget* Widget) {
    for (TControl* control = TControl::FromWidget(Widget); control; control = control->Parent())
        if (control->PopupMenu())
            return control->PopupMenu();
    return nullptr;
}

QChar AccessKey(const QString& Caption) {
    for (qsizetype i = 0; i + 1 < Caption.size(); ++i)
        if (Caption[i] == QLatin1Char('&')) {
            if (Caption[i + 1] != QLatin1Char('&'))
                return Caption[i + 1].toUpper();
            ++i;
        }
    return {};
}

// While a button has the focus, a button's access key works without Alt.
bool PressAccessKey(QWidget* Window, const QKeyEvent& Event) {
    if (Event.text().size() != 1 || !Event.text()[0].isPrint())
        return false;
    QChar key = Event.text()[0].toUpper();
    for (QAbstractButton* button : Window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(Window) || !button->isEnabled() ||
            AccessKey(button->text()) != key)
            continue;
        if (!qobject_cast<QPushButton*>(button))
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }
    return false;
}

bool RouteKey(QWidget* Widget, QKeyEvent& Event, bool Override) {
    TForm* form = FormOf(Widget);
    if (!form)
        return false;
    if (TShortCut shortCut = ShortCutFromKeyEvent(Event)) {
        if (TPopupMenu* menu = PopupMenuFor(Widget);
            menu && menu->Items()->FindShortCut(shortCut)) {
            Event.accept();
            if (!Override)
                menu->IsShortCut(shortCut);
            return true;
        }
    }
    if (Override)
        return false;

    const auto modifiers =
        Event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((Event.key() == Qt::Key_Return || Event.key() == Qt::Key_Enter) && !modifiers) {
        QWidget* focus = form->Widget()->focusWidget();
        if (auto* pushButton = qobject_cast<QPushButton*>(focus)) {
            pushButton->click();
            return true;
        }
        if (TButton* button = form->DefaultButton(); button && button->Widget()->isEnabled()) {
            Dispatch([button] { button->Click(); });
            return true;
        }
        return false;
    }
    const bool typed = Event.text().size() == 1 && Event.text()[0].isPrint();
    // Qt's fields would type the keypad's digits with Ctrl held; no other key types then.
    if ((modifiers & Qt::ControlModifier) && (Event.modifiers() & Qt::KeypadModifier) && typed)
        return true;
    // Access keys ran as shortcuts before the press came here: with Alt held
    // any other key does nothing, where Qt's fields would type it.
    if ((modifiers & Qt::AltModifier) && typed)
        return true;
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
        qobject_cast<QAbstractButton*>(form->Widget()->focusWidget()))
        return PressAccessKey(form->Widget(), Event);
    return false;
}

// The form shown in a native window, if any.
QWidget* FormWindowOf(QWindow* Window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == Window && FormOf(widget))
            return widget;
    return nullptr;
}

// The right button as it reaches a form's native window. Qt would give the
// keyboard focus to the control under the mouse on the press and open the
// context menu there; here the press moves no focus and the control still
// sees it, and the release over the window opens the pop-up menu.
bool RouteRightButton(QWindow* Window, QEvent& Event) {
    const QEvent::Type type = Event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto& mouse = static_cast<QMouseEvent&>(Event);
    QWidget* window = mouse.button() == Qt::RightButton ? FormWindowOf(Window) : nullptr;
    if (!window || !window->isEnabled()) // a disabled window takes no input at all
        return false;
    const QPoint at = mouse.position().toPoint();
    QWidget* target = window->childAt(at);
    if (!target)
        target = window;
    if (type == QEvent::MouseButtonRelease) {
        TPopupMenu* menu = window->rect().contains(at) ? PopupMenuFor(target) : nullptr;
        if (menu) {
            const QPoint global = mouse.globalPosition().toPoint();
            Dispatch([menu, global] { menu->Popup(global.x(), global.y()); });
        }
        return true;
    }
    // Sent, not spontaneous: Qt moves the focus only for the system's own input.
    QMouseEvent press(type, target->mapFrom(window, at), mouse.scenePosition(),
                      mouse.globalPosition(), mouse.button(), mouse.buttons(), mouse.modifiers(),
                      mouse.pointingDevice());
    QApplication::sendEvent(target, &press);
    return true;
}

} // namespace

TShortCut ShortCutFromKeyEvent(const QKeyEvent& Event) {
    int key = VirtualKey(Event);
    if (key == 0)
        return 0;
    int value = key;
    if (Event.modifiers() & Qt::ShiftModifier)
        value += scShift;
    if (Event.modifiers() & Qt::ControlModifier)
        value += scCtrl;
    if (Event.modifiers() & Qt::AltModifier)
        value += scAlt;
    return static_cast<TShortCut>(value);
}

bool TInputRouter::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched->isWindowType())
        return RouteRightButton(static_cast<QWindow*>(Watched), *Event);
    if (!Watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(Watched);
    switch (Event->type()) {
    case QEvent::ShortcutOverride:
        return RouteKey(widget, static_cast<QKeyEvent&>(*Event), true);
    case QEvent::KeyPress:
        return RouteKey(widget, static_cast<QKeyEvent&>(*Event), false);
    case QEvent::ContextMenu: { // from the keyboard; the mouse's is the release above
        if (!FormOf(widget))
            return false;
        if (TPopupMenu* menu = PopupMenuFor(widget)) {
            QPoint at = static_cast<QContextMenuEvent*>(Event)->globalPos();
            Dispatch([menu, at] { menu->Popup(at.x(), at.y()); });
        }
        return true;
    }
    default:
        return false;
    }
}
