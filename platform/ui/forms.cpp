#include "ui/forms.h"

#include "base/dispatch.h"
#include "ui/application.h"
#include "ui/layout_loader.h"
#include "ui/property_reader.h"
#include "ui/qt/accessible_widgets.h"
#include "ui/qt/modal_loop.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/window_drag.h"
#include "ui/qt/x11_window.h"
#include "ui/std_ctrls.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

class TFormWidget : public QWidget, public TAccessibleSource {
public:
    explicit TFormWidget(TForm* Owner) : QWidget(nullptr, Qt::Window), FOwner(Owner) {}

    QAccessibleInterface* CreateAccessible() override { return CreateFormAccessible(this); }

protected:
    void showEvent(QShowEvent* Event) override {
        // The window manager forgets a window's states whenever it is
        // withdrawn; they go back on before every map.
        Dispatch([this] { FOwner->ApplyWindowStates(); });
        if (FWatched != windowHandle()) {
            FWatched = windowHandle();
            FWatched->installEventFilter(this);
        }
        FOwner->FMapping = true;
        QWidget::showEvent(Event);
    }

    void moveEvent(QMoveEvent* Event) override {
        QWidget::moveEvent(Event);
        if (isVisible() && !FOwner->FMapping)
            FOwner->KeepPlace();
    }

    // Once the window manager has framed and shown the window, it is where
    // the manager put it; the form's own place is given back to it.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && windowHandle()->isExposed() && FOwner->FMapping) {
            FOwner->FMapping = false;
            Dispatch([this] { FOwner->Mapped(); });
        }
        return QWidget::eventFilter(Watched, Event);
    }

    // Some window managers offer to maximize every window that can be
    // resized, whatever it asks for; a form without a maximize button stays
    // as it is.
    void changeEvent(QEvent* Event) override {
        QWidget::changeEvent(Event);
        if (Event->type() == QEvent::WindowStateChange && isMaximized() && !FOwner->FMaximizeButton)
            QMetaObject::invokeMethod(
                this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); },
                Qt::QueuedConnection);
    }

    // However it comes (close button, keys, window menu, another program's
    // request), a close is the user's command: a disabled form takes none.
    void closeEvent(QCloseEvent* Event) override {
        Event->ignore();
        if (isEnabled())
            Dispatch([this] { FOwner->Close(); });
    }

    void resizeEvent(QResizeEvent* Event) override {
        QWidget::resizeEvent(Event);
        if (!FOwner->Loading() && FOwner->OnResize)
            Dispatch([this] { FOwner->OnResize(FOwner); });
    }

private:
    TForm* FOwner;
    // The native window whose exposure is watched; a new one is watched anew.
    QPointer<QWindow> FWatched;
};

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, new TFormWidget(this)) {
    StoreVisible(false);
    Widget()->setAttribute(Qt::WA_QuitOnClose, false);
    X11Window::WatchFrameExtents(Widget(), [this] { Dispatch([this] { FrameKnown(); }); });
}

TForm::~TForm() = default;

AnsiString TForm::Caption() const {
    return AnsiFromQString(Widget()->windowTitle());
}

void TForm::SetCaption(const AnsiString& Value) {
    Widget()->setWindowTitle(QStringFromAnsi(Value));
}

int TForm::ClientWidth() const {
    return Widget()->width();
}
void TForm::SetClientWidth(int Value) {
    Widget()->resize(Value, Widget()->height());
}
int TForm::ClientHeight() const {
    return Widget()->height();
}
void TForm::SetClientHeight(int Value) {
    Widget()->resize(Widget()->width(), Value);
}

void TForm::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    ApplyWindowFlags();
}

