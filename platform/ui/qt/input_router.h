#pragma once

#include "ui/menus.h"

#include <QObject>

class QKeyEvent;

// The shortcut value of a key press: the virtual-key code of the key plus the
// modifier bits; 0 for a key that has no code (a lone modifier, a symbol).
TShortCut ShortCutFromKeyEvent(const QKeyEvent& Event);

// Routes keyboard and mouse input inside the program's forms the way the
// controls expect it: a pop-up menu's shortcuts before the focused control,
// Enter to the default button, access keys on buttons without Alt, and the
// release of the right button to the pop-up menu of the control under the
// mouse, whose press moves no focus.
class TInputRouter : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
