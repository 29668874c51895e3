#pragma once
// A text cut at its end with an ellipsis, the ellipsis kept with the letters it cuts.

#include <QString>
#include <QtGlobal>

class QFontMetricsF;

namespace kavro {

// `text` cut at its end with an ellipsis to fit `width`, for a line of `direction`. The ellipsis goes
// with the text it cuts: a Latin name cut in a right-to-left line shows it after its last letter, as it
// would in a left-to-right one (and an Arabic text in a left-to-right line the other way about).
QString elidedText(const QFontMetricsF& metrics, const QString& text, qreal width, Qt::LayoutDirection direction);

}  // namespace kavro
