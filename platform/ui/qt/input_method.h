#pragma once

class QWidget;

// Switches the desktop's input method on for Field, which has just taken
// the keyboard focus, where the running framework offers a way to (fcitx5).
// Returns at once, without waiting for the framework; with none running
// nothing happens and nothing is reported.
//
// fcitx5 switches on the input context that had the focus last, and its Qt
// frontend makes a window's context only once the window first has the
// focus, a moment later. On a field's first focus (FirstFocus) the request
// is therefore repeated for about a second while the field keeps the focus.
void SwitchInputMethodOn(QWidget* Field, bool FirstFocus);
