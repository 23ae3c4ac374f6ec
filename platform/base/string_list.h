#pragma once

#include "text/ansi_string.h"

#include <vector>

class TObject;

// An unsorted list of texts, each with an object it does not own.
class TStringList {
public:
    int Add(const AnsiString& S, TObject* AObject);
    int Count() const { return static_cast<int>(FItems.size()); }
    const AnsiString& Strings(int Index) const { return Item(Index).Text; }
    TObject* Objects(int Index) const { return Item(Index).Object; }
    // The first entry whose text is S, or -1.
    int IndexOf(const AnsiString& S) const;
    void Delete(int Index);

private:
    struct TItem {
        AnsiString Text;
        TObject* Object;
    };
    const TItem& Item(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }

    std::vector<TItem> FItems;
};
