/*
 * Tests ReadLayout, which parses the text form of a nested object tree into TLayoutObject values.
 * When the text is broken it throws ELayoutError, with a "file:line: " prefix. One test walks a
 * full sample through names, class names, line numbers and each kind of value. A parameterised
 * table pins the exact message for each kind of error. Two more tests feed the reader very deep
 * nesting and every cut-off prefix of a valid text, to check that it always ends in ELayoutError
 * rather than a crash or a read past the end.
 */
#include "../case_name.h"
#include "base/exception.h"
#include "layout/layout_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LayoutReader, ReadsObjectsPropertiesAndValuesInStoredOrder) {
    const char* text = "// a form\n"
                       "object Form1: TForm1\n"
                       "  Caption = 'It''s'\n"
                       "  Font.Height = -15\n"
                       "  BorderIcons = [biSystemMenu, biMinimize]\n"
                       "  OnCreate = FormCreate\n"
                       "  object Group: TRadioGroup\n"
                       "    Items.Strings = (\n"
                       "      'あ(&1)'\n"
                       "      '')\n"
                       "    Empty = []\n"
                       "  end\n"
                       "  object TMenuItem\n"
                       "  end\n"
                       "end\n";
    TLayoutObject root = ReadLayout(text, "form.layout");
    EXPECT_EQ(root.Name, "Form1");
    EXPECT_EQ(root.ClassName, "TForm1");
    // Nested objects go into Children, so only the four assignments are counted here.
    ASSERT_EQ(root.Properties.size(), 4u);
    EXPECT_EQ(root.Properties[0].Name, "Caption");
    EXPECT_EQ(root.Properties[0].Value.Kind, TLayoutValue::TKind::String);
    // Two single quotes inside a quoted string stand for one quote.
    EXPECT_EQ(root.Properties[0].Value.Text, "It's");
    EXPECT_EQ(root.Properties[0].Line, 3);
    EXPECT_EQ(root.Properties[1].Name, "Font.Height");
    EXPECT_EQ(root.Properties[1].Value.Integer, -15);
    EXPECT_EQ(root.Properties[2].Value.Kind, TLayoutValue::TKind::Set);
    EXPECT_EQ(root.Properties[2].Value.Items,
              (std::vector<std::string>{"biSystemMenu", "biMinimize"}));
    EXPECT_EQ(root.Properties[3].Value.Kind, TLayoutValue::TKind::Identifier);
    EXPECT_EQ(root.Properties[3].Value.Text, "FormCreate");

    ASSERT_EQ(root.Children.size(), 2u);
    const TLayoutObject& group = root.Children[0];
    EXPECT_EQ(group.Name, "Group");
    EXPECT_EQ(group.Line, 7);
    EXPECT_EQ(group.Properties[0].Value.Kind, TLayoutValue::TKind::StringList);
    EXPECT_EQ(group.Properties[0].Value.Items, (std::vector<std::string>{"あ(&1)", ""}));
    EXPECT_TRUE(group.Properties[1].Value.Items.empty());
    // An object written with only a class name gets an empty Name.
    EXPECT_EQ(root.Children[1].Name, "");
    EXPECT_EQ(root.Children[1].ClassName, "TMenuItem");
}

struct TBrokenLayout {
    const char* Text;
    const char* Message; // the whole message: file, line and what is wrong
};

// Names each case by its layout text, passed through Quoted so that newlines and broken UTF-8
// print on one readable line.
void PrintTo(const TBrokenLayout& c, std::ostream* os) {
    *os << Quoted(c.Text);
}

class BrokenLayoutTest : public testing::TestWithParam<TBrokenLayout> {};

TEST_P(BrokenLayoutTest, FailsNamingFileAndLine) {
    // ThrowsMessage also requires the thrown type to be ELayoutError, so a different exception
    // with the same text fails.
    EXPECT_THAT([] { ReadLayout(GetParam().Text, "broken.layout"); },
                testing::ThrowsMessage<ELayoutError>(testing::StrEq(GetParam().Message)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenLayoutTest,
    testing::Values(
        TBrokenLayout{"", "broken.layout:1: expected 'object'"},
        TBrokenLayout{"thing A: B\nend", "broken.layout:1: expected 'object'"},
        TBrokenLayout{"object A: B\n  X = 1\n", "broken.layout:3: missing 'end' for object 'A'"},
        TBrokenLayout{"object A: B\n  X 1\nend", "broken.layout:2: expected '='"},
        TBrokenLayout{"object A: B\n  X = 'open\nend", "broken.layout:2: unterminated string"},
        TBrokenLayout{"object A: B\n  X = 99999999999\nend",
                      "broken.layout:2: number out of range"},
        TBrokenLayout{"object A: B\n  X = 12ab\nend",
                      "broken.layout:2: unexpected character after a number"},
        TBrokenLayout{"object A: B\n  X = [a b]\nend", "broken.layout:2: expected ','"},
        TBrokenLayout{"object A: B\n  X = ('a' b)\nend",
                      "broken.layout:2: expected a string or ')' in a string list"},
        TBrokenLayout{"object A: B\n  X = ?\nend", "broken.layout:2: expected a value"},
        TBrokenLayout{"object A: B\nend\nend", "broken.layout:3: text after the final 'end'"},
        TBrokenLayout{"object A: 5\nend", "broken.layout:1: expected a class name"},
        // Strings must become CP932 text whole, never with a "?" in them.
        TBrokenLayout{"object A: B\n  S = 'caf\xC3'\nend",
                      "broken.layout:2: string: not valid UTF-8 (byte 0xC3)"},
        TBrokenLayout{"object A: B\n  S = 'caf\xC3\xA9'\nend",
                      "broken.layout:2: string: U+00E9 has no CP932 form"},
        TBrokenLayout{"object A: B\n  L = (\n    'ok'\n    '\xF0\x9F\x98\x80')\nend",
                      "broken.layout:4: string: U+1F600 has no CP932 form"}));

// The text never closes any of its 100000 objects, so any result other than ELayoutError,
// including a crash from deep recursion, fails the test.
TEST(LayoutReader, RefusesHostileNestingWithoutExhaustingTheStack) {
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "object A: B\n";
    EXPECT_THROW(ReadLayout(text, "deep.layout"), ELayoutError);
}

TEST(LayoutReader, NeverReadsPastTheText) {
    // Every prefix of a good layout short of its final "end" is a clean error.
    const std::string text = "object A: B\n  S = 'x'\n  N = -1\n  L = ('a')\n  E = [q]\nend";
    // Stopping at length + 1 < size leaves out the whole text, so the longest prefix lacks only
    // the final "d". The whole text is then checked on its own, to show that each failure comes
    // from the cut.
    for (std::size_t length = 0; length + 1 < text.size(); ++length) {
        std::string prefix = text.substr(0, length);
        EXPECT_THROW(ReadLayout(prefix, "cut.layout"), ELayoutError) << prefix;
    }
    EXPECT_NO_THROW(ReadLayout(text, "whole.layout"));
}

} // namespace
