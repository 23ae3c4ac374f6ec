/*
 * Parses a form layout text into a tree of objects by recursive descent over a single cursor. The
 * parser keeps the byte position, the current line for messages and the nesting depth. Every token
 * reader first skips blanks, newlines and // comments, then reads from the cursor. Any fault
 * throws ELayoutError naming the file and line, so a layout is either read whole or not at all. An
 * object holds its name, class, properties in file order and child objects; a value is a string,
 * an integer, a set of identifiers, a list of strings or a bare identifier.
 */
#include "layout/layout_reader.h"

#include "base/exception.h"
#include "text/code_page.h"

#include <cctype>
#include <cstdint>
#include <limits>

namespace {

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c) {
    // A dot counts inside an identifier but cannot start one, so a dotted name like A.B reads as
    // one word.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

class TLayoutParser {
public:
    TLayoutParser(std::string_view text, std::string_view fileName)
        : FText(text), FFileName(fileName) {}

    TLayoutObject ParseDocument() {
        SkipBlanks();
        TLayoutObject root = ParseObject();
        SkipBlanks();
        // Only blanks and comments may follow the root object's end.
        if (FPos < FText.size())
            Fail("text after the final 'end'");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw ELayoutError(std::string(FFileName) + ":" + std::to_string(FLine) + ": " + what);
    }

    bool AtEnd() const { return FPos >= FText.size(); }
    // At the end Peek gives a zero byte, which no token check accepts, so every reader reports a
    // fault there.
    char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }

    void SkipBlanks() {
        while (!AtEnd()) {
            char c = FText[FPos];
            if (c == '\n') {
                // Only a newline advances the line count, so CRLF endings still count one line
                // each.
                ++FLine;
                ++FPos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++FPos;
            } else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
                while (!AtEnd() && FText[FPos] != '\n')
                    ++FPos;
            } else {
                break;
            }
        }
    }

    std::string Identifier(const char* what) {
        SkipBlanks();
        // The word's first byte must be a letter or underscore; digits, underscores and dots may
        // follow.
        if (!IsIdentStart(Peek()))
            Fail(std::string("expected ") + what);
        std::size_t start = FPos;
        while (!AtEnd() && IsIdentChar(FText[FPos]))
            ++FPos;
        return std::string(FText.substr(start, FPos - start));
    }

    void Expect(char c) {
        SkipBlanks();
        if (Peek() != c)
            Fail(std::string("expected '") + c + "'");
        ++FPos;
    }

    TLayoutObject ParseObject() {
        // Real layouts nest a few levels; a hostile file must not exhaust the stack.
        if (++FDepth > 32)
            Fail("objects nested too deeply");
        TLayoutObject object;
        // The caller has already skipped blanks, so this is the line of the 'object' keyword.
        object.Line = FLine;
        if (Identifier("'object'") != "object")
            Fail("expected 'object'");
        // "object Name: TClass", or "object TClass" for a component without a name.
        std::string first = Identifier("an object name or class");
        SkipBlanks();
        // Blanks may surround the colon, since both identifier reads skip them.
        if (Peek() == ':') {
            ++FPos;
            object.Name = first;
            object.ClassName = Identifier("a class name");
        } else {
            object.ClassName = first;
        }
        for (;;) {
            SkipBlanks();
            if (AtEnd())
                Fail("missing 'end' for object '" + object.Name + "'");
            // Position and line are saved so a nested 'object' can be read again by ParseObject,
            // which expects that keyword itself.
            std::size_t save = FPos;
            int saveLine = FLine;
            std::string word = Identifier("a property, 'object' or 'end'");
            // 'end' closes this object and gives back one level of depth; 'end' and 'object'
            // therefore can never be property names.
            if (word == "end") {
                --FDepth;
                return object;
            }
            if (word == "object") {
                FPos = save;
                FLine = saveLine;
                object.Children.push_back(ParseObject());
                continue;
            }
            TLayoutProperty property;
            property.Name = word;
            property.Line = saveLine;
            // Properties keep file order, and a repeated name is kept as a second entry.
            Expect('=');
            property.Value = ParseValue();
            object.Properties.push_back(std::move(property));
        }
    }

    TLayoutValue ParseValue() {
        SkipBlanks();
        TLayoutValue value;
        char c = Peek();
        // The first byte picks the kind: quote, minus or digit, bracket, parenthesis, or an
        // identifier start.
        if (c == '\'') {
            value.Kind = TLayoutValue::TKind::String;
            value.Text = ParseString();
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            value.Kind = TLayoutValue::TKind::Integer;
            value.Integer = ParseInteger();
        } else if (c == '[') {
            value.Kind = TLayoutValue::TKind::Set;
            ++FPos;
            SkipBlanks();
            // An empty set [] is allowed; after a comma another member must follow, so [a,] fails.
            if (Peek() == ']') {
                ++FPos;
                return value;
            }
            for (;;) {
                value.Items.push_back(Identifier("a set member"));
                SkipBlanks();
                if (Peek() == ']') {
                    ++FPos;
                    break;
                }
                Expect(',');
            }
        } else if (c == '(') {
            value.Kind = TLayoutValue::TKind::StringList;
            ++FPos;
            // List strings follow one another with only blanks, newlines or comments between, as
            // in ('a' 'b'); anything else fails.
            for (;;) {
                SkipBlanks();
                if (Peek() == ')') {
                    ++FPos;
                    break;
                }
                if (Peek() != '\'')
                    Fail("expected a string or ')' in a string list");
                value.Items.push_back(ParseString());
            }
        } else if (IsIdentStart(c)) {
            value.Kind = TLayoutValue::TKind::Identifier;
            value.Text = Identifier("a value");
        } else {
            Fail("expected a value");
        }
        return value;
    }

    std::string ParseString() {
        ++FPos; // opening quote
        std::string text;
        for (;;) {
            // A string must close on the line it opened.
            if (AtEnd() || FText[FPos] == '\n')
                Fail("unterminated string");
            char c = FText[FPos++];
            // A doubled quote stands for one quote: 'it''s' gives it's.
            if (c == '\'') {
                if (Peek() != '\'')
                    break;
                ++FPos;
            }
            text.push_back(c);
        }
        // Strings become CP932 text: one that cannot is a fault of the file.
        if (std::string fault = Cp932EncodingFault(text); !fault.empty())
            Fail("string: " + fault);
        return text;
    }

    long long ParseInteger() {
        bool negative = Peek() == '-';
        if (negative)
            ++FPos;
        if (!std::isdigit(static_cast<unsigned char>(Peek())))
            Fail("expected digits");
        // Digits build up in an unsigned 64-bit value checked after each digit against the int
        // maximum, so it never nears overflow; 2147483648 fails on its last digit.
        std::uint64_t magnitude = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(FText[FPos++] - '0');
            if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                Fail("number out of range");
        }
        // A number run into letters, a dot or an underscore, such as 12px or 1.5, is rejected.
        if (IsIdentChar(Peek()))
            Fail("unexpected character after a number");
        auto result = static_cast<long long>(magnitude);
        return negative ? -result : result;
    }

    // Views into the caller's text and name; the parser lives only for one ReadLayout call, within
    // their lifetime.
    std::string_view FText;
    std::string_view FFileName;
    std::size_t FPos = 0;
    int FLine = 1;
    // The current nesting of objects, capped at 32 by ParseObject.
    int FDepth = 0;
};

} // namespace

TLayoutObject ReadLayout(std::string_view text, std::string_view fileName) {
    // A fresh parser per call, so no position, line or depth carries over between layouts.
    return TLayoutParser(text, fileName).ParseDocument();
}
