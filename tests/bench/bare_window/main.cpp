// A bare Qt Widgets window, built like velnor, as the yardstick for velnor's
// start-up time and memory: nothing but an empty 360 x 120 top-level window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(360, 120);
    window.show();
    return application.exec();
}
