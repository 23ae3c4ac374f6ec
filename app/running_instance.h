#pragma once

#include "text/ansi_string.h"

#include <vector>

class TForm1;

// The command-line switches applied to the option groups and the source
// field, in order, as at start-up; a later launch hands its own here too.
void ApplySwitches(TForm1* Form, const std::vector<AnsiString>& Arguments);

// A later launch brings the running window back: out of the tray when it is
// there, active, with the keyboard focus in the source field.
void BringBack(TForm1* Form);
