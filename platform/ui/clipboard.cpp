#include "ui/clipboard.h"

#include "base/exception.h"
#include "text/code_page.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/x11_window.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}

namespace {

[[noreturn]] void CannotOpen() {
    throw EClipboardException(AnsiFromUtf8("クリップボードを開くことができません"));
}

// Qt's X11 clipboard waits this long (on this thread) for another program's
// answer, then gives up and hands back an empty result, as it does for an
// empty text.
constexpr qint64 ToolkitAnswerWait = 5000; // ms

bool ToolkitGaveUp(const QElapsedTimer& Read) {
    return Read.elapsed() >= ToolkitAnswerWait;
}

// The program that offered the clipboard's content no longer holds it.
bool OwnerGone() {
    return X11Window::Available() && !X11Window::ClipboardOwned();
}

// Every text format that QMimeData::text() reads; owners that offer text only
// as text/plain;charset=utf-8 are not covered by hasText().
bool OffersText(const QMimeData& Data) {
    return Data.hasText() || Data.hasFormat(QStringLiteral("text/plain;charset=utf-8"));
}

} // namespace

void TClipboard::Open() const {
    if (FFailForTesting)
        CannotOpen();
}

// An empty answer from another program is taken as one only when it came
// in time: the toolkit reports a transfer that failed in no other way.
bool TClipboard::HasFormat(unsigned Format) const {
    Open();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return false;
    QElapsedTimer read;
    read.start();
    // The owner's list of formats, asked for once and kept by Qt.
    if (data->formats().isEmpty() && ToolkitGaveUp(read))
        CannotOpen();
    return Format == CF_TEXT && OffersText(*data);
}

AnsiString TClipboard::AsText(std::size_t Limit) const {
    Open();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !OffersText(*data))
        return {};
    QElapsedTimer read;
    read.start();
    QString text = data->text();
    if (text.isEmpty() && !QGuiApplication::clipboard()->ownsClipboard() &&
        (ToolkitGaveUp(read) || OwnerGone()))
        CannotOpen();
    // Every UTF-16 unit but the second of a pair gives at least one byte.
    if (Limit < static_cast<std::size_t>(text.size()) / 2)
        text.truncate(static_cast<qsizetype>(2 * Limit + 2));
    AnsiString bytes = AnsiFromQString(text, Limit);
    return bytes.substr(0, bytes.find('\0'));
}

void TClipboard::SetAsText(const AnsiString& Value) {
    Open();
    auto* data = new QMimeData;
    data->setText(QStringFromAnsi(Value.substr(0, Value.find('\0'))));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}
