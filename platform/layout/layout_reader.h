#pragma once

#include <string>
#include <string_view>
#include <vector>

// The parsed text of a form layout file:
//
//   object Form1: TForm1
//     Caption = 'Velnor'
//     object TMenuItem        // a component without a name
//     end
//     BorderIcons = [biSystemMenu, biMinimize]
//     object RadioGroup1: TRadioGroup
//       Items.Strings = ('one' 'two')
//     end
//   end
//
// Strings are single-quoted UTF-8 ('' stands for one quote) of characters
// that CP932 has. Values are integers, strings, identifiers (True, clBtnFace,
// Button1Click), sets in brackets and string lists in parentheses.

struct TLayoutValue {
    enum class TKind { Integer, String, Identifier, Set, StringList };
    TKind Kind = TKind::Integer;
    long long Integer = 0;
    std::string Text;               // String (UTF-8) or Identifier
    std::vector<std::string> Items; // Set members or StringList entries
};

struct TLayoutProperty {
    std::string Name; // may be dotted: Font.Height
    TLayoutValue Value;
    int Line = 0;
};

struct TLayoutObject {
    std::string Name;
    std::string ClassName;
    std::vector<TLayoutProperty> Properties;
    std::vector<TLayoutObject> Children;
    int Line = 0;
};

// Parses a whole layout. Throws ELayoutError "<fileName>:<line>: <what>" on
// any malformed input; never reads past the text.
TLayoutObject ReadLayout(std::string_view text, std::string_view fileName);
