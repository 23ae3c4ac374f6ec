/*
 * Binds each control to a QWidget that stores a pointer back to it, so any widget can be mapped to
 * the nearest control above it. Parenting moves the widget into the parent's client widget and
 * keeps the parent's list of children in step. Font changes made while a layout loads are held
 * until PropertiesRead. Mouse presses reach OnMouseDown through an event filter. Window controls
 * also create a message handle on first use and build their tab sequence from their children.
 */
#include "ui/controls.h"

#include "base/dispatch.h"
#include "base/exception.h"
#include "ui/menus.h"
#include "ui/property_reader.h"
#include "ui/qt/accessible_widgets.h"
#include "ui/qt/qt_text.h"
#include "ui/window_handle.h"

#include <QMouseEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {
const char* const ControlProperty = "velnorControl";

// Hands a press on the control's own area to OnMouseDown; a press over a
// child control belongs to that child. The widget still gets the press.
class TMouseDownFilter : public QObject {
public:
    // The filter is a Qt child of the widget, so it is deleted along with it.
    TMouseDownFilter(TControl* Control, QWidget* Widget) : QObject(Widget), FControl(Control) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::MouseButtonPress &&
            Event->type() != QEvent::MouseButtonDblClick)
            return false;
        if (!FControl->OnMouseDown)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(Event);
        QPoint at = mouse->position().toPoint();
        // A child widget that has no control of its own maps back to FControl, so presses on inner
        // parts of the control still count. A double click is reported as another press.
        QWidget* child = static_cast<QWidget*>(Watched)->childAt(at);
        if (child && TControl::FromWidget(child) != FControl)
            return false;
        TMouseButton button;
        TShiftState shift;
        switch (mouse->button()) {
        case Qt::LeftButton:
            button = TMouseButton::mbLeft;
            shift = ssLeft;
            break;
        case Qt::RightButton:
            button = TMouseButton::mbRight;
            shift = ssRight;
            break;
        case Qt::MiddleButton:
            button = TMouseButton::mbMiddle;
            shift = ssMiddle;
            break;
        default:
            return false;
        }
        TControl* control = FControl;
        // The values are captured by copy and the handler runs through Dispatch. Returning false
        // lets the widget handle the press as well.
        Dispatch([control, button, shift, at] {
            control->OnMouseDown(control, button, shift, at.x(), at.y());
        });
        return false;
    }

private:
    TControl* FControl;
};

} // namespace

// Forgets the widget when Qt destroys it first.
struct TControl::TWidgetLink {
    QPointer<QWidget> Widget;
};

TControl::TControl(TComponent* AOwner, QWidget* AWidget)
    : TComponent(AOwner), FWidget(new TWidgetLink{AWidget}) {
    AWidget->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    AWidget->installEventFilter(new TMouseDownFilter(this, AWidget));
    // Any change to the font clears ParentFont, so the control keeps the font it was given.
    FFont.OnChange = [this] {
        FParentFont = false;
        // A layout sets a font one property at a time: applying each would
        // load a font for every step on the way.
        if (Loading())
            FFontPending = true;
        else
            FontChanged();
    };
}

TControl::~TControl() {
    // Detaching first takes this control out of its parent's list. The QPointer is null when Qt
    // has already destroyed the widget, and deleting null does nothing.
    SetParent(nullptr);
    delete FWidget->Widget.data();
}

QWidget* TControl::Widget() const {
    return FWidget->Widget;
}

TControl* TControl::FromWidget(QWidget* Widget) {
    for (QWidget* w = Widget; w; w = w->parentWidget()) {
        QVariant v = w->property(ControlProperty);
        if (v.isValid())
            return static_cast<TControl*>(v.value<void*>());
    }
    return nullptr;
}

