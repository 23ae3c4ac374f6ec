#include "locale/date_time_format.h"
#include "locale/local_clock.h"
#include "main_window/main_form.h"
#include "ui/application.h"

namespace {

// Puts Text into the result field and leaves it there selected, entered
// afresh from the source field whichever control had the focus.
void ShowInResult(TForm1* Form, const AnsiString& Text) {
    Form->Edit2->SetText(Text);
    Form->Edit1->SetFocus();
    Application->ProcessMessages();
    Form->Edit2->SetFocus();
}

} // namespace

void TForm1::Button2Click(TObject*) {
    ShowInResult(this, FormatShortDate(ReadFormatSettings(), LocalDate()));
}

void TForm1::Button3Click(TObject*) {
    ShowInResult(this, FormatLongTime(ReadFormatSettings(), LocalTime()));
}
