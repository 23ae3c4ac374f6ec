#pragma once

#include "text/ansi_string.h"

#include <cstdint>
#include <functional>
#include <string>

class QColor;
class QFont;

// The picture behind a TIcon; none for an empty icon.
struct TIconHandle;
using HICON = TIconHandle*;

// A colour: 0x00BBGGRR, or a system colour (high bit set, low byte its index).
using TColor = std::int32_t;
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clBtnText = static_cast<TColor>(0x80000012);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWhite = 0xFFFFFF;

// Returns false for a name that is no colour.
bool ColorFromIdent(const std::string& Ident, TColor& Color);
QColor QColorFromTColor(TColor Color);

class TFont {
public:
    const AnsiString& Name() const { return FName; }
    void SetName(const AnsiString& Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool Bold() const { return FBold; }
    void SetBold(bool Value);

    // Takes another font's values without raising OnChange.
    void Assign(const TFont& Source);

    // The face and pixel size shown on this desktop for the stored name and height.
    QFont ToQFont() const;

    std::function<void()> OnChange;

private:
    void Changed();

    AnsiString FName;
    int FHeight = -12;
    TColor FColor = clWindowText;
    bool FBold = false;
};
