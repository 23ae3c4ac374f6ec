#pragma once

#include "text/ansi_string.h"
#include "text/code_page.h"

#include <QString>

// The only crossing between program text (CP932) and Qt's strings.
inline QString QStringFromAnsi(const AnsiString& Text) {
    return QString::fromStdString(Utf8FromAnsi(Text));
}

inline AnsiString AnsiFromQString(const QString& Text, std::size_t Limit = std::string::npos) {
    return AnsiFromUtf8(Text.toStdString(), Limit);
}
