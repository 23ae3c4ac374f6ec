/*
 * Maps colour names and values to Qt colours, and a stored font to a QFont. System colours are
 * read from the application palette on each call, so they follow the current theme. Each TFont
 * setter raises OnChange only when the value differs, while Assign copies without raising it.
 */
#include "ui/graphics.h"

#include "text/code_page.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>

#include <map>

bool ColorFromIdent(const std::string& Ident, TColor& Color) {
    static const std::map<std::string, TColor> names = {
        {"clWindow", clWindow},   {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
        {"clBtnText", clBtnText}, {"clBlack", clBlack},           {"clSilver", clSilver},
        {"clWhite", clWhite},
    };
    auto it = names.find(Ident);
    if (it == names.end())
        return false;
    Color = it->second;
    return true;
}

QColor QColorFromTColor(TColor Color) {
    // A negative value has the high bit set and so is a system colour; one not listed falls back
    // to the palette's window text colour.
    if (Color < 0) {
        QPalette palette = QApplication::palette();
        switch (Color) {
        case clWindow:
            return palette.color(QPalette::Base);
        case clWindowText:
            return palette.color(QPalette::Text);
        case clBtnFace:
            return palette.color(QPalette::Button);
        case clBtnText:
            return palette.color(QPalette::ButtonText);
        default:
            return palette.color(QPalette::WindowText);
        }
    }
    // Red is the lowest byte: clSilver 0xC0C0C0 gives (192, 192, 192), and 0x0080FF gives red 255,
    // green 128, blue 0.
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

void TFont::SetName(const AnsiString& Value) {
    if (FName != Value) {
        FName = Value;
        Changed();
    }
}

void TFont::SetHeight(int Value) {
    if (FHeight != Value) {
        FHeight = Value;
        Changed();
    }
}

void TFont::SetColor(TColor Value) {
    if (FColor != Value) {
        FColor = Value;
        Changed();
    }
}

void TFont::SetBold(bool Value) {
    if (FBold != Value) {
        FBold = Value;
        Changed();
    }
}

void TFont::Assign(const TFont& Source) {
    FName = Source.FName;
    FHeight = Source.FHeight;
    FColor = Source.FColor;
    FBold = Source.FBold;
}

void TFont::Changed() {
    if (OnChange)
        OnChange();
}

QFont TFont::ToQFont() const {
    // The Japanese system faces have metric-compatible free counterparts.
    static const std::map<std::string, QString> faces = {
        {"ＭＳ Ｐゴシック", QStringLiteral("IPAPGothic")},
        {"ＭＳ ゴシック", QStringLiteral("IPAGothic")},
    };
    // The stored name is compared and handed to Qt as UTF-8, so a face that is not in the table
    // passes through by its own name.
    std::string utf8 = Utf8FromAnsi(FName);
    auto it = faces.find(utf8);
    QFont font(it != faces.end() ? it->second : QString::fromStdString(utf8));
    // A negative height is the character height in pixels, a positive one the cell height.
    font.setPixelSize(FHeight < 0 ? -FHeight : std::max(1, FHeight * 4 / 5));
    // With the size set above, a height of -12 gives 12 pixels, 15 gives 12 (15 * 4 / 5), and 0 or
    // 1 give 1, never zero.
    font.setBold(FBold);
    return font;
}
