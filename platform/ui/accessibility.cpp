/*
 * Gives assistive technologies a view of the program's forms, labels and pop-up menus through Qt
 * accessibility. InstallAccessibility registers Factory, which Qt asks whenever it builds an
 * object's interface: a TAccessibleSource builds its own, and a QAction in a QMenu gets a
 * TMenuItemAccessible. TFormAccessible lists a form's child widgets, leaving out windows, menus
 * and widgets marked by HideFromAccessibility. TLabelAccessible reads a label's caption without
 * access marks and reports a clickable label as a button. Menu items split their caption at the
 * tab into a name and a shortcut.
 */
#include "ui/accessibility.h"

#include "base/dispatch.h"
#include "ui/controls.h"
#include "ui/qt/accessible_widgets.h"
#include "ui/qt/qt_text.h"
#include "ui/std_ctrls.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {

// The dynamic property HideFromAccessibility sets; AccessibleChildren skips any widget where it is
// true.
const char* const HiddenProperty = "velnorHiddenFromAccessibility";

// A caption as read out: "&&" is an ampersand, a single "&" marks the next
// character as the access key and is not read.
QString WithoutAccessMarks(const QString& Caption) {
    // Example: "Save && &Quit" reads "Save & Quit"; a single "&" at the very end is dropped.
    QString text;
    text.reserve(Caption.size());
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == QLatin1Char('&')) {
            if (++i == Caption.size())
                break;
        }
        text += Caption[i];
    }
    return text;
}

// The controls inside a form that assistive technologies see, in Qt's order.
QList<QWidget*> AccessibleChildren(const QWidget* Parent) {
    // Only direct children count. Each of the three overrides below rebuilds this list, so they
    // agree as long as the children do not change between calls.
    QList<QWidget*> children;
    for (QObject* object : Parent->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && !widget->isWindow() && !qobject_cast<QMenu*>(widget) &&
            !widget->property(HiddenProperty).toBool())
            children.append(widget);
    }
    return children;
}

class TFormAccessible : public QAccessibleWidget {
public:
    explicit TFormAccessible(QWidget* Form) : QAccessibleWidget(Form, QAccessible::Window) {}

    int childCount() const override {
        return static_cast<int>(AccessibleChildren(widget()).size());
    }

    QAccessibleInterface* child(int Index) const override {
        QList<QWidget*> children = AccessibleChildren(widget());
        // An index out of range gives null.
        return Index >= 0 && Index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(Index))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* Child) const override {
        if (!Child)
            return -1;
        // An interface whose object is no listed widget gives -1 from indexOf.
        return static_cast<int>(
            AccessibleChildren(widget()).indexOf(qobject_cast<QWidget*>(Child->object())));
    }
};

class TLabelAccessible : public QAccessibleWidget {
public:
    TLabelAccessible(QWidget* Widget, TLabel* Label)
        : QAccessibleWidget(Widget, QAccessible::StaticText), FLabel(Label) {}

    QAccessible::Role role() const override {
        // A label with a click handler on an enabled widget reads as a button, and as static text
        // again once either is gone.
        return Clickable() ? QAccessible::Button : QAccessible::StaticText;
    }

    QString text(QAccessible::Text Kind) const override {
        if (Kind == QAccessible::Name)
            return WithoutAccessMarks(QStringFromAnsi(FLabel->Caption()));
        return QAccessibleWidget::text(Kind);
    }

    QStringList actionNames() const override {
        return Clickable() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& Name) override {
        // Clickable is checked when the request comes; the click is handed to Dispatch with only
        // the label pointer, not this interface.
        if (Name == pressAction() && Clickable())
            Dispatch([label = FLabel] { label->Click(); });
    }

    // No key binding is offered for the press action.
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool Clickable() const { return static_cast<bool>(FLabel->OnClick) && widget()->isEnabled(); }

    TLabel* FLabel;
};

