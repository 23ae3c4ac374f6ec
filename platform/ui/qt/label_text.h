#pragma once

#include <QSize>
#include <QTextLayout>

class QFont;
class QPainter;
class QRect;
class QString;

// A label's caption laid out the way the platform's labels draw it:
// left-aligned and never wrapped; each line break (CR LF, LF or CR) starts a
// new line; a tab moves on to the next stop, one every eight average
// character widths; "&" marks the access key, which is not drawn and
// underlines the character after it, while "&&" draws one "&".
class TLabelText {
public:
    TLabelText(const QString& Caption, const QFont& Font);
    TLabelText(const TLabelText&) = delete;
    TLabelText& operator=(const TLabelText&) = delete;

    // The size the text takes: its widest line by one line height per line.
    // An empty caption measures as a single blank.
    QSize Size() const { return FSize; }
    // Draws the text with its top-left corner at the origin; Clip is the
    // part that needs painting.
    void Draw(QPainter& Painter, const QRect& Clip) const;

private:
    QTextLayout FLayout;
    QSize FSize;
};
