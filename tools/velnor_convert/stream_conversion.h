#pragma once

#include "convert_options.h"

#include <string>

// Maps everything readable from file descriptor `in` to `out`, in pieces of
// fixed size, so memory stays the same whatever the input's size or line
// lengths. Returns an empty string, or a message for a read or write error.
std::string ConvertStream(const ConvertOptions& options, int in, int out);
