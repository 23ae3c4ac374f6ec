/*
 * Turns a caption into a QTextLayout and measures it once, at construction. ShownText strips the
 * access-key markers and records the underline ranges; the constructor lays out one unwrapped line
 * per line separator, a font height apart; Draw only paints the cached layout.
 */
#include "ui/qt/label_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The text as the layout gets it, with underline ranges indexed into that text rather than into
// the caption.
struct TShownText {
    QString Text;
    QList<QTextLayout::FormatRange> Underlines;
};

// The caption without its access-key markers, line breaks turned into the
// layout's own line separator, and the marked characters to underline.
TShownText ShownText(const QString& Caption) {
    TShownText shown;
    shown.Text.reserve(Caption.size());
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        QChar c = Caption[i];
        if (c == u'&') {
            // The index moves past the "&", so the character after it is the one handled below;
            // "&&" thus appends one "&" and adds no underline.
            if (++i == Caption.size())
                break; // a last "&" marks nothing
            c = Caption[i];
            if (c != u'&') {
                // A surrogate pair is underlined whole. Example: "&File" gives Text "File" and one
                // range at 0, length 1.
                int length = c.isHighSurrogate() && i + 1 < Caption.size() ? 2 : 1;
                shown.Underlines.push_back(
                    {static_cast<int>(shown.Text.size()), length, underline});
            }
        }
        if (c == u'\r' || c == u'\n') {
            // CR LF makes one break, not two.
            if (c == u'\r' && i + 1 < Caption.size() && Caption[i + 1] == u'\n')
                ++i;
            shown.Text += QChar::LineSeparator;
        } else {
            shown.Text += c;
        }
    }
    return shown;
}

} // namespace

TLabelText::TLabelText(const QString& Caption, const QFont& Font) {
    // An empty caption is laid out as one blank, so it still gets a line and a font height.
    TShownText shown = ShownText(Caption.isEmpty() ? QStringLiteral(" ") : Caption);
    QFontMetrics metrics(Font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(8 * metrics.averageCharWidth());
    // Trailing blanks count toward a line's natural width.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    FLayout.setFont(Font);
    FLayout.setText(shown.Text);
    FLayout.setTextOption(option);
    FLayout.setFormats(shown.Underlines);
    FLayout.setCacheEnabled(true);

    // Every line is one font height below the last, whatever it holds.
    const int lineHeight = metrics.height();
    qreal width = 0;
    int top = 0;
    FLayout.beginLayout();
    for (QTextLine line = FLayout.createLine(); line.isValid(); line = FLayout.createLine()) {
        line.setLineWidth(std::numeric_limits<int>::max()); // no wrapping, however long
        line.setPosition(QPointF(0, top));
        top += lineHeight;
        width = std::max(width, line.naturalTextWidth());
    }
    FLayout.endLayout();
    // The width is rounded up so no pixel of the widest line is cut: 40.2 becomes 41, and three
    // lines at a height of 15 give 45.
    FSize = QSize(static_cast<int>(std::ceil(width)), top);
}

void TLabelText::Draw(QPainter& Painter, const QRect& Clip) const {
    FLayout.draw(&Painter, QPointF(0, 0), {}, QRectF(Clip));
}
