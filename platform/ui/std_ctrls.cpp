/*
 * Qt widgets behind the edit field, button, label, panel and option group controls. Each control
 * builds its widget subclass and hands it to its base class, keeping its own state; the widgets
 * reach back through their owner pointer (friend access) for that state and for event handling,
 * and user actions such as clicks, edits and focus changes are passed on through Dispatch. Text
 * crosses between AnsiString and QString only through AnsiFromQString and QStringFromAnsi. Each
 * ReadProperty maps stored property names onto setters, passes unknown names to its base class and
 * rejects unsupported values through Reader.Fail.
 */
#include "ui/std_ctrls.h"

#include "base/dispatch.h"
#include "ui/property_reader.h"
#include "ui/qt/accessible_widgets.h"
#include "ui/qt/input_method.h"
#include "ui/qt/label_text.h"
#include "ui/qt/qt_text.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <memory>

namespace {

// Byte length of Text once converted to AnsiString, the unit MaxLength counts in.
std::size_t AnsiLength(const QString& Text) {
    return AnsiFromQString(Text).size();
}

} // namespace

class TEditWidget : public QLineEdit {
public:
    explicit TEditWidget(TEdit* Owner) : FOwner(Owner) {
        // Changes made through SetTextByProgram are skipped because FProgramChange is set around
        // them; any other change goes to UserEdited through Dispatch, and FLastText follows the
        // text shown.
        connect(this, &QLineEdit::textChanged, this, [this](const QString&) {
            if (FProgramChange)
                return;
            Dispatch([this] { FOwner->UserEdited(FLastText); });
            FLastText = text();
        });
    }

    // The program's own text, kept as set; see TEdit::Text.
    void SetProgramText(const QString& Text) {
        FSetShown = Text;
        SetTextByProgram(Text);
    }

    // Also used to put back trimmed user text; FSetShown stays as it was, so Text() reports the
    // trimmed text unless it happens to equal what the program last set.
    void SetTextByProgram(const QString& Text) {
        FProgramChange = true;
        setText(Text);
        FProgramChange = false;
        FLastText = text();
    }

    // What the program set last, as shown.
    const QString& SetShown() const { return FSetShown; }

protected:
    bool event(QEvent* Event) override {
        // A field has no caption: its hint names it.
        if (Event->type() == QEvent::ToolTipChange)
            setAccessibleName(QStringFromAnsi(FOwner->Hint()));
        return QLineEdit::event(Event);
    }

    // The line is the whole document, but Qt's line edit, which claims the
    // document keys, does nothing with them.
    void keyPressEvent(QKeyEvent* Event) override {
        if (Event == QKeySequence::MoveToStartOfDocument)
            home(false);
        else if (Event == QKeySequence::MoveToEndOfDocument)
            end(false);
        else if (Event == QKeySequence::SelectStartOfDocument)
            home(true);
        else if (Event == QKeySequence::SelectEndOfDocument)
            end(true);
        else
            return QLineEdit::keyPressEvent(Event);
        // Accepting the handled keys keeps them from going on to the parent widget.
        Event->accept();
    }

    void focusInEvent(QFocusEvent* Event) override {
        QLineEdit::focusInEvent(Event);
        // Keyboard and program focus select the whole text when AutoSelect is on; a mouse click
        // keeps the cursor where it was placed.
        switch (Event->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            if (FOwner->AutoSelect())
                selectAll();
            break;
        default:
            break;
        }
        Dispatch([this] { FOwner->Entered(); });
    }

private:
    TEdit* FOwner;
    QString FLastText;
    QString FSetShown;
    bool FProgramChange = false;
};

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, new TEditWidget(this)) {
    LineEdit()->setFrame(true);
}

QLineEdit* TEdit::LineEdit() const {
    return static_cast<QLineEdit*>(Widget());
}

AnsiString TEdit::Text() const {
    QString shown = LineEdit()->text();
    // While the shown text is still what the program set, the stored bytes are returned unchanged,
    // so bytes without a Unicode form survive; after a user edit the shown text is converted.
    return shown == static_cast<TEditWidget*>(Widget())->SetShown() ? FSetBytes
                                                                    : AnsiFromQString(shown);
}

