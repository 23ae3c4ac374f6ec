#pragma once

class QWidget;

// Brings a top-level window to the front and gives it the keyboard; a window
// not on the screen yet is activated as soon as it is.
void SetForegroundWindow(QWidget* Window);
