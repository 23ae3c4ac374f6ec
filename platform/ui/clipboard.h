#pragma once

#include "text/ansi_string.h"

inline constexpr unsigned CF_TEXT = 1;

// The desktop clipboard as plain CP932 text.
class TClipboard {
public:
    // True when plain text is on offer, also where another format can supply it.
    bool HasFormat(unsigned Format) const;
    // The plain text up to its first zero byte; empty when there is none.
    // With a limit, at most that many bytes of it, and a huge text is not
    // converted further than that. A transfer from another program that
    // fails (its owner dies, stops answering or breaks off) raises the
    // clipboard error, as one that cannot start does.
    AnsiString AsText(std::size_t Limit = std::string::npos) const;
    // Empties the clipboard of every format, then offers Value as plain text.
    void SetAsText(const AnsiString& Value);

    // Tests make every later access fail as when another program holds the clipboard.
    void SetFailForTesting(bool Fail) { FFailForTesting = Fail; }

private:
    void Open() const;
    bool FFailForTesting = false;
};

TClipboard* Clipboard();
