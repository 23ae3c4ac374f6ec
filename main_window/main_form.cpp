/*
 * Defines the main form's globals and the glue between its layout and its code. The constructor
 * loads the layout, and the two lookup methods turn the handler names the layout mentions into
 * callbacks on this form. Loaded ties each member pointer to the layout component of the same
 * name. Handler names are matched by exact, case-sensitive text, so a name changed only in the
 * layout or only here finds no handler.
 */
#include "main_window/main_form.h"
#include "main_window/about_text.h"

#include <utility>

TForm1* Form1 = nullptr;
// Stays empty until FormCreate fills it.
AnsiString AboutText;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    LoadLayout(":/layouts/main_window.layout");
}

TNotifyEvent TForm1::MethodAddress(const std::string& Name) {
    using THandler = void (TForm1::*)(TObject*);
    // The table is built once and shared by every call; it holds member pointers, so one entry
    // serves whichever form asks.
    static const std::pair<const char*, THandler> handlers[] = {
        {"Button1Click", &TForm1::Button1Click},
        {"ToClipClick", &TForm1::ToClipClick},
        {"FromClipClick", &TForm1::FromClipClick},
        {"AboutMeClick", &TForm1::AboutMeClick},
        {"StTopClick", &TForm1::StTopClick},
        {"MiniMzClick", &TForm1::MiniMzClick},
        {"QuitMeClick", &TForm1::QuitMeClick},
        {"FormCreate", &TForm1::FormCreate},
        {"two2oneClick", &TForm1::two2oneClick},
        {"one2twoClick", &TForm1::one2twoClick},
        {"Hira2KataClick", &TForm1::Hira2KataClick},
        {"Kata2HiraClick", &TForm1::Kata2HiraClick},
        {"NonCaseClick", &TForm1::NonCaseClick},
        {"lowercase1Click", &TForm1::lowercase1Click},
        {"UPPERCASE1Click", &TForm1::UPPERCASE1Click},
        {"N11Click", &TForm1::N11Click},
        {"N12Click", &TForm1::N12Click},
        {"not_byteClick", &TForm1::not_byteClick},
        {"Not_KanaClick", &TForm1::Not_KanaClick},
        {"Focus11Click", &TForm1::Focus11Click},
        {"Focus21Click", &TForm1::Focus21Click},
        {"FormResize", &TForm1::FormResize},
        {"Button2Click", &TForm1::Button2Click},
        {"Button3Click", &TForm1::Button3Click},
    };
    // A linear search over the 24 entries; the first match wins.
    for (const auto& entry : handlers)
        if (Name == entry.first) {
            THandler handler = entry.second;
            // The callback copies the member pointer and captures this, so it runs the handler on
            // this very form.
            return [this, handler](TObject* Sender) { (this->*handler)(Sender); };
        }
    return {};
}

TMouseEvent TForm1::MouseMethodAddress(const std::string& Name) {
    // The one mouse handler name resolves here; any other gives an empty callback.
    if (Name == "TrayIconMouseDown")
        return [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
            TrayIconMouseDown(Sender, Button, Shift, X, Y);
        };
    return {};
}

void TForm1::Loaded() {
    // The base class finishes loading first; each binding after it names a layout component,
    // spelled exactly as in the layout.
    TForm::Loaded();
    BindField(Edit1, "Edit1");
    BindField(Edit2, "Edit2");
    BindField(Button1, "Button1");
    BindField(Button2, "Button2");
    BindField(Button3, "Button3");
    BindField(Button4, "Button4");
    BindField(Label1, "Label1");
    BindField(PopupMenu1, "PopupMenu1");
    BindField(AboutMe, "AboutMe");
    BindField(Conv, "Conv");
    BindField(CvMode, "CvMode");
    BindField(Focus11, "Focus11");
    BindField(Focus21, "Focus21");
    BindField(FromClip, "FromClip");
    BindField(Hide1, "Hide1");
    BindField(Hira2Kata, "Hira2Kata");
    BindField(Kata2Hira, "Kata2Hira");
    BindField(lowercase1, "lowercase1");
    BindField(MiniMz, "MiniMz");
    BindField(N1, "N1");
    BindField(N11, "N11");
    BindField(N12, "N12");
    BindField(N2, "N2");
    BindField(N3, "N3");
    BindField(N4, "N4");
    BindField(NoConvCase1, "NoConvCase1");
    BindField(not_byte, "not_byte");
    BindField(Not_Kana, "Not_Kana");
    BindField(one2two, "one2two");
    BindField(QuitMe, "QuitMe");
    BindField(Special, "Special");
    BindField(StTop, "StTop");
    BindField(T1, "T1");
    BindField(T2, "T2");
    BindField(ToClip, "ToClip");
    BindField(two2one, "two2one");
    BindField(UPPERCASE1, "UPPERCASE1");
    BindField(Panel1, "Panel1");
    BindField(RadioGroup1, "RadioGroup1");
    BindField(RadioGroup2, "RadioGroup2");
    BindField(RadioGroup3, "RadioGroup3");
    BindField(TrayIcon, "TrayIcon");
    BindField(ImageList1, "ImageList1");
}
