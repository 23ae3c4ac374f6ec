// Any bytes read as a layout give a tree or an ELayoutError that names the
// file and line; never a crash, a hang or a read past the text.
#include "base/exception.h"
#include "layout/layout_reader.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

std::size_t CountObjects(const TLayoutObject& Object) {
    std::size_t count = 1;
    for (const TLayoutObject& child : Object.Children)
        count += CountObjects(child);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read past the end is caught.
    auto text = std::make_unique<char[]>(size);
    std::copy(data, data + size, text.get());
    try {
        TLayoutObject root = ReadLayout(std::string_view(text.get(), size), "fuzz.layout");
        if (root.ClassName.empty() || CountObjects(root) > size)
            std::abort();
    } catch (const ELayoutError& E) {
        if (E.Message().rfind("fuzz.layout:", 0) != 0)
            std::abort();
    }
    return 0;
}
