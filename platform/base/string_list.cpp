/*
 * Appends, searches and removes entries by position in one vector.
 */
#include "base/string_list.h"

int TStringList::Add(const AnsiString& S, TObject* AObject) {
    FItems.push_back({S, AObject});
    return Count() - 1;
}

int TStringList::IndexOf(const AnsiString& S) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].Text == S)
            return i;
    return -1;
}

void TStringList::Delete(int Index) {
    // Item goes through vector::at, so a bad index throws std::out_of_range before erase is
    // reached.
    Item(Index); // an index out of range throws here
    FItems.erase(FItems.begin() + Index);
}
