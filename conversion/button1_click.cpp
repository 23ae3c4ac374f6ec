#include "conversion/conversion_modes.h"
#include "main_window/main_form.h"
#include "text/lc_map_string.h"

#include <cstring>
#include <vector>

namespace {
constexpr std::size_t SourceLimit = 1024;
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

    Edit2->SetText(AnsiString(destination.data(), std::strlen(destination.data())));
    Edit2->SetFocus();
}
