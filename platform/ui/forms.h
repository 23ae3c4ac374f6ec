#pragma once

#include "base/exception.h"
#include "ui/controls.h"
#include "ui/mouse_events.h"

#include <functional>
#include <memory>
#include <string>

class QPoint;
class QRect;
class TButton;
class TFormWidget;
class TModalLoop;

enum class TFormStyle { fsNormal, fsStayOnTop };
// bsNone: no frame and no title bar; bsSizeable: a captioned, sizing frame.
enum class TBorderStyle { bsNone, bsSizeable };

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

// A top-level window built from a layout file. Left, Top, Width and Height
// are those of the outer frame, as the window manager draws it.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    AnsiString Caption() const;
    void SetCaption(const AnsiString& Value);
    int ClientWidth() const;
    void SetClientWidth(int Value);
    int ClientHeight() const;
    void SetClientHeight(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    // Takes a stay-on-top form out of the top-most layer for a while, or puts
    // it back; its style stays as it is.
    void SetTopMostSuspended(bool Value);
    bool TopMostSuspended() const { return FTopMostSuspended; }

    int Left() const override;
    void SetLeft(int Value) override;
    int Top() const override;
    void SetTop(int Value) override;
    int Width() const override;
    void SetWidth(int Value) override;
    int Height() const override;
    void SetHeight(int Value) override;
    void SetVisible(bool Value) override;

    bool Active() const;
    TWinControl* ActiveControl() const;
    TButton* DefaultButton() const;
    // Closing a form shown modally sets its ModalResult to mrCancel; closing
    // the main form ends the program; any other form is hidden.
    void Close();

    // Shows the form and runs the program's events until its ModalResult is
    // set or the program ends, every other window of the program disabled
    // meanwhile; then hides the form, enables the others again, gives the
    // activation back to the window that had it if the form still had it, and
    // returns the ModalResult. A visible form cannot be shown modally.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value);

    // WM_SYSCOMMAND with SC_MOVE moves the window with the mouse until the
    // left button comes up.
    void WndProc(TMessage& Message) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;

    // The handler a layout names, bound to this form; empty if none.
    virtual TNotifyEvent MethodAddress(const std::string& Name);
    virtual TMouseEvent MouseMethodAddress(const std::string& Name);
    virtual TMouseMoveEvent MouseMoveMethodAddress(const std::string& Name);

    void ReadProperty(TPropertyReader& Reader) override;
    bool InsertLayoutChild(TComponent* Child) override;
    void Loaded() override;

protected:
    // Builds the form from an embedded layout, then runs OnCreate.
    void LoadLayout(const char* ResourcePath);

    template <class T> void BindField(T*& Field, const char* Name) {
        Field = dynamic_cast<T*>(FindComponent(Name));
        if (!Field)
            throw ELayoutError(std::string("the layout lacks the component '") + Name + "'");
    }

private:
    friend class TFormWidget;
    void Place(const std::function<void(QRect&)>& Move);
    void KeepPlace();
    void Mapped();
    void FrameKnown();
    void ApplyTabOrder();
    void ApplyWindowStates();
    void ApplyWindowFlags();
    void FocusFirstControl();

    TBorderStyle FBorderStyle = TBorderStyle::bsSizeable;
    // The title bar's buttons: window menu and close, minimize, maximize.
    bool FSystemMenu = true;
    bool FMinimizeButton = true;
    bool FMaximizeButton = true;
    TFormStyle FFormStyle = TFormStyle::fsNormal;
    TModalResult FModalResult = mrNone;
    TModalLoop* FModalLoop = nullptr;
    bool FTopMostSuspended = false;
    // Where the window was put while its frame was not known yet; null when
    // it was placed knowing its frame.
    std::unique_ptr<QRect> FPlacedBeforeFrame;
    // The outer frame's place, given by the program or by the user's last
    // move; the window is put back there whenever it is mapped.
    std::unique_ptr<QPoint> FPlace;
    // From showing the window until it is exposed: the window manager places it.
    bool FMapping = false;
    bool FFrameRequested = false;
};
