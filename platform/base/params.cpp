/*
 * Holds the arguments in one function-local vector that SetCommandLine replaces wholesale; the
 * accessors only read it.
 */
#include "base/params.h"

#include "text/code_page.h"

#include <vector>

namespace {
std::vector<AnsiString>& Arguments() {
    static std::vector<AnsiString> arguments;
    return arguments;
}
} // namespace

void SetCommandLine(int Argc, const char* const* Argv) {
    Arguments().clear();
    for (int i = 0; i < Argc; ++i)
        Arguments().push_back(AnsiFromUtf8(Argv[i] ? Argv[i] : ""));
}

int ParamCount() {
    // Before SetCommandLine, or with Argc 0 or 1, the count is 0; with Argc 3 it is 2.
    return Arguments().empty() ? 0 : static_cast<int>(Arguments().size()) - 1;
}

AnsiString ParamStr(int Index) {
    // An index out of range, including any before SetCommandLine, gives a default-constructed
    // text.
    if (Index < 0 || Index >= static_cast<int>(Arguments().size()))
        return {};
    return Arguments()[static_cast<std::size_t>(Index)];
}
