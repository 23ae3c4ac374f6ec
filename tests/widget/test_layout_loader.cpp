/*
 * Tests that the layout loader turns layout text into a live TProbeForm. It checks the order of
 * property reads, deferred references and Loaded calls, that a stored font is applied once and
 * whole, that bad layouts fail with a "file:line: message" error, that strings become CP932, and
 * that a failed load still leaves a form that can be freed. The probe classes below log to the
 * shared Journal, and the tests compare it with the exact sequence they expect. SetUp clears
 * Journal before each test, and a test clears it again before checking a second phase.
 */
#include "base/exception.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/layout_loader.h"
#include "ui/menus.h"
#include "ui/property_reader.h"
#include "ui/std_ctrls.h"

#include <QFont>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by every probe and the form's handler, so a single vector shows the order of events
// across all components.
std::vector<std::string> Journal;

// Records when its properties are set, when references resolve and when
// loading ends, so the loader's order can be seen.
class TProbe : public TComponent {
public:
    using TComponent::TComponent;
    // Only the deferred reference callback assigns this, so it stays null until the loader
    // resolves references.
    TComponent* Partner = nullptr;

    // Handles Tag and Partner itself and passes every other name to the base, so the base's own
    // properties and its unknown-property error still apply to probes.
    void ReadProperty(TPropertyReader& Reader) override {
        if (Reader.Is("Tag")) {
            Journal.push_back(Name() + ".Tag=" + std::to_string(Reader.Integer()));
        } else if (Reader.Is("Partner")) {
            // The callback is deferred: in the first test A names B before B exists, yet
            // "A.Partner=B" appears only after both Tag entries.
            Reader.Reference([this](TComponent* Component) {
                Partner = Component;
                Journal.push_back(Name() + ".Partner=" + Component->Name());
            });
        } else {
            TComponent::ReadProperty(Reader);
        }
    }
    void Loaded() override {
        // The "(not loading!)" suffix makes an exact match on "A.Loaded" prove that Loading() is
        // still true while Loaded runs.
        Journal.push_back(Name() + ".Loaded" + (Loading() ? "" : "(not loading!)"));
        TComponent::Loaded();
    }
};

// Records each font it applies to its widget.
class TFontProbe : public TControl {
public:
    // The control is given a plain new QWidget, so FontChanged is the only thing that writes to
    // the journal.
    explicit TFontProbe(TComponent* AOwner) : TControl(AOwner, new QWidget) {}

protected:
    void FontChanged() override {
        // The base runs first so that Widget()->font() already holds the new font when it is
        // logged.
        TControl::FontChanged();
        const QFont font = Widget()->font();
        Journal.push_back(Name() + ".Font=" + font.family().toStdString() + " " +
                          std::to_string(font.pixelSize()) + (font.bold() ? " bold" : ""));
    }
};

class TProbeForm : public TForm {
public:
    using TForm::TForm;
    // Resolves OnClick names for this form; only "Clicked" is known, and the empty event returned
    // for any other name is what makes "no handler named 'Nowhere'" fail the load.
    TNotifyEvent MethodAddress(const std::string& Name) override {
        if (Name == "Clicked")
            return [](TObject*) { Journal.push_back("clicked"); };
        return {};
    }
};

class LayoutLoaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registering once per suite lets layouts name TProbe and TFontProbe as classes in every
        // test of the suite.
        RegisterComponentClass("TProbe", [](TComponent* Owner) { return new TProbe(Owner); });
        RegisterComponentClass("TFontProbe",
                               [](TComponent* Owner) { return new TFontProbe(Owner); });
    }
    void SetUp() override { Journal.clear(); }

    void Load(const char* Text) {
        // The same "probe.layout" name goes to both calls, and it is the prefix of every message
        // the broken-layout table expects.
        LoadFormLayout(Form.get(), ReadLayout(Text, "probe.layout"), "probe.layout");
    }

    // The fixture is constructed anew for each test, so each test loads into a fresh, empty form.
    std::unique_ptr<TProbeForm> Form = std::make_unique<TProbeForm>(Application);
};

