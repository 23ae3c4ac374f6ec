#pragma once

#include "text/text_mapping.h"

#include <string>
#include <vector>

enum class StreamEncoding { Utf8, Cp932 };

struct ConvertOptions {
    // The main window's start state: half width, katakana, case kept.
    MappingRules rules{WidthMapping::Half, KanaMapping::Katakana, CaseMapping::Keep};
    StreamEncoding encoding = StreamEncoding::Utf8;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    ConvertOptions options;
    std::string error; // one line naming the bad option or value; empty when parsing succeeded
};

// Reads the arguments after the program name. Options take their value as
// the next argument or after "=" (--width=full); a later option overrides an
// earlier one.
ParsedOptions ParseConvertOptions(const std::vector<std::string>& arguments);

extern const char* const kConvertUsage;