void TControl::SetParent(TWinControl* Value) {
    if (FParent == Value)
        return;
    if (FParent) {
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FParent = Value;
    if (FParent) {
        FParent->FControls.push_back(this);
        // QWidget::setParent hides the widget and may move it. The geometry is saved and restored,
        // and visibility is applied again from FVisible.
        QRect geometry = Widget()->geometry();
        Widget()->setParent(FParent->ClientWidget());
        Widget()->setGeometry(geometry);
        Widget()->setVisible(FVisible);
        ParentChanged();
    } else if (Widget() && Widget()->parentWidget()) {
        Widget()->hide();
        Widget()->setParent(nullptr);
    }
}

int TControl::Left() const {
    return Widget()->x();
}
void TControl::SetLeft(int Value) {
    Widget()->move(Value, Widget()->y());
}
int TControl::Top() const {
    return Widget()->y();
}
void TControl::SetTop(int Value) {
    Widget()->move(Widget()->x(), Value);
}
int TControl::Width() const {
    return Widget()->width();
}
void TControl::SetWidth(int Value) {
    Widget()->resize(Value, Widget()->height());
}
int TControl::Height() const {
    return Widget()->height();
}
void TControl::SetHeight(int Value) {
    Widget()->resize(Widget()->width(), Value);
}

void TControl::SetVisible(bool Value) {
    if (FVisible == Value)
        return;
    // Without a parent the value is only stored; SetParent applies it later.
    FVisible = Value;
    if (FParent)
        Widget()->setVisible(Value);
}

TFont& TControl::Font() {
    // While ParentFont holds, each read copies the parent's current font.
    if (FParentFont && FParent)
        FFont.Assign(FParent->Font());
    return FFont;
}

void TControl::SetColor(TColor Value) {
    // FOwnColor forces the first call through even when the value equals the stored default.
    // autoFillBackground makes Qt paint the Window role.
    if (FOwnColor && FColor == Value)
        return;
    FColor = Value;
    FOwnColor = true;
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Window, QColorFromTColor(Value));
    Widget()->setPalette(palette);
    Widget()->setAutoFillBackground(true);
}

void TControl::SetHint(const AnsiString& Value) {
    if (FHint == Value)
        return;
    FHint = Value;
    // The hint is escaped so that text such as "<b>" shows literally instead of as rich text.
    Widget()->setToolTip(QStringFromAnsi(Value).toHtmlEscaped());
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value)
        return;
    FPopupMenu = Value;
    // The link makes Notification clear FPopupMenu when the menu is freed.
    if (Value)
        FreeNotification(Value);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::PropertiesRead() {
    // std::exchange clears the flag, so a font deferred during loading is applied exactly once.
    if (std::exchange(FFontPending, false))
        FontChanged();
}

void TControl::FontChanged() {
    QFont font = FFont.ToQFont();
    Widget()->setFont(font);
    QPalette palette = Widget()->palette();
    QColor color = QColorFromTColor(FFont.Color());
    // The font colour is applied to every palette role that text can be drawn in.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    Widget()->setPalette(palette);
}

void TControl::ReadProperty(TPropertyReader& Reader) {
    // Names not handled here pass on to TComponent, which reports them as unknown.
    if (Reader.Is("Left"))
        SetLeft(Reader.Integer());
    else if (Reader.Is("Top"))
        SetTop(Reader.Integer());
    else if (Reader.Is("Width"))
        SetWidth(Reader.Integer());
    else if (Reader.Is("Height"))
        SetHeight(Reader.Integer());
    else if (Reader.Is("Visible"))
        SetVisible(Reader.Boolean());
    else if (Reader.Is("Hint"))
        SetHint(Reader.String());
    else if (Reader.Is("Font.Name"))
        FFont.SetName(Reader.String());
    else if (Reader.Is("Font.Height"))
        FFont.SetHeight(Reader.Integer());
    else if (Reader.Is("Font.Charset")) {
        // Text here is Unicode whatever the font says: the stored character
        // set is checked and has no further effect.
        std::string charset = Reader.Identifier();
        if (charset != "SHIFTJIS_CHARSET" && charset != "DEFAULT_CHARSET")
            Reader.Fail("unknown character set '" + charset + "'");
    } else if (Reader.Is("Color")) {
        TColor color;
        if (!ColorFromIdent(Reader.Identifier(), color))
            Reader.Fail("unknown colour");
        SetColor(color);
    } else if (Reader.Is("Font.Color")) {
        TColor color;
        if (!ColorFromIdent(Reader.Identifier(), color))
            Reader.Fail("unknown colour");
        FFont.SetColor(color);
    } else if (Reader.Is("Font.Style")) {
        auto styles = Reader.Set();
        // Of all the styles, only fsBold has any effect.
        FFont.SetBold(std::find(styles.begin(), styles.end(), "fsBold") != styles.end());
    } else if (Reader.Is("ParentFont"))
        FParentFont = Reader.Boolean();
    else if (Reader.Is("PopupMenu"))
        Reader.Reference(
            [this](TComponent* Component) { SetPopupMenu(dynamic_cast<TPopupMenu*>(Component)); });
    else if (Reader.Is("OnClick"))
        OnClick = Reader.Event();
    else if (Reader.Is("OnMouseDown"))
        OnMouseDown = Reader.MouseEvent();
    else
        TComponent::ReadProperty(Reader);
}

