#pragma once

#include "text/ansi_string.h"

class TControl;

// What a screen reader says of a control beyond its caption and hint.
void SetAccessibleDescription(TControl* Control, const AnsiString& Text);
