#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

// The rest of the program while a form is shown modally. Made, it disables
// every other visible window of the program, remembering which and where
// their keyboard focus was; while it lasts those windows take no input, and
// activating one of them activates the modal form instead. Ended, it enables
// them again with their focus and, if asked, activates the window that was
// active before.
class TModalLoop : public QObject {
public:
    explicit TModalLoop(QWidget* Form);
    ~TModalLoop() override;

    // Runs the program's events until Done() holds or every event loop is told
    // to end (the application is quitting). Done is asked again after each Wake.
    void Exec(const std::function<bool()>& Done);
    void Wake();
    void End(bool ActivatePrevious);

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool IsDisabledHere(QWidget* Window) const;

    QPointer<QWidget> FForm;
    QPointer<QWidget> FActiveBefore;
    // Each disabled window with the widget that had its focus.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> FDisabled;
    class QEventLoop* FLoop = nullptr;
    bool FWoken = false;
    bool FEnded = false;
};
