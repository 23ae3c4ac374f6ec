#pragma once

#include "text/ansi_string.h"
#include "ui/component.h"

#include <cstdint>
#include <vector>

class QMenu;

// A shortcut: the key's virtual-key code plus scShift, scCtrl and scAlt.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// "Shift+", "Ctrl+", "Alt+" for the modifiers present, then the key's name.
AnsiString ShortCutToText(TShortCut ShortCut);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value) { FCaption = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value) { FRadioItem = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool IsLine() const { return FCaption == "-"; }

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    TMenuItem* Parent() const { return FParent; }
    void Add(TMenuItem* Item);
    void Remove(TMenuItem* Item);

    // The first item below this one, depth-first in menu order with each item
    // before its submenu, whose shortcut is ShortCut; visibility plays no part.
    TMenuItem* FindShortCut(TShortCut ShortCut);

    TNotifyEvent OnClick;
    virtual void Click();

    void ReadProperty(TPropertyReader& Reader) override;
    bool InsertLayoutChild(TComponent* Child) override;

private:
    AnsiString FCaption;
    TShortCut FShortCut = 0;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FVisible = true;
    bool FEnabled = true;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    TMenuItem* Items() const { return FItems; }

    // Runs the item carrying ShortCut: every enabled item on its path is
    // clicked from the top. True when an item was found, even if it failed.
    bool IsShortCut(TShortCut ShortCut);
    // Shows the visible items at a screen position and runs the chosen one.
    void Popup(int X, int Y);

    bool InsertLayoutChild(TComponent* Child) override;
    void ReadProperty(TPropertyReader& Reader) override;

private:
    TMenuItem* FItems;
};
