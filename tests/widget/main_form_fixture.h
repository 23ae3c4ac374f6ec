#pragma once

#include "base/params.h"
#include "main_window/main_form.h"
#include "text/code_page.h"
#include "ui/application.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

inline AnsiString Sjis(const char* Utf8) {
    return AnsiFromUtf8(Utf8);
}
inline std::string Utf8(const AnsiString& Text) {
    return Utf8FromAnsi(Text);
}

// A fresh main window per test, created as at start-up (with the given
// command line), shown and active with the focus in the source field.
class MainFormTest : public testing::Test {
protected:
    void SetUp() override { Create({}); }
    void TearDown() override { delete Form; }

    void Create(std::initializer_list<const char*> Arguments) {
        std::vector<const char*> argv{"velnor"};
        argv.insert(argv.end(), Arguments.begin(), Arguments.end());
        SetCommandLine(static_cast<int>(argv.size()), argv.data());
        delete Form;
        Form = new TForm1(Application);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    }

    QWidget* FocusWidget() const { return QApplication::focusWidget(); }

    // A key as the keyboard sends it: to whatever has the focus.
    void Press(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QWidget* target = FocusWidget() ? FocusWidget() : Form->Widget();
        QTest::keyClick(target, static_cast<Qt::Key>(Key), Modifiers);
    }

    // ASCII comes as key presses, anything else as an input method's commit.
    void Type(const QString& Text) {
        for (QChar c : Text) {
            QWidget* target = FocusWidget() ? FocusWidget() : Form->Widget();
            if (c.unicode() < 0x80) {
                QTest::keyClicks(target, QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(target, &commit);
            }
        }
    }

    bool HasFocus(TEdit* Edit) const { return FocusWidget() == Edit->Widget(); }

    bool WholeTextSelected(TEdit* Edit) const {
        QLineEdit* line = Edit->LineEdit();
        return line->selectedText() == line->text() && !line->text().isEmpty();
    }

    // Runs Action, which opens a modal box, and returns the box's caption and
    // text after closing it (with OK unless Close is given); empty when no box
    // came within a second.
    std::pair<QString, QString> CloseMessageBoxAfter(
        const std::function<void()>& Action,
        const std::function<void(QMessageBox*)>& Close = [](QMessageBox* Box) { Box->accept(); }) {
        std::pair<QString, QString> seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = {box->windowTitle(), box->text()};
                Icon = box->icon();
                BoxOwner = box->parentWidget();
                Close(box);
            }
        });
        poll.start(10);
        QTimer::singleShot(1000, &poll, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->reject();
        });
        Action();
        return seen;
    }

    TForm1* Form = nullptr;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QWidget* BoxOwner = nullptr;
};