// An item of a pop-up menu. Its caption carries the shortcut after a tab, for
// the menu to draw in its right column: the name is the caption before it,
// the shortcut is the key binding.
class TMenuItemAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    TMenuItemAccessible(QMenu* Menu, QAction* Action)
        : QAccessibleObject(Action), FMenu(Menu), FAction(Action) {}

    // The QPointer fields turn null when the menu or action is deleted, and Qt then sees the
    // interface as no longer valid.
    bool isValid() const override { return FMenu && FAction; }
    QWindow* window() const override { return FMenu ? FMenu->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(FMenu.data());
    }
    // An action that opens a submenu has that menu as its single child.
    int childCount() const override { return SubMenu() ? 1 : 0; }
    QAccessibleInterface* child(int Index) const override {
        return Index == 0 && SubMenu() ? QAccessible::queryAccessibleInterface(SubMenu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* Child) const override {
        return Child && SubMenu() && Child->object() == SubMenu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override {
        return FAction->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QString text(QAccessible::Text Kind) const override {
        const QString caption = FAction->text();
        // Example: "&Open\tCtrl+O" gives the name "Open" and the accelerator "Ctrl+O"; with no
        // tab, left(-1) returns the whole caption.
        const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
        switch (Kind) {
        case QAccessible::Name:
            return WithoutAccessMarks(caption.left(tab));
        case QAccessible::Accelerator:
            return tab < 0 ? QString() : caption.mid(tab + 1);
        default:
            return {};
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.disabled = !FAction->isEnabled();
        // An item counts as invisible while its menu is closed, as well as when the action itself
        // is hidden.
        state.invisible = !FAction->isVisible() || !FMenu->isVisible();
        state.checkable = FAction->isCheckable();
        state.checked = FAction->isChecked();
        state.hasPopup = SubMenu() != nullptr;
        // The menu's active action, the highlighted one, is reported as both focused and
        // hot-tracked.
        if (FMenu->activeAction() == FAction) {
            state.focused = true;
            state.hotTracked = true;
        }
        return state;
    }

    QRect rect() const override {
        if (!FMenu)
            return {};
        QRect area = FMenu->actionGeometry(FAction);
        // actionGeometry is in the menu's own coordinates; shifting by the menu's screen origin
        // gives the global rectangle.
        return area.translated(FMenu->mapToGlobal(QPoint(0, 0)));
    }

    void* interface_cast(QAccessible::InterfaceType Type) override {
        // Only the action interface is offered; any other type gives null.
        return Type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        if (FAction->isSeparator() || !FAction->isEnabled())
            return {};
        // An enabled item that opens a submenu offers to show it; any other enabled item offers to
        // be pressed.
        return {SubMenu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString& Name) override {
        if (!isValid() || !FAction->isEnabled())
            return;
        if (Name == pressAction() && !SubMenu()) {
            // The menu is hidden before the trigger, so the action's handler runs with the menu
            // already closed, as after a click.
            FMenu->hide();
            FAction->trigger();
        } else if (Name == showMenuAction() && SubMenu()) {
            FMenu->setActiveAction(FAction);
        }
    }

    QStringList keyBindingsForAction(const QString& Name) const override {
        // The binding is the text after the tab, and only for the press action.
        const QString keys = text(QAccessible::Accelerator);
        return Name == pressAction() && !keys.isEmpty() ? QStringList{keys} : QStringList{};
    }

private:
    QMenu* SubMenu() const { return FAction ? FAction->menu<QMenu*>() : nullptr; }

    QPointer<QMenu> FMenu;
    QPointer<QAction> FAction;
};

QAccessibleInterface* Factory(const QString&, QObject* Object) {
    // A source object is checked first, so its own interface wins over the menu item rule.
    if (auto* source = dynamic_cast<TAccessibleSource*>(Object))
        return source->CreateAccessible();
    if (auto* action = qobject_cast<QAction*>(Object)) {
        auto* menu = qobject_cast<QMenu*>(action->parent());
        // A submenu's own item belongs to the menu it opens from.
        if (menu && action->menu<QMenu*>() == menu)
            menu = qobject_cast<QMenu*>(menu->parentWidget());
        if (menu)
            return new TMenuItemAccessible(menu, action);
    }
    // Anything else gets null, which leaves Qt to build its own interface.
    return nullptr;
}

} // namespace

void SetAccessibleDescription(TControl* Control, const AnsiString& Text) {
    Control->Widget()->setAccessibleDescription(QStringFromAnsi(Text));
}

void InstallAccessibility() {
    // Qt asks the factory only when it first builds an object's interface, and keeps that
    // interface afterwards.
    QAccessible::installFactory(Factory);
}

void HideFromAccessibility(QWidget* Widget) {
    Widget->setProperty(HiddenProperty, true);
}

QAccessibleInterface* CreateFormAccessible(QWidget* Form) {
    return new TFormAccessible(Form);
}

QAccessibleInterface* CreateLabelAccessible(QWidget* Widget, TLabel* Label) {
    return new TLabelAccessible(Widget, Label);
}