// Set before the window is first shown: changing them later makes a new native window.
void TForm::ApplyWindowFlags() {
    if (FBorderStyle == TBorderStyle::bsNone) {
        Widget()->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        return;
    }
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (FMinimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (FMaximizeButton)
        flags |= Qt::WindowMaximizeButtonHint;
    Widget()->setWindowFlags(flags);
}

void TForm::SetFormStyle(TFormStyle Value) {
    if (FFormStyle == Value)
        return;
    FFormStyle = Value;
    // Never through Qt's stay-on-top hint: changing it makes a new native
    // window, and the old one's place, states and focus would be lost.
    if (Widget()->testAttribute(Qt::WA_WState_Created))
        ApplyWindowStates();
}

void TForm::SetTopMostSuspended(bool Value) {
    if (FTopMostSuspended == Value)
        return;
    FTopMostSuspended = Value;
    if (Widget()->testAttribute(Qt::WA_WState_Created))
        ApplyWindowStates();
}

void TForm::ApplyWindowStates() {
    X11Window::SetWindowStates(Widget(), X11Window::wsAbove,
                               FFormStyle == TFormStyle::fsStayOnTop && !FTopMostSuspended);
}

namespace {

// None while the window manager has not told the frame of a framed window.
std::optional<QMargins> KnownFrame(QWidget* Window) {
    if (Window->windowFlags() & Qt::FramelessWindowHint || !X11Window::Available())
        return QMargins();
    return X11Window::FrameExtents(Window);
}

QMargins Frame(QWidget* Window) {
    return KnownFrame(Window).value_or(QMargins());
}

// Where the outer frame is now, once the window manager has told the frame.
std::optional<QPoint> OuterPlace(QWidget* Window) {
    std::optional<QMargins> frame = KnownFrame(Window);
    if (!frame)
        return std::nullopt;
    return Window->geometry().topLeft() - QPoint(frame->left(), frame->top());
}

} // namespace

int TForm::Left() const {
    return Widget()->geometry().x() - Frame(Widget()).left();
}
int TForm::Top() const {
    return Widget()->geometry().y() - Frame(Widget()).top();
}
int TForm::Width() const {
    return Widget()->width() + Frame(Widget()).left() + Frame(Widget()).right();
}
int TForm::Height() const {
    return Widget()->height() + Frame(Widget()).top() + Frame(Widget()).bottom();
}

void TForm::SetLeft(int Value) {
    Place([Value](QRect& Outer) { Outer.moveLeft(Value); });
}

void TForm::SetTop(int Value) {
    Place([Value](QRect& Outer) { Outer.moveTop(Value); });
}

void TForm::Place(const std::function<void(QRect&)>& Move) {
    std::optional<QMargins> frame = KnownFrame(Widget());
    QRect outer = Widget()->geometry().marginsAdded(frame.value_or(QMargins()));
    Move(outer);
    QRect client = outer.marginsRemoved(frame.value_or(QMargins()));
    Widget()->setGeometry(client);
    FPlacedBeforeFrame = frame ? nullptr : std::make_unique<QRect>(client);
    if (frame)
        FPlace = std::make_unique<QPoint>(outer.topLeft());
}

void TForm::KeepPlace() {
    if (std::optional<QPoint> place = OuterPlace(Widget()))
        FPlace = std::make_unique<QPoint>(*place);
}

// Window managers do not all put a window back where it was when they map
// it again, nor even where it asked to be the first time (some count the
// place as the frame's, some move it by the frame): the frame goes back to
// the form's own place.
void TForm::Mapped() {
    std::optional<QMargins> frame = KnownFrame(Widget());
    if (!FPlace || !frame)
        return;
    const QPoint wanted = *FPlace + QPoint(frame->left(), frame->top());
    if (!X11Window::Available()) {
        Widget()->setGeometry(QRect(wanted, Widget()->size()));
        return;
    }
    // Asked of the server: Qt may not have heard yet where the manager put it.
    if (std::optional<QPoint> now = X11Window::WindowPosition(Widget()); now && *now != wanted)
        X11Window::MoveWindow(Widget(), wanted);
}

// Placed before the window manager told its frame, the window was placed as
// if it had none. Its frame now grows away from the screen edges nearest to
// it, so that it keeps the distances to them that the program gave it: a
// window put 16 pixels from the right and 48 from the bottom stays so. The
// place it was put at counts, not where Qt sees it now: while the manager
// frames a window, Qt may see it for a moment at the frame's first place.
void TForm::FrameKnown() {
    if (!FPlacedBeforeFrame)
        return;
    QRect client = *FPlacedBeforeFrame;
    FPlacedBeforeFrame.reset();
    QMargins frame = Frame(Widget());
    QPoint screen = QGuiApplication::primaryScreen()->geometry().center();
    client.translate(client.center().x() > screen.x() ? -frame.right() : frame.left(),
                     client.center().y() > screen.y() ? -frame.bottom() : frame.top());
    Widget()->setGeometry(client);
    FPlace = std::make_unique<QPoint>(client.topLeft() - QPoint(frame.left(), frame.top()));
}

void TForm::SetWidth(int Value) {
    QMargins frame = Frame(Widget());
    SetClientWidth(std::max(0, Value - frame.left() - frame.right()));
}

void TForm::SetHeight(int Value) {
    QMargins frame = Frame(Widget());
    SetClientHeight(std::max(0, Value - frame.top() - frame.bottom()));
}

void TForm::SetVisible(bool Value) {
    if (Visible() == Value)
        return;
    StoreVisible(Value);
    Widget()->setVisible(Value);
}

void TForm::Close() {
    if (FModalLoop)
        SetModalResult(mrCancel);
    else if (Application->MainForm() == this)
        Application->Terminate();
    else
        SetVisible(false);
}

void TForm::SetModalResult(TModalResult Value) {
    if (FModalResult == Value)
        return;
    FModalResult = Value;
    if (FModalLoop)
        FModalLoop->Wake();
}

TModalResult TForm::ShowModal() {
    if (Visible() || FModalLoop)
        throw EInvalidOperation(
            AnsiFromUtf8("表示されているウィンドウをモーダルにすることはできません"));
    FModalResult = mrNone;
    TModalLoop loop(Widget());
    FModalLoop = &loop;
    try {
        SetVisible(true);
        FocusFirstControl();
        SetForegroundWindow(Handle());
        loop.Exec([this] { return FModalResult != mrNone || Application->Terminated(); });
    } catch (...) {
        FModalLoop = nullptr;
        SetVisible(false);
        throw;
    }
    FModalLoop = nullptr;
    bool wasActive = Active();
    SetVisible(false);
    loop.End(wasActive);
    return FModalResult;
}

// A form shown without a focused control gives the focus to the first in tab order.
void TForm::FocusFirstControl() {
    if (Widget()->focusWidget())
        return;
    std::vector<QWidget*> widgets = ChildTabWidgets();
    auto first = std::find_if(widgets.begin(), widgets.end(),
                              [](QWidget* widget) { return widget->isEnabled(); });
    if (first != widgets.end())
        (*first)->setFocus(Qt::TabFocusReason);
}

void TForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_MOVE) {
        BeginWindowDrag(Widget());
        Message.Result = 0;
        return;
    }
    TWinControl::WndProc(Message);
}

