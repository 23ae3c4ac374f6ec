// Time from Shift+F1 in the main window to the enlarged display drawn, with
// a 1024-byte line of mixed Japanese text in the source field. "Drawn" is the
// end of the event that painted the band's text: the picture has then gone
// to the window system. Runs on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise (xcb on a real X server gives the desktop's figure).

#include "mixed_japanese_text.h"
#include "widget/test_application.h"

#include "enlarged/enlarged_form.h"
#include "main_window/main_form.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// Notes when the widget's first paint after Arm is over, then closes the
// band; a band not drawn within five seconds is closed as failed.
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(QWidget* Widget) {
        Widget->installEventFilter(this);
        FWatchdog.setSingleShot(true);
        QObject::connect(&FWatchdog, &QTimer::timeout, this, [this] {
            FFailed = true;
            Form2->Close();
        });
    }

    void Arm() {
        FDone = false;
        FFailed = false;
        FWatchdog.start(5000);
        FTimer.start();
    }
    bool Failed() const { return FFailed; }
    qint64 Nanoseconds() const { return FElapsed; }

    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint && !FDone) {
            FDone = true;
            // Runs once the paint and the flush to the window system are done.
            QTimer::singleShot(0, this, [this] {
                FElapsed = FTimer.nsecsElapsed();
                FWatchdog.stop();
                Form2->Close();
            });
        }
        return false;
    }

private:
    QElapsedTimer FTimer;
    QTimer FWatchdog;
    qint64 FElapsed = 0;
    bool FDone = true;
    bool FFailed = false;
};

void BM_ShiftF1ToBandDrawn(benchmark::State& state) {
    MixedJapaneseText generator(7);
    Form1->Edit1->SetText(generator.Line(1024));
    TFirstPaint paint(Form2->Label1->Widget());
    for (auto _ : state) {
        if (!QTest::qWaitForWindowActive(Form1->Widget())) {
            state.SkipWithError("the main window did not become active");
            break;
        }
        paint.Arm();
        QTest::keyClick(Form1->Edit1->Widget(), Qt::Key_F1, Qt::ShiftModifier);
        if (paint.Failed()) {
            state.SkipWithError("the band was not drawn");
            break;
        }
        state.SetIterationTime(static_cast<double>(paint.Nanoseconds()) / 1e9);
    }
}
BENCHMARK(BM_ShiftF1ToBandDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    auto application = MakeTestApplication();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
