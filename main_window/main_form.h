#pragma once

#include "tray_icon/tray_icon.h"
#include "ui/forms.h"
#include "ui/img_list.h"
#include "ui/menus.h"
#include "ui/mouse_events.h"
#include "ui/std_ctrls.h"

// The main window: source and result fields, the command buttons, the three
// option groups and the pop-up menu, all built from its layout.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);
    ~TForm1() override;

    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;
    TLabel* Label1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* AboutMe = nullptr;
    TMenuItem* Conv = nullptr;
    TMenuItem* CvMode = nullptr;
    TMenuItem* Focus11 = nullptr;
    TMenuItem* Focus21 = nullptr;
    TMenuItem* FromClip = nullptr;
    TMenuItem* Hide1 = nullptr;
    TMenuItem* Hira2Kata = nullptr;
    TMenuItem* Kata2Hira = nullptr;
    TMenuItem* lowercase1 = nullptr;
    TMenuItem* MiniMz = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* N11 = nullptr;
    TMenuItem* N12 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* N4 = nullptr;
    TMenuItem* NoConvCase1 = nullptr;
    TMenuItem* not_byte = nullptr;
    TMenuItem* Not_Kana = nullptr;
    TMenuItem* one2two = nullptr;
    TMenuItem* QuitMe = nullptr;
    TMenuItem* Special = nullptr;
    TMenuItem* StTop = nullptr;
    TMenuItem* T1 = nullptr;
    TMenuItem* T2 = nullptr;
    TMenuItem* ToClip = nullptr;
    TMenuItem* two2one = nullptr;
    TMenuItem* UPPERCASE1 = nullptr;
    TPanel* Panel1 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TRadioGroup* RadioGroup2 = nullptr;
    TRadioGroup* RadioGroup3 = nullptr;
    TTrayIcon* TrayIcon = nullptr;
    TImageList* ImageList1 = nullptr;

    // The handlers live in folders by what they do:
    // conversion/button1_click.cpp: the conversion itself.
    void Button1Click(TObject* Sender);
    // main_window/mode_items.cpp: the conversion modes' menu items.
    void two2oneClick(TObject* Sender);
    void one2twoClick(TObject* Sender);
    void not_byteClick(TObject* Sender);
    void Hira2KataClick(TObject* Sender);
    void Kata2HiraClick(TObject* Sender);
    void Not_KanaClick(TObject* Sender);
    void NonCaseClick(TObject* Sender);
    void lowercase1Click(TObject* Sender);
    void UPPERCASE1Click(TObject* Sender);
    // main_window/editing_commands.cpp: the clipboard, the focus and the about box.
    void ToClipClick(TObject* Sender);
    void FromClipClick(TObject* Sender);
    void Focus11Click(TObject* Sender);
    void Focus21Click(TObject* Sender);
    void AboutMeClick(TObject* Sender);
    // main_window/date_time_commands.cpp: the date and the time.
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    // enlarged/enlarge_commands.cpp and enlarged/show_enlarged.cpp: the enlarged display.
    void N11Click(TObject* Sender);
    void N12Click(TObject* Sender);
    // Shows Text in the enlarged display and returns once the band is closed.
    void ShowEnlarged(AnsiString Text);
    // app/form_create.cpp: start-up.
    void FormCreate(TObject* Sender);
    // app/window_presence.cpp: minimizing to the tray, staying on top, quitting.
    void FormResize(TObject* Sender);
    void MiniMzClick(TObject* Sender);
    void StTopClick(TObject* Sender);
    void QuitMeClick(TObject* Sender);
    void TrayIconMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The tray icon is the only way back from the tray: with the notification
    // area gone, the window comes back by itself.
    void NotificationAreaChanged(bool Present);

    // main_window/main_form.cpp: the layout's names for the handlers.
    TNotifyEvent MethodAddress(const std::string& Name) override;
    TMouseEvent MouseMethodAddress(const std::string& Name) override;
    void Loaded() override;
};

extern TForm1* Form1;