void TEdit::SetText(const AnsiString& Value) {
    // A value equal to the current text changes nothing, not even FSetBytes.
    if (Value == Text())
        return;
    FSetBytes = Value;
    static_cast<TEditWidget*>(Widget())->SetProgramText(QStringFromAnsi(Value));
}

void TEdit::SelectAll() {
    LineEdit()->selectAll();
}

// Cuts what the user just inserted so that the whole text fits MaxLength
// bytes; what was there before stays, and deleting is always possible.
void TEdit::UserEdited(const QString& Before) {
    // A MaxLength of zero or below means no limit.
    if (FMaxLength <= 0)
        return;
    QLineEdit* edit = LineEdit();
    const QString after = edit->text();
    if (AnsiLength(after) <= static_cast<std::size_t>(FMaxLength))
        return;

    // The common prefix and suffix of the old and new text bracket what the user inserted; each is
    // stepped back so it does not end inside a surrogate pair. Example: Before "abc", after
    // "abXYc": prefix 2, suffix 1, inserted "XY".
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(Before.size(), after.size());
    while (prefix < shorter && Before[prefix] == after[prefix])
        ++prefix;
    if (prefix > 0 && after[prefix - 1].isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    // Bounded by shorter - prefix so that prefix and suffix never overlap in the shorter string.
    while (suffix < shorter - prefix &&
           Before[Before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && after[after.size() - suffix].isLowSurrogate())
        --suffix;

    const QString head = after.left(prefix);
    const QString tail = after.right(suffix);
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    std::size_t room = static_cast<std::size_t>(FMaxLength);
    std::size_t kept = AnsiLength(head) + AnsiLength(tail);
    // Bytes left for the insertion; zero when head and tail alone already reach the limit, so then
    // nothing of the insertion is kept.
    room = kept >= room ? 0 : room - kept;

    QString fitting;
    std::size_t used = 0;
    // Whole characters are taken, a surrogate pair counting as one, until the next would not fit.
    // Example: MaxLength 5, head and tail 3 bytes, room 2, inserted "a" and then a two-byte
    // character: "a" uses 1, the next would make 3, so only "a" is kept.
    for (qsizetype i = 0; i < inserted.size();) {
        qsizetype width = inserted[i].isHighSurrogate() && i + 1 < inserted.size() ? 2 : 1;
        QString character = inserted.mid(i, width);
        std::size_t bytes = AnsiLength(character);
        if (used + bytes > room)
            break;
        fitting += character;
        used += bytes;
        i += width;
    }
    // Set as program text so the trimmed result does not come back into UserEdited; the cursor
    // goes right after the kept part of the insertion.
    static_cast<TEditWidget*>(Widget())->SetTextByProgram(head + fitting + tail);
    edit->setCursorPosition(static_cast<int>(head.size() + fitting.size()));
}

void TEdit::Entered() {
    // Only imOpen switches the input method on; the second argument is true only the first time
    // the field is entered.
    if (FImeMode != TImeMode::imOpen)
        return;
    LineEdit()->setAttribute(Qt::WA_InputMethodEnabled, true);
    SwitchInputMethodOn(LineEdit(), !FImeAsked);
    FImeAsked = true;
}

void TEdit::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("Text"))
        SetText(Reader.String());
    else if (Reader.Is("MaxLength"))
        SetMaxLength(Reader.Integer());
    else if (Reader.Is("AutoSize"))
        Reader.Boolean(); // single-line fields keep the stored height either way
    else if (Reader.Is("AutoSelect"))
        FAutoSelect = Reader.Boolean();
    else
        TWinControl::ReadProperty(Reader);
}

namespace {

class TButtonWidget : public QPushButton {
public:
    // Without autoDefault a focused button does not become the dialog's default by itself; Default
    // is only stored on TButton.
    TButtonWidget() { setAutoDefault(false); }
};

} // namespace

