#include "ui/clipboard.h"

#include "base/exception.h"
#include "text/code_page.h"
#include "ui/qt_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}

void TClipboard::Open() const {
    if (FFailForTesting)
        throw EClipboardException(AnsiFromUtf8("クリップボードを開くことができません"));
}

namespace {

// Every text format that QMimeData::text() reads; owners that offer text only
// as text/plain;charset=utf-8 are not covered by hasText().
bool OffersText(const QMimeData& Data) {
    return Data.hasText() || Data.hasFormat(QStringLiteral("text/plain;charset=utf-8"));
}

} // namespace

bool TClipboard::HasFormat(unsigned Format) const {
    Open();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return Format == CF_TEXT && data && OffersText(*data);
}

AnsiString TClipboard::AsText(std::size_t Limit) const {
    Open();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !OffersText(*data))
        return {};
    QString text = data->text();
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
