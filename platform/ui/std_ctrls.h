#pragma once

#include "ui/controls.h"

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QString;
class TEditWidget;

enum class TImeMode { imDisable, imClose, imOpen, imDontCare };

// A single-line edit field holding CP932 text. MaxLength counts bytes and
// limits only what the user types, pastes or commits from an input method.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);

    AnsiString Text() const;
    void SetText(const AnsiString& Value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = Value; }
    TImeMode ImeMode() const { return FImeMode; }
    void SetImeMode(TImeMode Value) { FImeMode = Value; }
    bool AutoSelect() const { return FAutoSelect; }
    void SelectAll();

    QLineEdit* LineEdit() const;
    void ReadProperty(TPropertyReader& Reader) override;

private:
    friend class TEditWidget;
    void UserEdited(const QString& Before);
    void Entered();

    int FMaxLength = 0;
    TImeMode FImeMode = TImeMode::imDontCare;
    bool FImeAsked = false; // the input method was switched on here before
    bool FAutoSelect = true;
    // Bytes set by the program are kept exactly (a lone lead byte, a byte
    // with no Unicode form) for as long as the user leaves the field alone.
    AnsiString FSetBytes;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    AnsiString Caption() const;
    void SetCaption(const AnsiString& Value);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    void ReadProperty(TPropertyReader& Reader) override;

private:
    bool FDefault = false;
};

// Text drawn on its parent: left-aligned, not wrapped, with "&" marking an
// access key. With AutoSize (the default) the label takes the size of its
// text, measured in its own font, after every change of caption or font.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    void ReadProperty(TPropertyReader& Reader) override;

protected:
    void ParentChanged() override;

private:
    friend class TLabelWidget;
    void AdjustBounds();

    AnsiString FCaption;
    bool FAutoSize = true;
};

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

// A plain area for other controls, framed by an outer and an inner bevel,
// each BevelWidth pixels wide: raised is light at the top and left and dark
// at the bottom and right, lowered the other way round.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);

    std::vector<QWidget*> TabWidgets() const override;
    void ReadProperty(TPropertyReader& Reader) override;

private:
    friend class TPanelWidget;
    TPanelBevel FBevelOuter = TPanelBevel::bvRaised;
    TPanelBevel FBevelInner = TPanelBevel::bvNone;
    int FBevelWidth = 1;
};

// A framed group of option buttons in one column; ItemIndex is the selected
// option or -1.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* AOwner);
    AnsiString Caption() const;
    void SetCaption(const AnsiString& Value);
    int ItemIndex() const;
    void SetItemIndex(int Value);
    int ItemCount() const { return static_cast<int>(FButtons.size()); }
    QAbstractButton* Button(int Index) const {
        return FButtons.at(static_cast<std::size_t>(Index));
    }
    void SetItems(const std::vector<AnsiString>& Items);
    std::vector<QWidget*> TabWidgets() const override;
    void SetFocus() override;
    void SetTabStop(bool Value) override;
    void ReadProperty(TPropertyReader& Reader) override;
    void Loaded() override;

private:
    void ArrangeButtons();
    void UpdateFocusPolicies();

    QGroupBox* FBox;
    QButtonGroup* FGroup;
    std::vector<QAbstractButton*> FButtons;
    int FPendingIndex = -1;
};
