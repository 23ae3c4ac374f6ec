/*
 * Keeps menu items as a tree of parent and child pointers and builds a Qt menu from it each time a
 * popup opens. Shortcut keys are found by searching the tree depth first. Clicks, whether from a
 * key or from the Qt menu, are handed to Dispatch instead of running at once. The tree does not
 * own its items, so a destroyed item detaches itself from its parent and leaves its children
 * without one.
 */
#include "ui/menus.h"

#include "base/dispatch.h"
#include "ui/property_reader.h"
#include "ui/qt/qt_text.h"

#include <QActionGroup>
#include <QMenu>
#include <QPoint>

#include <algorithm>
#include <functional>

AnsiString ShortCutToText(TShortCut ShortCut) {
    AnsiString text;
    if (ShortCut & scShift)
        text += "Shift+";
    if (ShortCut & scCtrl)
        text += "Ctrl+";
    if (ShortCut & scAlt)
        text += "Alt+";
    // Modifiers come first, in the order Shift, Ctrl, Alt, and the key code is the low byte: a
    // code of 0x71 gives F2, and Ctrl with 'S' gives Ctrl+S.
    const int key = ShortCut & 0xFF;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        text += static_cast<char>(key);
    else if (key >= 0x70 && key <= 0x87)
        text += 'F' + std::to_string(key - 0x70 + 1);
    else {
        static const std::pair<int, const char*> names[] = {
            {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
            {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
            {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
        };
        auto it = std::find_if(std::begin(names), std::end(names),
                               [key](const auto& n) { return n.first == key; });
        // A key outside the known codes yields empty text, with the modifiers dropped as well.
        if (it == std::end(names))
            return {};
        text += it->second;
    }
    return text;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    if (FParent)
        FParent->Remove(this);
    // The children are not deleted, only left without a parent.
    for (TMenuItem* item : FItems)
        item->FParent = nullptr;
}

void TMenuItem::Add(TMenuItem* Item) {
    // Adding an item moves it: it is first removed from any old parent, so it never sits in two
    // lists.
    if (Item->FParent)
        Item->FParent->Remove(Item);
    Item->FParent = this;
    FItems.push_back(Item);
}

void TMenuItem::Remove(TMenuItem* Item) {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
    Item->FParent = nullptr;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut ShortCut) {
    for (TMenuItem* item : FItems) {
        // Zero means no shortcut and never matches. The search goes depth first in item order, so
        // the first match wins, whether or not it is visible or enabled.
        if (item->FShortCut != 0 && item->FShortCut == ShortCut)
            return item;
        if (TMenuItem* found = item->FindShortCut(ShortCut))
            return found;
    }
    return nullptr;
}

void TMenuItem::Click() {
    if (FEnabled && OnClick)
        OnClick(this);
}

void TMenuItem::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("Caption"))
        SetCaption(Reader.String());
    else if (Reader.Is("ShortCut")) {
        int value = Reader.Integer();
        if (value < 0 || value > 0xFFFF)
            Reader.Fail("shortcut out of range");
        SetShortCut(static_cast<TShortCut>(value));
    } else if (Reader.Is("Checked"))
        SetChecked(Reader.Boolean());
    else if (Reader.Is("RadioItem"))
        SetRadioItem(Reader.Boolean());
    else if (Reader.Is("Visible"))
        SetVisible(Reader.Boolean());
    else if (Reader.Is("Enabled"))
        SetEnabled(Reader.Boolean());
    else if (Reader.Is("ImageIndex"))
        Reader.Integer(); // the menus here have no image list, so nothing is drawn
    else if (Reader.Is("OnClick"))
        OnClick = Reader.Event();
    else
        TComponent::ReadProperty(Reader);
}

bool TMenuItem::InsertLayoutChild(TComponent* Child) {
    auto* item = dynamic_cast<TMenuItem*>(Child);
    if (!item)
        return false;
    Add(item);
    return true;
}

// The root item has no owner, so the popup deletes it itself.
TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {}

TPopupMenu::~TPopupMenu() {
    delete FItems;
}

bool TPopupMenu::IsShortCut(TShortCut ShortCut) {
    TMenuItem* found = FItems->FindShortCut(ShortCut);
    if (!found)
        return false;
    std::vector<TMenuItem*> path;
    // Collects the found item and its ancestors, up to but not including the popup's root item.
    for (TMenuItem* item = found; item && item != FItems; item = item->Parent())
        path.push_back(item);
    // A matching key counts as handled even when an item on the path is disabled, though nothing
    // is clicked then. The clicks go from the top-level ancestor down to the found item.
    if (std::all_of(path.begin(), path.end(), [](TMenuItem* i) { return i->Enabled(); }))
        Dispatch([&path] {
            for (auto it = path.rbegin(); it != path.rend(); ++it)
                (*it)->Click();
        });
    return true;
}

namespace {

void FillMenu(QMenu* Menu, TMenuItem* Parent) {
    for (int i = 0; i < Parent->Count(); ++i) {
        TMenuItem* item = Parent->Items(i);
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            Menu->addSeparator();
            continue;
        }
        QString caption = QStringFromAnsi(item->Caption());
        if (item->Count() > 0) {
            QMenu* sub = Menu->addMenu(caption);
            sub->setEnabled(item->Enabled());
            FillMenu(sub, item);
            continue;
        }
        // The shortcut goes in the right column as text only: the keys
        // themselves are dispatched by the form, ahead of the focused control.
        if (item->ShortCut() != 0)
            caption += QLatin1Char('\t') + QStringFromAnsi(ShortCutToText(item->ShortCut()));
        QAction* action = Menu->addAction(caption);
        action->setEnabled(item->Enabled());
        // Only checked or radio items get a check mark; an unchecked plain item stays uncheckable.
        if (item->Checked() || item->RadioItem()) {
            action->setCheckable(true);
            action->setChecked(item->Checked());
            if (item->RadioItem())
                (new QActionGroup(action))->addAction(action);
        }
        // The click is passed to Dispatch rather than run inside the triggered signal.
        QObject::connect(action, &QAction::triggered, Menu,
                         [item] { Dispatch([item] { item->Click(); }); });
    }
}

} // namespace

void TPopupMenu::Popup(int X, int Y) {
    QMenu menu;
    FillMenu(&menu, FItems);
    // exec blocks until the menu closes. The QMenu and its actions live only for this call, so the
    // menu shows the items' state at the moment it opens.
    menu.exec(QPoint(X, Y));
}

bool TPopupMenu::InsertLayoutChild(TComponent* Child) {
    return FItems->InsertLayoutChild(Child);
}

void TPopupMenu::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("AutoPopup"))
        Reader.Boolean();
    else
        TComponent::ReadProperty(Reader);
}
