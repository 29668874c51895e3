#pragma once
// The look of every scroll bar in the application: a thin rounded thumb over no track and no arrow
// buttons, in the theme's ink. Installed once for the whole application, so every scroll area of
// every screen gets it without asking.

#include <QProxyStyle>

namespace kavro {

class KavroScrollStyle : public QProxyStyle {
 public:
  // Thickness of a scroll bar and the shortest its thumb gets, in device-independent pixels.
  static constexpr int kExtent = 8;
  static constexpr int kThumbMin = 32;

  using QProxyStyle::QProxyStyle;

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// Puts KavroScrollStyle over the application's current style, and finger scrolling on every scroll
// area (finger_scroll.h), once.
void installKavroScrollStyle();

}  // namespace kavro
