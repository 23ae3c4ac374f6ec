/*
 * Menu commands that show the source or the result text in the enlarged display.
 */
#include "main_window/main_form.h"

void TForm1::N11Click(TObject*) {
    ShowEnlarged(Edit1->Text());
}

void TForm1::N12Click(TObject*) {
    ShowEnlarged(Edit2->Text());
}
