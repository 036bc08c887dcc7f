/*
 * Shows a one-line label as an end-elided copy of the full text, recomputed whenever the text, the
 * label's size or its font changes.
 */
#include "app/qt/eliding_label.h"

#include <QEvent>
#include <QFontMetrics>

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidingLabel::SetFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    Elide();
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) Elide();
}

void ElidingLabel::Elide() {
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width());
    // Compares first, so unchanged elided text is never set again.
    if (shown != text()) setText(shown);
}
