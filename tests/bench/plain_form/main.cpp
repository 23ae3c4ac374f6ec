// Velnor's main form built from plain Qt widgets, with no Velnor code: the
// same controls, texts, fonts and pixel geometry as resources/main_window.layout,
// as the yardstick for what velnor's own layer adds to start-up.
#include <QApplication>
#include <QButtonGroup>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QWidget>

namespace {

// The size is set in pixels, not points, so text height matches the layout's pixel geometry at any
// screen DPI.
QFont JapaneseFont(const char* Face, int PixelSize) {
    QFont font(QString::fromLatin1(Face));
    font.setPixelSize(PixelSize);
    return font;
}

// The field belongs to Form through its parent, so no pointer is kept; MaxLength counts
// characters.
void AddField(QWidget* Form, const QRect& Place, int MaxLength) {
    auto* field = new QLineEdit(Form);
    field->setGeometry(Place);
    field->setFont(JapaneseFont("IPAGothic", 15));
    field->setMaxLength(MaxLength);
}

// The button is returned so the caller can adjust it, as main does with setDefault.
QPushButton* AddButton(QWidget* Form, const QString& Caption, const QRect& Place) {
    auto* button = new QPushButton(Caption, Form);
    button->setGeometry(Place);
    return button;
}

// One column of options below the caption, spread over the box's height.
void AddOptionGroup(QWidget* Panel, const QString& Caption, const QRect& Place,
                    const QStringList& Items) {
    // The group is parented to the box, so both go away with the panel; each option gets its index
    // as its id.
    auto* box = new QGroupBox(Caption, Panel);
    box->setGeometry(Place);
    auto* group = new QButtonGroup(box);
    const int top = QFontMetrics(box->font()).height();
    // Items must not be empty; with a 54-pixel box and a caption 14 pixels high, each of three
    // options gets (54 - 14 - 2) / 3 = 12 pixels, at y 14, 26 and 38.
    const int each = (Place.height() - top - 2) / static_cast<int>(Items.size());
    for (int i = 0; i < Items.size(); ++i) {
        auto* option = new QRadioButton(Items[i], box);
        option->setGeometry(8, top + i * each, Place.width() - 10, each);
        group->addButton(option, i);
    }
    // The first option starts checked.
    group->button(0)->setChecked(true);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget form;
    form.setWindowTitle(QStringLiteral("Plain form"));
    form.resize(360, 120);
    // Every child uses this font unless it sets its own, as the option panel does with 12 pixels.
    form.setFont(JapaneseFont("IPAPGothic", 15));

    auto* label = new QLabel(QStringLiteral("↓ 変換"), &form);
    label->setGeometry(8, 24, 50, 15);
    AddField(&form, QRect(0, 0, 360, 23), 1025);
    AddField(&form, QRect(0, 40, 360, 23), 2050);
    // The "&" marks the Alt mnemonic letter.
    AddButton(&form, QStringLiteral("変換(&C)"), QRect(0, 64, 63, 54))->setDefault(true);
    AddButton(&form, QStringLiteral("&Date"), QRect(160, 24, 81, 16));
    AddButton(&form, QStringLiteral("&Time"), QRect(248, 24, 81, 16));
    AddButton(&form, QStringLiteral("Co&py"), QRect(72, 24, 81, 16));

    auto* panel = new QWidget(&form);
    // Option boxes are placed relative to this panel, not the form.
    panel->setGeometry(64, 64, 297, 65);
    panel->setFont(JapaneseFont("IPAGothic", 12));
    AddOptionGroup(panel, QStringLiteral("バイト文字"), QRect(2, 3, 96, 54),
                   {QStringLiteral("Ａア→Aｱ(&1)"), QStringLiteral("Aｱ→Ａア(&2)"),
                    QStringLiteral("無 変 換(&3)")});
    AddOptionGroup(
        panel, QStringLiteral("仮名"), QRect(98, 3, 88, 54),
        {QStringLiteral("あ→ア(&K)"), QStringLiteral("ア→あ(&H)"), QStringLiteral("無変換(&M)")});
    AddOptionGroup(panel, QStringLiteral("Case"), QRect(186, 3, 108, 54),
                   {QStringLiteral("無 変 換 (&N)"), QStringLiteral("ABC → abc(&L)"),
                    QStringLiteral("abc → ABC(&U)")});

    form.show();
    return application.exec();
}