namespace {
// A control's window handle: messages go to the control's WndProc.
struct TControlHandle : TWindowHandle {
    explicit TControlHandle(TWinControl* AControl) : Control(AControl) {}
    void WndProc(TMessage& Message) override { Control->WndProc(Message); }
    QWidget* Window() const override { return Control->Widget()->window(); }
    // Returns whether the widget was visible beforehand. Commands other than hide and restore
    // change nothing.
    bool Show(int CmdShow) override {
        QWidget* widget = Control->Widget();
        bool wasVisible = widget->isVisible();
        if (CmdShow == SW_HIDE)
            widget->hide();
        else if (CmdShow == SW_RESTORE) {
            widget->showNormal();
            widget->activateWindow();
        }
        return wasVisible;
    }
    TWinControl* Control;
};
} // namespace

// A plain QWidget serves as the window.
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner, new QWidget) {
    // A window only for messages: nothing for a screen reader.
    HideFromAccessibility(Widget());
}

TWinControl::~TWinControl() {
    // The list is copied, because each SetParent(nullptr) removes an entry from FControls.
    for (TControl* child : std::vector<TControl*>(FControls))
        child->SetParent(nullptr);
}

void TWinControl::THandleDeleter::operator()(TWindowHandle* Handle) const {
    delete Handle;
}

HWND TWinControl::Handle() const {
    // The handle is created on the first request and lives as long as the control.
    if (!FHandle)
        FHandle.reset(new TControlHandle(const_cast<TWinControl*>(this)));
    return FHandle.get();
}

void TWinControl::WndProc(TMessage& Message) {
    Message.Result = 0;
}

void TWinControl::SetTabStop(bool Value) {
    FTabStop = Value;
    Widget()->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::SetFocus() {
    // Focus goes to the first widget in the control's tab sequence. A disabled or hidden target
    // raises an error instead of being focused silently.
    QWidget* target = TabWidgets().empty() ? Widget() : TabWidgets().front();
    if (!target->isEnabled() || !target->isVisible())
        throw EInvalidOperation(AnsiFromUtf8("無効なウィンドウにはフォーカスを設定できません"));
    target->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
    QWidget* focus = Widget()->window()->focusWidget();
    return focus && (focus == Widget() || Widget()->isAncestorOf(focus));
}

std::vector<QWidget*> TWinControl::TabWidgets() const {
    return {Widget()};
}

std::vector<QWidget*> TWinControl::ChildTabWidgets() const {
    std::vector<TWinControl*> children;
    for (TControl* control : FControls)
        if (auto* child = dynamic_cast<TWinControl*>(control); child && child->TabStop())
            children.push_back(child);
    // The sort is stable, so equal TabOrder values keep their insertion order. For example, A(1),
    // B(0), C(1) gives B, A, C, and each child then contributes all of its own tab widgets in
    // order.
    std::stable_sort(children.begin(), children.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    std::vector<QWidget*> widgets;
    for (TWinControl* child : children)
        for (QWidget* widget : child->TabWidgets())
            widgets.push_back(widget);
    return widgets;
}

QWidget* TWinControl::ClientWidget() const {
    return Widget();
}

void TWinControl::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("TabOrder"))
        SetTabOrder(Reader.Integer());
    else if (Reader.Is("TabStop"))
        SetTabStop(Reader.Boolean());
    else
        TControl::ReadProperty(Reader);
}

bool TWinControl::InsertLayoutChild(TComponent* Child) {
    auto* control = dynamic_cast<TControl*>(Child);
    // A component that is not a control is accepted only when this control already owns it.
    if (!control) // a component without a window simply belongs to its owner
        return Child->Owner() == this;
    control->SetParent(this);
    return true;
}
