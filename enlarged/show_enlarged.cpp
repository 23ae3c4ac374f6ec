#include "enlarged/enlarged_form.h"
#include "main_window/main_form.h"
#include "ui/application.h"

// The band opens level with the main window's top edge, across the whole
// screen, every time: wherever it was dragged to, and however wide the
// screen has become.
void TForm1::ShowEnlarged(AnsiString Text) {
    Form2->Label1->SetCaption(Text);
    Form2->SetTop(Top());
    Form2->SetLeft(0);
    Form2->SetWidth(Screen->Width());
    Form2->Panel1->SetWidth(Screen->Width());
    Form2->ShowModal();
    Application->RestoreTopMosts();
}
