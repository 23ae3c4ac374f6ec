#include "main_window/main_form.h"

// The enlarged display comes with its own window; until then these do nothing.
void TForm1::N11Click(TObject*) {}
void TForm1::N12Click(TObject*) {}
