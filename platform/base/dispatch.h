#pragma once

#include "base/exception.h"

#include <functional>

// Every call from the event loop into the program's code goes through
// Dispatch: an exception never crosses the loop, it reaches the handler the
// application installed (an error box) and the program goes on. Whatever is
// thrown is reported: a std::exception by its what() (taken as UTF-8),
// std::bad_alloc as EOutOfMemory, anything else as an unknown exception.
// Without a handler the UTF-8 message goes to stderr.
using TExceptionHandler = std::function<void(const Exception&)>;

void SetExceptionHandler(TExceptionHandler Handler);
// False when the action failed (and its failure was reported).
bool Dispatch(const std::function<void()>& Action);
