#pragma once

#include "text/ansi_string.h"

#include <optional>

// What one command-line switch does at start-up.
struct TSwitchEffect {
    enum class TTarget { RadioGroup1, RadioGroup2, RadioGroup3, Edit1ImeOpen };
    TTarget Target;
    int ItemIndex = 0; // for the option groups

    bool operator==(const TSwitchEffect&) const = default;
};

// The effect of one argument: blanks and control bytes trimmed from both
// ends, then "/" or "-" and one switch byte, capital letters counting as
// small; the rest of the argument is never read. Nothing for anything else.
std::optional<TSwitchEffect> SwitchEffect(const AnsiString& Argument);
