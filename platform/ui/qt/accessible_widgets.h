#pragma once

class QAccessibleInterface;
class QWidget;
class TLabel;

// How the platform's widgets describe themselves to assistive technologies
// (AT-SPI on Linux).

// A widget that makes its own accessible interface.
class TAccessibleSource {
public:
    virtual QAccessibleInterface* CreateAccessible() = 0;

protected:
    ~TAccessibleSource() = default;
};

// Lets TAccessibleSource widgets and the items of pop-up menus describe
// themselves; once, after the application object exists.
void InstallAccessibility();

// A window of the program's own plumbing, never shown: no assistive
// technology is to see it.
void HideFromAccessibility(QWidget* Widget);

// A form: a window, named by its title, with its visible controls as children.
QAccessibleInterface* CreateFormAccessible(QWidget* Form);
// A label: its caption is its name; one that is clicked on is a push button
// whose press action clicks it.
QAccessibleInterface* CreateLabelAccessible(QWidget* Widget, TLabel* Label);
