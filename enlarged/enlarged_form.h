#pragma once

#include "ui/forms.h"
#include "ui/mouse_events.h"
#include "ui/std_ctrls.h"

// The enlarged display: a borderless, stay-on-top band as wide as the screen
// that shows one line in characters 96 pixels high, with a small "×" button
// that closes it. A left press anywhere else on it drags it.
class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* AOwner);

    TPanel* Panel1 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label1 = nullptr;

    void Button1Click(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    TNotifyEvent MethodAddress(const std::string& Name) override;
    TMouseEvent MouseMethodAddress(const std::string& Name) override;
    void Loaded() override;
};

extern TForm2* Form2;
