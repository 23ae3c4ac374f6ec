#pragma once

#include "text/ansi_string.h"

// The about message: filled once at start-up, shown by the about command.
extern AnsiString AboutText;
