#pragma once
// Notice banners: a tinted strip with an icon, a wrapping message and an optional action pill; the
// freshness banner warns that the figures on a screen may be out of date.

#include <QString>

#include <functional>
#include <optional>

#include "design_system/tokens/kavro_colors.h"
#include "toolkit/painted_control.h"

namespace kavro {

class TactileScale;

// The action pill at the end of a banner: ink, the label and a forward chevron. It has no tap of its
// own; the banner that holds it handles the tap.
struct BannerActionPill {
  QString label;

  bool operator==(const BannerActionPill&) const = default;
  QSizeF size() const;
  // Paints the pill with its top-left (in left-to-right terms) at `box`'s; mirrored by `host`.
  void paint(QPainter& painter, const QWidget* host, const QRectF& box) const;
};

class NoticeBanner : public PaintedControl {
  Q_OBJECT

 public:
  NoticeBanner(const QString& text, ChipTone tone, QWidget* parent = nullptr);
  ~NoticeBanner() override;

  void setText(const QString& text);
  QString text() const { return text_; }
  void setTone(ChipTone tone);
  ChipTone tone() const { return tone_; }
  // A symbol-style icon name; empty for none.
  void setIcon(const QString& name);
  // With an action the banner is a button: a touch-down gives the selection pulse and springs it to
  // 0.97, a tap the impact pulse and then the action. Without one it is inert.
  void setAction(std::function<void()> onTap);
  bool isTappable() const { return bool(onTap_); }
  void setTrailing(std::optional<BannerActionPill> pill);
  // A control of its own (taking its own taps) placed at the very end, after the pill; the banner
  // owns it.
  void setTrailingWidget(QWidget* widget);
  QWidget* trailingWidget() const { return trailingWidget_; }
  // A word at the end in the label style and the tone's colour (used without a pill).
  void setTrailingText(const QString& text);
  QString trailingText() const { return trailingText_; }

  // Foreground, fill and border colours from the tone.
  ToneColors colors() const;
  QColor borderColor() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTrailingWidget();
  bool hasIcon() const;
  qreal textWidth(qreal width) const;
  // The pill's or the trailing text's size; empty when there is neither.
  QSizeF trailingSize() const;

  QString text_;
  ChipTone tone_;
  QString icon_;
  std::optional<BannerActionPill> trailing_;
  QString trailingText_;
  std::function<void()> onTap_;
  TactileScale* tactile_;
  QWidget* trailingWidget_ = nullptr;
};

// Warns that figures may be out of date: a warning banner with the refresh-arrows icon, inert.
class FreshnessBanner : public NoticeBanner {
 public:
  explicit FreshnessBanner(const QString& text, QWidget* parent = nullptr);
};

}  // namespace kavro
