#pragma once

#include "text/ansi_string.h"

// The program's command-line arguments as CP932 text, numbered from 1;
// number 0 is the program itself.
void SetCommandLine(int Argc, const char* const* Argv);
int ParamCount();
AnsiString ParamStr(int Index);
