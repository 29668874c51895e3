/*
 * Gives scroll bars their size, geometry and paint through three style hooks and passes other
 * controls on to the base style. `subControlRect` computes the thumb, and the painting asks it for
 * the same rectangle that Qt uses for presses and drags, so the thumb is grabbed where it is seen.
 */
#include "design_system/scroll_style.h"

#include "design_system/finger_scroll.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace kavro {

int KavroScrollStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  if (metric == PM_ScrollBarExtent) return kExtent;
  if (metric == PM_ScrollBarSliderMin) return kThumbMin;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect KavroScrollStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                       const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
  const QRect whole = bar->rect;
  const bool across = bar->orientation == Qt::Horizontal;
  const int length = across ? whole.width() : whole.height();
  // The thumb's share of the track is the page's share of the content.
  int thumb = length;
  // A range of 900 with a page of 100 on a 200 long track gives 100 * 200 / 1000 = 20, raised to
  // the minimum of 32. Without a range the thumb fills the track.
  if (bar->maximum > bar->minimum) {
    // 64 bits, because both the range and the page times the length can overflow an int.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    thumb = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
    // On a track shorter than the minimum the lower bound drops to the track's length;
    // `std::clamp` must not get a lower bound above the upper.
    thumb = std::clamp(thumb, std::min(kThumbMin, length), length);
  }
  // The thumb travels over the track less its own length, so at the maximum it ends flush with the
  // track.
  const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb,
                                            bar->upsideDown);
  const auto span = [&](int from, int size) {
    return across ? QRect(whole.left() + from, whole.top(), size, whole.height())
                  : QRect(whole.left(), whole.top() + from, whole.width(), size);
  };
  QRect out;
  switch (sub) {
    case SC_ScrollBarSlider: out = span(start, thumb); break;
    case SC_ScrollBarSubPage: out = span(0, start); break;
    case SC_ScrollBarAddPage: out = span(start + thumb, length - start - thumb); break;
    case SC_ScrollBarGroove: out = whole; break;
    default: return {};  // no arrow buttons, no first/last buttons
  }
  // Mirrors a horizontal bar in a right-to-left layout. Parts of a vertical bar span the full
  // width and stay put.
  return visualRect(bar->direction, whole, out);
}

void KavroScrollStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (bar->maximum <= bar->minimum) return;
  // A thumb inset from the edges, rounded at its ends; darker while held or under the pointer.
  const QRectF thumb = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget)).adjusted(2, 2, -2, -2);
  const bool active = (bar->state & State_Sunken) || (bar->activeSubControls & SC_ScrollBarSlider);
  QColor ink = bar->palette.color(QPalette::WindowText);
  ink.setAlphaF(active ? 0.55 : 0.3);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(ink);
  // Half the thinner side makes the ends round: a bar 8 thick leaves a thumb of 4 after the inset,
  // so the radius is 2.
  const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
  painter->drawRoundedRect(thumb, radius, radius);
  painter->restore();
}

void installKavroScrollStyle() {
  installFingerScrolling();
  // A second style is not stacked on the first when this is called again. `QApplication` takes
  // ownership of the one it is given.
  if (dynamic_cast<KavroScrollStyle*>(QApplication::style())) return;
  QApplication::setStyle(new KavroScrollStyle());
}

}  // namespace kavro