// Paints the caption as a cached TLabelText, laid out on first use and dropped by Relayout
// whenever caption or font changes.
class TLabelWidget : public QWidget, public TAccessibleSource {
public:
    explicit TLabelWidget(TLabel* Owner) : FOwner(Owner) {
        // Opaque unless the label is transparent: painted in its parent's colour.
        setAutoFillBackground(true);
    }

    // Laid out when first needed, in the font the label has by then.
    const TLabelText& Text() const {
        if (!FText)
            FText = std::make_unique<TLabelText>(QStringFromAnsi(FOwner->FCaption), font());
        return *FText;
    }

    void Relayout() {
        FText.reset();
        update();
        // Accessibility clients are told of the new name only when accessibility is active, as the
        // name comes from the caption.
        if (QAccessible::isActive()) {
            QAccessibleEvent changed(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }

    QAccessibleInterface* CreateAccessible() override {
        return CreateLabelAccessible(this, FOwner);
    }

protected:
    void paintEvent(QPaintEvent* Event) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        Text().Draw(painter, Event->rect());
    }

    void changeEvent(QEvent* Event) override {
        QWidget::changeEvent(Event);
        // The cached layout was measured in the old font; it is dropped and the label resized for
        // the new one.
        if (Event->type() == QEvent::FontChange) {
            Relayout();
            FOwner->AdjustBounds();
        }
    }

    void mousePressEvent(QMouseEvent* Event) override {
        FPressed = Event->button() == Qt::LeftButton;
        QWidget::mousePressEvent(Event);
    }
    void mouseReleaseEvent(QMouseEvent* Event) override {
        // A click needs a left press and a left release inside the label; a release outside, or
        // another button, only clears FPressed.
        bool click = FPressed && Event->button() == Qt::LeftButton &&
                     rect().contains(Event->position().toPoint());
        FPressed = false;
        QWidget::mouseReleaseEvent(Event);
        if (click)
            Dispatch([this] { FOwner->Click(); });
    }

private:
    TLabel* FOwner;
    mutable std::unique_ptr<TLabelText> FText;
    bool FPressed = false;
};

class TPanelWidget : public QWidget {
public:
    explicit TPanelWidget(TPanel* Owner) : FOwner(Owner) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QRect frame = rect();
        // Outer first: DrawBevel shrinks frame, so the inner bevel lands inside the outer one.
        DrawBevel(painter, frame, FOwner->FBevelOuter);
        DrawBevel(painter, frame, FOwner->FBevelInner);
    }

private:
    // Draws one bevel inside Frame, which then shrinks by its width.
    void DrawBevel(QPainter& Painter, QRect& Frame, TPanelBevel Bevel) const {
        if (Bevel == TPanelBevel::bvNone)
            return;
        // Light as the desktop's highlight; dark a shade of the panel's own face.
        QColor light = palette().color(QPalette::Light);
        QColor dark = palette().color(QPalette::Window).darker(150);
        if (Bevel == TPanelBevel::bvLowered)
            std::swap(light, dark);
        // Each pass draws a one-pixel ring and moves inward; the loop stops early once the frame
        // is empty. Example: width 2 on a 10x10 panel draws rings of 10x10 and 8x8.
        for (int i = 0; i < FOwner->FBevelWidth && Frame.isValid(); ++i) {
            // The top-right and bottom-left corners belong to the dark side.
            Painter.fillRect(Frame.left(), Frame.top(), Frame.width() - 1, 1, light);
            Painter.fillRect(Frame.left(), Frame.top(), 1, Frame.height() - 1, light);
            Painter.fillRect(Frame.right(), Frame.top(), 1, Frame.height(), dark);
            Painter.fillRect(Frame.left(), Frame.bottom(), Frame.width(), 1, dark);
            Frame.adjust(1, 1, -1, -1);
        }
    }

    TPanel* FOwner;
};

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, new TButtonWidget) {
    // Clicks reach Click through Dispatch rather than inside Qt's signal.
    QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked, Widget(),
                     [this] { Dispatch([this] { Click(); }); });
}

AnsiString TButton::Caption() const {
    return AnsiFromQString(static_cast<QPushButton*>(Widget())->text());
}

