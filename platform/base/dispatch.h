#pragma once

#include "base/exception.h"

#include <functional>

// Every call from the event loop into the program's code goes through
// Dispatch: an exception never crosses the loop, it reaches the handler the
// application installed (an error box) and the program goes on.
using TExceptionHandler = std::function<void(const Exception&)>;

void SetExceptionHandler(TExceptionHandler Handler);
// False when the action failed (and its failure was reported).
bool Dispatch(const std::function<void()>& Action);
