#include "conversion/conversion_modes.h"
#include "main_window/main_form.h"
#include "text/lc_map_string.h"

#include <cstring>
#include <vector>

namespace {
constexpr std::size_t SourceLimit = 1024;
// The service is told it may write 2048 bytes into an area of 2080 zeroed
// bytes: whatever it writes, at least 32 zero bytes follow the result, so
// the result always ends at its first zero byte.
constexpr int DestinationCapacity = 2048;
constexpr std::size_t DestinationSize = 2080;
} // namespace

void TForm1::Button1Click(TObject*) {
    DWORD flags =
        MappingFlags(RadioGroup1->ItemIndex(), RadioGroup2->ItemIndex(), RadioGroup3->ItemIndex());

    AnsiString source = Edit1->Text();
    if (source.size() > SourceLimit)
        source.resize(SourceLimit);

    std::vector<char> destination(DestinationSize, '\0');
    int written =
        LCMapStringA(GetUserDefaultLCID(), flags, source.data(), static_cast<int>(source.size()),
                     destination.data(), DestinationCapacity);
    if (written == 0)
        return;

    // The result is taken up to its first zero byte, as the conversion is
    // defined. That is exactly the `written` bytes: an edit field's text
    // holds no zero byte, so its mapped form holds none either.
    Edit2->SetText(AnsiString(destination.data(), std::strlen(destination.data())));
    Edit2->SetFocus();
}
