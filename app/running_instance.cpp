#include "app/running_instance.h"

#include "app/switches.h"
#include "main_window/main_form.h"

#include <optional>

void ApplySwitches(TForm1* Form, const std::vector<AnsiString>& Arguments) {
    using TTarget = TSwitchEffect::TTarget;
    for (const AnsiString& argument : Arguments) {
        std::optional<TSwitchEffect> effect = SwitchEffect(argument);
        if (!effect)
            continue;
        switch (effect->Target) {
        case TTarget::RadioGroup1:
            Form->RadioGroup1->SetItemIndex(effect->ItemIndex);
            break;
        case TTarget::RadioGroup2:
            Form->RadioGroup2->SetItemIndex(effect->ItemIndex);
            break;
        case TTarget::RadioGroup3:
            Form->RadioGroup3->SetItemIndex(effect->ItemIndex);
            break;
        case TTarget::Edit1ImeOpen:
            Form->Edit1->SetImeMode(TImeMode::imOpen);
            break;
        }
    }
}

void BringBack(TForm1* Form) {
    // The way back from the tray, as a press on the icon takes it.
    Form->TrayIconMouseDown(Form->TrayIcon, TMouseButton::mbLeft, ssLeft, 0, 0);
    try {
        Form->Edit1->SetFocus();
    } catch (const EInvalidOperation&) {
        // The enlarged display holds the window; the focus comes back with it.
    }
}