void TButton::SetCaption(const AnsiString& Value) {
    static_cast<QPushButton*>(Widget())->setText(QStringFromAnsi(Value));
}

void TButton::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("Caption"))
        SetCaption(Reader.String());
    else if (Reader.Is("Default"))
        SetDefault(Reader.Boolean());
    else
        TWinControl::ReadProperty(Reader);
}

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new TLabelWidget(this)) {}

void TLabel::SetCaption(const AnsiString& Value) {
    // Same caption: no relayout or resize.
    if (FCaption == Value)
        return;
    FCaption = Value;
    static_cast<TLabelWidget*>(Widget())->Relayout();
    AdjustBounds();
}

void TLabel::SetAutoSize(bool Value) {
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    AdjustBounds();
}

void TLabel::ParentChanged() {
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    // A label is measured once it is placed, in the font it takes from there:
    // measured before, it would load the default font for nothing.
    if (FAutoSize && Parent())
        Widget()->resize(static_cast<TLabelWidget*>(Widget())->Text().Size());
}

void TLabel::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("Caption"))
        SetCaption(Reader.String());
    else if (Reader.Is("AutoSize"))
        SetAutoSize(Reader.Boolean());
    else if (Reader.Is("Transparent"))
        Widget()->setAutoFillBackground(!Reader.Boolean());
    else
        TControl::ReadProperty(Reader);
}

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, new TPanelWidget(this)) {}

void TPanel::SetBevelOuter(TPanelBevel Value) {
    if (FBevelOuter == Value)
        return;
    FBevelOuter = Value;
    Widget()->update();
}

void TPanel::SetBevelInner(TPanelBevel Value) {
    if (FBevelInner == Value)
        return;
    FBevelInner = Value;
    Widget()->update();
}

void TPanel::SetBevelWidth(int Value) {
    if (FBevelWidth == Value)
        return;
    FBevelWidth = std::max(1, Value);
    Widget()->update();
}

std::vector<QWidget*> TPanel::TabWidgets() const {
    return ChildTabWidgets();
}

void TPanel::ReadProperty(TPropertyReader& Reader) {
    // Both bevel properties take the same identifiers; an unknown one goes to Reader.Fail.
    if (Reader.Is("BevelOuter") || Reader.Is("BevelInner")) {
        std::string name = Reader.Identifier();
        TPanelBevel bevel;
        if (name == "bvNone")
            bevel = TPanelBevel::bvNone;
        else if (name == "bvLowered")
            bevel = TPanelBevel::bvLowered;
        else if (name == "bvRaised")
            bevel = TPanelBevel::bvRaised;
        else
            Reader.Fail("unknown bevel '" + name + "'");
        if (Reader.Is("BevelOuter"))
            SetBevelOuter(bevel);
        else
            SetBevelInner(bevel);
    } else if (Reader.Is("BevelWidth")) {
        // Values below one are rejected here, though SetBevelWidth would also clamp them to one.
        int width = Reader.Integer();
        if (width < 1)
            Reader.Fail("a bevel is at least one pixel wide");
        SetBevelWidth(width);
    } else if (Reader.Is("Caption")) {
        // Only an empty Caption is accepted.
        if (!Reader.String().empty())
            Reader.Fail("panels here show no caption");
    } else
        TWinControl::ReadProperty(Reader);
}

// FBox is taken from the base's widget, and FGroup has it as Qt parent, so it goes with the box.
TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TWinControl(AOwner, new QGroupBox), FBox(static_cast<QGroupBox*>(Widget())),
      FGroup(new QButtonGroup(FBox)) {
    FBox->setFocusPolicy(Qt::NoFocus);
    FGroup->setExclusive(true);
    // Any toggle, by user or program, moves the Tab entry to the option now checked.
    QObject::connect(FGroup, &QButtonGroup::idToggled, FBox,
                     [this](int, bool) { UpdateFocusPolicies(); });
}

AnsiString TRadioGroup::Caption() const {
    return AnsiFromQString(FBox->title());
}

void TRadioGroup::SetCaption(const AnsiString& Value) {
    FBox->setTitle(QStringFromAnsi(Value));
}

