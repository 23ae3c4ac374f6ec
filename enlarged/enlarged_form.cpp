/*
 * Builds the enlarged display from its layout and connects the layout to the code. The layout's
 * handler names resolve to callbacks bound to this form. Loaded ties the member pointers to the
 * named components and gives the close button an accessible description.
 */
#include "enlarged/enlarged_form.h"

#include "text/code_page.h"
#include "ui/accessibility.h"
#include "ui/messages.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {
    LoadLayout(":/layouts/enlarged.layout");
}

TNotifyEvent TForm2::MethodAddress(const std::string& Name) {
    if (Name == "Button1Click")
        return [this](TObject* Sender) { Button1Click(Sender); };
    // Any other name yields an empty handler.
    return {};
}

TMouseEvent TForm2::MouseMethodAddress(const std::string& Name) {
    if (Name == "FormMouseDown")
        return [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
            FormMouseDown(Sender, Button, Shift, X, Y);
        };
    return {};
}

void TForm2::Loaded() {
    TForm::Loaded();
    BindField(Panel1, "Panel1");
    BindField(Button1, "Button1");
    BindField(Label1, "Label1");
    SetAccessibleDescription(Button1, AnsiFromUtf8("閉じる"));
}

void TForm2::Button1Click(TObject*) {
    Close();
}

void TForm2::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button != TMouseButton::mbLeft)
        return;
    // The capture is released first so the system's move command can take the mouse.
    ReleaseCapture();
    // The system's move command as a drag on the title bar: the band follows
    // the mouse until the left button comes up.
    SendMessageA(Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}
