// A bare Qt Widgets window, built like velnor, as the yardstick for velnor's
// start-up time and memory: a 360 x 120 top-level window showing one Japanese
// label, so that it loads a Japanese font as velnor does.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(360, 120);
    QLabel label(QStringLiteral("日本語のラベル"), &window);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(15);
    label.setFont(font);
    label.move(8, 8);
    window.show();
    return application.exec();
}