bool TForm::Active() const {
    return Widget()->isActiveWindow();
}

TWinControl* TForm::ActiveControl() const {
    QWidget* focus = Widget()->focusWidget();
    return focus ? dynamic_cast<TWinControl*>(TControl::FromWidget(focus)) : nullptr;
}

TButton* TForm::DefaultButton() const {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(Components(i)); button && button->Default())
            return button;
    return nullptr;
}

TNotifyEvent TForm::MethodAddress(const std::string&) {
    return {};
}

TMouseEvent TForm::MouseMethodAddress(const std::string&) {
    return {};
}

TMouseMoveEvent TForm::MouseMoveMethodAddress(const std::string&) {
    return {};
}

void TForm::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("Caption"))
        SetCaption(Reader.String());
    else if (Reader.Is("ClientWidth"))
        SetClientWidth(Reader.Integer());
    else if (Reader.Is("ClientHeight"))
        SetClientHeight(Reader.Integer());
    else if (Reader.Is("BorderIcons")) {
        auto icons = Reader.Set();
        auto has = [&icons](const char* name) {
            return std::find(icons.begin(), icons.end(), name) != icons.end();
        };
        FSystemMenu = has("biSystemMenu");
        FMinimizeButton = has("biMinimize");
        FMaximizeButton = has("biMaximize");
        ApplyWindowFlags();
    } else if (Reader.Is("BorderStyle")) {
        std::string style = Reader.Identifier();
        if (style == "bsNone")
            SetBorderStyle(TBorderStyle::bsNone);
        else if (style == "bsSizeable")
            SetBorderStyle(TBorderStyle::bsSizeable);
        else
            Reader.Fail("unknown border style '" + style + "'");
    } else if (Reader.Is("FormStyle")) {
        std::string style = Reader.Identifier();
        if (style == "fsStayOnTop")
            SetFormStyle(TFormStyle::fsStayOnTop);
        else if (style == "fsNormal")
            SetFormStyle(TFormStyle::fsNormal);
        else
            Reader.Fail("unknown form style '" + style + "'");
    } else if (Reader.Is("Position")) {
        // The window manager places a new window; the program moves it itself.
        Reader.Identifier();
    } else if (Reader.Is("Scaled") || Reader.Is("AutoScroll") || Reader.Is("ShowHint")) {
        // Layout values are pixels as stored; hints always show; no scroll bars.
        Reader.Boolean();
    } else if (Reader.Is("Visible")) {
        // A form is shown by its program, once it has been placed.
        Reader.Boolean();
    } else if (Reader.Is("OnCreate"))
        OnCreate = Reader.Event();
    else if (Reader.Is("OnResize"))
        OnResize = Reader.Event();
    else
        TWinControl::ReadProperty(Reader);
}

// A layout gives the form's own properties, its kind of window among them,
// before its controls: asked now, the window manager has the loading of the
// controls to tell the frame, and the form is placed knowing it.
bool TForm::InsertLayoutChild(TComponent* Child) {
    if (!FFrameRequested) {
        FFrameRequested = true;
        if (!(Widget()->windowFlags() & Qt::FramelessWindowHint) && X11Window::Available())
            X11Window::RequestFrameExtents(Widget());
    }
    return TWinControl::InsertLayoutChild(Child);
}

void TForm::Loaded() {
    TWinControl::Loaded();
    ApplyTabOrder();
}

// Qt's focus chain follows the stored tab order: each control's widgets in
// turn, controls without a tab stop left where they are.
void TForm::ApplyTabOrder() {
    QWidget* previous = nullptr;
    for (QWidget* widget : ChildTabWidgets()) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void TForm::LoadLayout(const char* ResourcePath) {
    QFile file(QString::fromUtf8(ResourcePath));
    std::string fileName = QFileInfo(file).fileName().toStdString();
    if (!file.open(QIODevice::ReadOnly))
        throw ELayoutError(fileName + ": the layout cannot be read");
    QByteArray text = file.readAll();
    LoadFormLayout(this, ReadLayout(std::string_view(text.constData(), text.size()), fileName),
                   fileName);
    if (OnCreate)
        OnCreate(this);
}
