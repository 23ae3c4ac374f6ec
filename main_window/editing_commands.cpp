#include "main_window/about_text.h"
#include "main_window/main_form.h"
#include "text/code_page.h"
#include "ui/application.h"
#include "ui/clipboard.h"

namespace {
constexpr std::size_t PasteLimit = 1024;
}

void TForm1::ToClipClick(TObject*) {
    Clipboard()->SetAsText(Edit2->Text());
    Edit1->SetFocus();
}

void TForm1::FromClipClick(TObject*) {
    if (!Clipboard()->HasFormat(CF_TEXT))
        return;
    // The cut counts bytes and ignores character boundaries; a huge text is
    // read no further than the limit.
    AnsiString text = Clipboard()->AsText(PasteLimit);
    Edit1->SetText(text);
}

void TForm1::Focus11Click(TObject*) {
    Edit1->SetFocus();
}

void TForm1::Focus21Click(TObject*) {
    Edit2->SetFocus();
}

void TForm1::AboutMeClick(TObject*) {
    Application->MessageBox(AboutText, AnsiFromUtf8("概要"), MB_ICONINFORMATION);
}
