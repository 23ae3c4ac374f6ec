#pragma once

#include <string>

// A counted byte string in the program's code page (CP932). Every length and
// limit in the program counts these bytes; a double-byte character counts two.
using AnsiString = std::string;