int TRadioGroup::ItemIndex() const {
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int Value) {
    // Before Items arrive the index is held and applied by SetItems, so the two properties may be
    // read in either order.
    if (FButtons.empty()) {
        FPendingIndex = Value;
        return;
    }
    if (Value == ItemIndex())
        return;
    // An index out of range, -1 included, clears every option; exclusivity is lifted meanwhile, as
    // an exclusive group keeps its checked button from being unchecked.
    if (Value >= 0 && Value < ItemCount()) {
        FButtons[static_cast<std::size_t>(Value)]->setChecked(true);
    } else {
        FGroup->setExclusive(false);
        for (QAbstractButton* button : FButtons)
            button->setChecked(false);
        FGroup->setExclusive(true);
    }
    UpdateFocusPolicies();
}

void TRadioGroup::SetItems(const std::vector<AnsiString>& Items) {
    // Deleted buttons leave the group; ids restart at 0, so each id matches its item index.
    for (QAbstractButton* button : FButtons)
        delete button;
    FButtons.clear();
    int id = 0;
    for (const AnsiString& item : Items) {
        auto* button = new QRadioButton(QStringFromAnsi(item), FBox);
        FGroup->addButton(button, id++);
        FButtons.push_back(button);
    }
    ArrangeButtons();
    // The pending index is cleared before use; with no items, SetItemIndex stores it again as
    // pending.
    int pending = FPendingIndex;
    FPendingIndex = -1;
    SetItemIndex(pending);
    UpdateFocusPolicies();
}

void TRadioGroup::Loaded() {
    TWinControl::Loaded();
    // Arranged again once loading ends, since the size used when Items were read may not be final.
    ArrangeButtons();
}

// One column below the caption, spread evenly over the frame's height.
void TRadioGroup::ArrangeButtons() {
    if (FButtons.empty())
        return;
    // Rows start below the caption's font height. Example: font height 16, Height 100, three
    // items: available 82, each 27, rows at 16, 43 and 70, inset 8 from the left.
    QFontMetrics metrics(FBox->font());
    int top = metrics.height();
    int available = std::max(0, Height() - top - 2);
    int each = available / ItemCount();
    for (std::size_t i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setGeometry(8, top + static_cast<int>(i) * each, std::max(0, Width() - 10),
                                 each);
}

// Tab enters a group at its selected option only.
void TRadioGroup::UpdateFocusPolicies() {
    QAbstractButton* entry = nullptr;
    if (!FButtons.empty())
        entry =
            ItemIndex() >= 0 ? FButtons[static_cast<std::size_t>(ItemIndex())] : FButtons.front();
    for (QAbstractButton* button : FButtons)
        button->setFocusPolicy(button == entry && TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
}

std::vector<QWidget*> TRadioGroup::TabWidgets() const {
    // Every option is listed; the focus policies decide which one Tab stops on.
    return std::vector<QWidget*>(FButtons.begin(), FButtons.end());
}

void TRadioGroup::SetFocus() {
    if (FButtons.empty())
        return TWinControl::SetFocus();
    // With nothing checked the first option takes the focus.
    int index = std::max(0, ItemIndex());
    FButtons[static_cast<std::size_t>(index)]->setFocus(Qt::OtherFocusReason);
}

void TRadioGroup::SetTabStop(bool Value) {
    TWinControl::SetTabStop(Value);
    // The frame never takes focus itself, whatever the base's SetTabStop did; the options then
    // follow the new TabStop.
    FBox->setFocusPolicy(Qt::NoFocus);
    UpdateFocusPolicies();
}

void TRadioGroup::ReadProperty(TPropertyReader& Reader) {
    if (Reader.Is("Caption"))
        SetCaption(Reader.String());
    else if (Reader.Is("ItemIndex"))
        SetItemIndex(Reader.Integer());
    else if (Reader.Is("Items.Strings"))
        SetItems(Reader.Strings());
    else if (Reader.Is("Columns")) {
        // Only a single column is accepted.
        if (Reader.Integer() != 1)
            Reader.Fail("option groups here have one column");
    } else
        TWinControl::ReadProperty(Reader);
}
