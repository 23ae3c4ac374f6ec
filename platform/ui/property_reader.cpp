/*
 * Gives the typed accessors of one layout property. Each checks the value's kind first, and any
 * mismatch throws ELayoutError prefixed with the binder's location for the property's line.
 * Strings are checked against CP932 before conversion. Event names are resolved through the binder
 * at once, while component references are passed to it to bind later.
 */
#include "ui/property_reader.h"

#include "base/exception.h"
#include "text/code_page.h"

namespace {

// A layout string that CP932 cannot hold fails loading; it never turns into "?".
AnsiString ExactAnsi(const TPropertyReader& Reader, const std::string& Utf8) {
    // Fail throws, so AnsiFromUtf8 is only reached for text that CP932 can hold exactly.
    if (std::string fault = Cp932EncodingFault(Utf8); !fault.empty())
        Reader.Fail("string: " + fault);
    return AnsiFromUtf8(Utf8);
}

} // namespace

void TPropertyReader::Fail(const std::string& What) const {
    // The message is the binder's Where(Line), then ": ", then What; for example, a misspelled
    // name ends in "unknown property 'Captoin'".
    throw ELayoutError(FBinder.Where(FProperty.Line) + ": " + What);
}

void TPropertyReader::FailUnknown() const {
    Fail("unknown property '" + FProperty.Name + "'");
}

void TPropertyReader::ExpectKind(TLayoutValue::TKind Kind, const char* What) const {
    if (FProperty.Value.Kind != Kind)
        Fail("'" + FProperty.Name + "' takes " + What);
}

int TPropertyReader::Integer() const {
    ExpectKind(TLayoutValue::TKind::Integer, "a number");
    return static_cast<int>(FProperty.Value.Integer);
}

bool TPropertyReader::Boolean() const {
    ExpectKind(TLayoutValue::TKind::Identifier, "True or False");
    // The match is exact: "true" or "TRUE" falls through to Fail.
    if (FProperty.Value.Text == "True")
        return true;
    if (FProperty.Value.Text == "False")
        return false;
    // Fail is noreturn, so the function needs no return after it.
    Fail("'" + FProperty.Name + "' takes True or False");
}

AnsiString TPropertyReader::String() const {
    ExpectKind(TLayoutValue::TKind::String, "a string");
    return ExactAnsi(*this, FProperty.Value.Text);
}

std::string TPropertyReader::Identifier() const {
    ExpectKind(TLayoutValue::TKind::Identifier, "a name");
    return FProperty.Value.Text;
}

std::vector<std::string> TPropertyReader::Set() const {
    ExpectKind(TLayoutValue::TKind::Set, "a set");
    return FProperty.Value.Items;
}

std::vector<AnsiString> TPropertyReader::Strings() const {
    ExpectKind(TLayoutValue::TKind::StringList, "a list of strings");
    std::vector<AnsiString> result;
    // The first item that CP932 cannot hold fails the whole list; nothing partial is returned.
    for (const std::string& item : FProperty.Value.Items)
        result.push_back(ExactAnsi(*this, item));
    return result;
}

TNotifyEvent TPropertyReader::Event() const {
    std::string handler = Identifier();
    // An empty TNotifyEvent from the binder means no handler has that name.
    TNotifyEvent event = FBinder.FindEvent(handler);
    if (!event)
        Fail("no handler named '" + handler + "'");
    return event;
}

void TPropertyReader::Reference(std::function<void(TComponent*)> Bind) const {
    // Identifier runs before anything is deferred, so a value that is not a name fails right away.
    FBinder.DeferReference(Identifier(), FProperty.Line, std::move(Bind));
}
