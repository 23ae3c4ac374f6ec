#pragma once

#include "text/ansi_string.h"
#include "ui/component.h"
#include "ui/graphics.h"
#include "ui/messages.h"
#include "ui/mouse_events.h"

#include <memory>
#include <vector>

class QWidget;
class TWinControl;
class TPopupMenu;

// A visible control: a component that shows itself through one Qt widget.
class TControl : public TComponent {
public:
    TControl(TComponent* AOwner, QWidget* AWidget);
    ~TControl() override;

    // Platform code's way to the widget; none once Qt has destroyed it.
    QWidget* Widget() const;
    // The control a widget belongs to, looking through Qt's inner widgets.
    static TControl* FromWidget(QWidget* Widget);

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* Value);

    virtual int Left() const;
    virtual void SetLeft(int Value);
    virtual int Top() const;
    virtual void SetTop(int Value);
    virtual int Width() const;
    virtual void SetWidth(int Value);
    virtual int Height() const;
    virtual void SetHeight(int Value);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    const AnsiString& Hint() const { return FHint; }
    void SetHint(const AnsiString& Value);
    // A control that takes its parent's font sees a copy of it here.
    TFont& Font();
    bool ParentFont() const { return FParentFont; }
    // The control is filled with its colour once it has one of its own;
    // until then its parent's shows through.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    TNotifyEvent OnClick;
    virtual void Click();
    // A mouse button pressed over the control itself, not over a child
    // control; X and Y are in the control's own coordinates.
    TMouseEvent OnMouseDown;

    void ReadProperty(TPropertyReader& Reader) override;
    void PropertiesRead() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    virtual void FontChanged();
    // Called once the control has been placed in a new parent.
    virtual void ParentChanged() {}
    void StoreVisible(bool Value) { FVisible = Value; }

private:
    struct TWidgetLink;
    std::unique_ptr<TWidgetLink> FWidget;
    TWinControl* FParent = nullptr;
    bool FVisible = true;
    AnsiString FHint;
    TFont FFont;
    bool FParentFont = true;
    bool FFontPending = false; // set while loading, applied once the properties are read
    TColor FColor = clBtnFace;
    bool FOwnColor = false;
    TPopupMenu* FPopupMenu = nullptr;
};

// A control that can hold others and take the keyboard focus.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    // A windowed control with a plain window of its own and nothing in it.
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }
    bool TabStop() const { return FTabStop; }
    virtual void SetTabStop(bool Value);

    virtual void SetFocus();
    virtual bool Focused() const;
    // The focusable widgets inside this control, in tab order.
    virtual std::vector<QWidget*> TabWidgets() const;
    // The focusable widgets of the child controls that have a tab stop, in tab order.
    std::vector<QWidget*> ChildTabWidgets() const;
    // The area child controls are placed in.
    virtual QWidget* ClientWidget() const;

    // The window handle messages are sent to; made on first use, it stays
    // the same for the control's whole life.
    HWND Handle() const;
    // Handles a message sent to Handle(); the default sets Result to 0.
    virtual void WndProc(TMessage& Message);

    void ReadProperty(TPropertyReader& Reader) override;
    bool InsertLayoutChild(TComponent* Child) override;

private:
    friend class TControl;
    struct THandleDeleter {
        void operator()(TWindowHandle* Handle) const;
    };
    mutable std::unique_ptr<TWindowHandle, THandleDeleter> FHandle;
    std::vector<TControl*> FControls;
    int FTabOrder = 0;
    bool FTabStop = true;
};