TEST_F(LayoutLoaderTest, PropertiesInStoredOrderThenReferencesThenLoaded) {
    Load("object Probes: TProbeForm\n"
         "  object A: TProbe\n"
         "    Tag = 1\n"
         "    Partner = B\n" // names a component stored after it
         "  end\n"
         "  object B: TProbe\n"
         "    Tag = 2\n"
         "  end\n"
         "  object Edit: TEdit\n"
         "    Text = 'x'\n"
         "    PopupMenu = Menu\n"
         "  end\n"
         "  object Menu: TPopupMenu\n"
         "    object Item: TMenuItem\n"
         "      ShortCut = 16474\n"
         "      OnClick = Clicked\n"
         "    end\n"
         "  end\n"
         "end\n");
    // Tags come first in stored order, then the resolved reference, then Loaded for each probe in
    // stored order; TEdit and the menu log nothing.
    EXPECT_EQ(Journal, (std::vector<std::string>{"A.Tag=1", "B.Tag=2", "A.Partner=B", "A.Loaded",
                                                 "B.Loaded"}));
    EXPECT_EQ(Form->Name(), "Probes");
    auto* edit = dynamic_cast<TEdit*>(Form->FindComponent("Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Parent(), Form.get());
    EXPECT_EQ(edit->PopupMenu(), Form->FindComponent("Menu"));
    EXPECT_EQ(edit->Text(), "x");
    EXPECT_FALSE(Form->Loading());

    Journal.clear();
    // The item's stored shortcut value is looked up through the edit's popup menu, and "clicked"
    // proves that OnClick = Clicked was bound through MethodAddress.
    EXPECT_TRUE(edit->PopupMenu()->IsShortCut(16474));
    EXPECT_EQ(Journal, (std::vector<std::string>{"clicked"}));
}

// Each font property stored would otherwise load a font of its own on the way.
TEST_F(LayoutLoaderTest, AStoredFontIsAppliedOnceAndWhole) {
    // Four Font.* lines must give one journal entry, with the height of -21 coming out as pixel
    // size 21.
    Load("object F: TProbeForm\n"
         "  object P: TFontProbe\n"
         "    Font.Name = 'IPAGothic'\n"
         "    Font.Charset = SHIFTJIS_CHARSET\n"
         "    Font.Height = -21\n"
         "    Font.Style = [fsBold]\n"
         "  end\n"
         "end\n");
    EXPECT_EQ(Journal, (std::vector<std::string>{"P.Font=IPAGothic 21 bold"}));

    Journal.clear();
    auto* probe = dynamic_cast<TFontProbe*>(Form->FindComponent("P"));
    ASSERT_NE(probe, nullptr);
    // After loading ends, a single change is applied at once: -30 becomes pixel size 30, and the
    // name and bold style are kept.
    probe->Font().SetHeight(-30);
    EXPECT_EQ(Journal, (std::vector<std::string>{"P.Font=IPAGothic 30 bold"}))
        << "once loaded, a change applies at once";
}

// Pairs a layout text with the exact message its load must throw.
struct TBrokenCase {
    const char* Text;
    const char* Message;
};

// Makes gtest name a failing case by its message rather than by the raw bytes of the struct.
void PrintTo(const TBrokenCase& c, std::ostream* os) {
    *os << c.Message;
}

class BrokenLayoutLoadTest : public LayoutLoaderTest,
                             public testing::WithParamInterface<TBrokenCase> {};

TEST_P(BrokenLayoutLoadTest, FailsNamingFileAndLine) {
    EXPECT_THAT([this] { Load(GetParam().Text); },
                testing::ThrowsMessage<ELayoutError>(testing::StrEq(GetParam().Message)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenLayoutLoadTest,
    testing::Values(
        TBrokenCase{"object F: TProbeForm\n  object X: TNoSuchThing\n  end\nend",
                    "probe.layout:2: unknown class 'TNoSuchThing'"},
        TBrokenCase{"object F: TProbeForm\n  object E: TEdit\n    Colour = 1\n  end\nend",
                    "probe.layout:3: unknown property 'Colour'"},
        TBrokenCase{"object F: TProbeForm\n  object E: TEdit\n    MaxLength = 'ten'\n  end\nend",
                    "probe.layout:3: 'MaxLength' takes a number"},
        TBrokenCase{
            "object F: TProbeForm\n  object E: TEdit\n  end\n  object E: TLabel\n  end\nend",
            "probe.layout:4: the name 'E' is used twice"},
        TBrokenCase{"object F: TProbeForm\n  object B: TButton\n    OnClick = Nowhere\n  end\nend",
                    "probe.layout:3: no handler named 'Nowhere'"},
        TBrokenCase{"object F: TProbeForm\n  PopupMenu = Missing\nend",
                    "probe.layout:2: no component named 'Missing'"},
        TBrokenCase{"object F: TProbeForm\n  object E: TEdit\n    object M: TMenuItem\n    end\n"
                    "  end\nend",
                    "probe.layout:3: 'E' cannot contain 'M'"},
        TBrokenCase{"object F: TProbeForm\n  FormStyle = fsSideways\nend",
                    "probe.layout:2: unknown form style 'fsSideways'"},
        TBrokenCase{"object F: TProbeForm\n  Font.Color = clPlaid\nend",
                    "probe.layout:2: unknown colour"},
        TBrokenCase{"object F: TProbeForm\n  object M: TMenuItem\n    ShortCut = 70000\n  end\nend",
                    "probe.layout:3: shortcut out of range"},
        TBrokenCase{"object F: TProbeForm\n  object E: TEdit\n    Text = 'caf\xC3\xA9'\n  end\nend",
                    "probe.layout:3: string: U+00E9 has no CP932 form"}));

// Properties made in code, not read from a file, meet the same rule for strings.
class TFixedBinder : public TLayoutBinder {
public:
    // Gives no handlers, ignores references, and supplies the "made.layout:" prefix, so only the
    // reader's own string checks can fail.
    TNotifyEvent FindEvent(const std::string&) override { return {}; }
    void DeferReference(const std::string&, int, std::function<void(TComponent*)>) override {}
    std::string Where(int Line) const override { return "made.layout:" + std::to_string(Line); }
};

// A String kind takes only the first text (.at(0) throws if Texts is empty); every other kind
// keeps all texts as Items.
TLayoutProperty MadeProperty(int Line, TLayoutValue::TKind Kind, std::vector<std::string> Texts) {
    TLayoutProperty property;
    property.Name = "Made";
    property.Line = Line;
    property.Value.Kind = Kind;
    if (Kind == TLayoutValue::TKind::String)
        property.Value.Text = Texts.at(0);
    else
        property.Value.Items = std::move(Texts);
    return property;
}

TEST(PropertyReader, StringsCp932CannotHoldFailNamingTheLine) {
    TFixedBinder binder;
    const TLayoutProperty text = MadeProperty(7, TLayoutValue::TKind::String, {"caf\xC3\xA9"});
    EXPECT_THAT([&] { TPropertyReader(text, binder).String(); },
                testing::ThrowsMessage<ELayoutError>(
                    testing::StrEq("made.layout:7: string: U+00E9 has no CP932 form")));
    const TLayoutProperty items = MadeProperty(9, TLayoutValue::TKind::StringList, {"ok", "\xFF"});
    EXPECT_THAT([&] { TPropertyReader(items, binder).Strings(); },
                testing::ThrowsMessage<ELayoutError>(
                    testing::StrEq("made.layout:9: string: not valid UTF-8 (byte 0xFF)")));
    const TLayoutProperty good = MadeProperty(1, TLayoutValue::TKind::String, {"あ"});
    // Valid UTF-8 comes back as its CP932 bytes.
    EXPECT_EQ(TPropertyReader(good, binder).String(), "\x82\xA0");
}

TEST_F(LayoutLoaderTest, AFailedLoadLeavesAFormThatFreesWhatItMade) {
    EXPECT_THROW(Load("object F: TProbeForm\n"
                      "  object A: TProbe\n  end\n"
                      "  object E: TEdit\n    Width = 'wide'\n  end\n"
                      "end"),
                 ELayoutError);
    EXPECT_EQ(Form->ComponentCount(), 2);
    // Destroying the form must free both components that were created before the load failed.
    Form.reset(); // frees A and E without a crash (ASan watches)
}

} // namespace
