#pragma once

#include "base/exception.h"
#include "ui/controls.h"
#include "ui/mouse_events.h"

#include <string>

class TButton;
class TFormWidget;

enum class TFormStyle { fsNormal, fsStayOnTop };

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
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    // Takes a stay-on-top form out of the top-most layer for a while, or puts
    // it back; its style stays as it is.
    void SetTopMostSuspended(bool Value);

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
    // Closing the main form ends the program; any other form is hidden.
    void Close();

    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;

    // The handler a layout names, bound to this form; empty if none.
    virtual TNotifyEvent MethodAddress(const std::string& Name);
    virtual TMouseEvent MouseMethodAddress(const std::string& Name);
    virtual TMouseMoveEvent MouseMoveMethodAddress(const std::string& Name);

    void ReadProperty(TPropertyReader& Reader) override;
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
    void ApplyTabOrder();
    void ApplyWindowStates();

    TFormStyle FFormStyle = TFormStyle::fsNormal;
    bool FTopMostSuspended = false;
};
