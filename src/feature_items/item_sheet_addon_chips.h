#pragma once
// The painted chips of a group card: an add-on to pick (with its price pill), a picked add-on of a
// multi-choice group with its quantity steps, and an add-on that cannot be picked. All are at least 56
// high; prices are always drawn left to right.

#include <QString>
#include <QWidget>

#include <functional>

#include "toolkit/painted_control.h"

class QPainter;

namespace kavro {

struct KavroTextStyle;

namespace addon_chip {
constexpr qreal kMinHeight = 56;
constexpr qreal kPaddingX = 14;
constexpr qreal kRadius = 14;
constexpr qreal kGap = 8;
const KavroTextStyle& nameStyle();
// A chip's rounded face: ink when selected, else `plainFill` inside a line border. Returns the box.
QRectF paintChipFace(QPainter& p, const QWidget* host, bool selected, const QColor& plainFill);
// The "+ SAR 2.00" badge: its size, and painting it centred vertically at `x` in `box`.
QString priceText(qint64 amountMinor, const QString& currency, const QWidget* host);
QSizeF pricePillSize(const QString& text);
void paintPricePill(QPainter& p, const QWidget* host, const QRectF& pill, const QString& text, bool onSelected);
}  // namespace addon_chip

// An add-on to pick (a multi-choice group's leads with a faint plus) or an optional to switch (led
// by an open or a filled check circle).
class AddonOptionChip : public PaintedControl {
 public:
  enum class Lead { none, plus, check };
  AddonOptionChip(const QString& label, qint64 priceMinor, bool selected, Lead lead, const QString& currency,
                  std::function<void()> onTap, QWidget* parent = nullptr);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintContent(QPainter& painter) override;

 private:
  QString label_;
  QString price_;
  bool selected_;
  Lead lead_;
};

// A 36 × 56 minus or plus: no press scale, a selection pulse before its action, never disabled.
class ChipStep : public PaintedControl {
 public:
  ChipStep(const QString& glyph, std::function<void()> onTap, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {36, 56}; }

 protected:
  void paintContent(QPainter& painter) override;

 private:
  QString glyph_;
};

class AddonQtyChip : public QWidget {
 public:
  AddonQtyChip(const QString& label, qint64 unitPriceMinor, qint64 qty, const QString& currency,
               std::function<void()> onMinus, std::function<void()> onPlus, QWidget* parent = nullptr);
  ChipStep* minus() const { return minus_; }
  ChipStep* plus() const { return plus_; }
  QString lineText() const { return line_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRectF middle() const;
  QString label_;
  QString line_;  // "+SAR 6.00" for the quantity, empty for a free add-on
  QString qty_;
  ChipStep* minus_;
  ChipStep* plus_;
};

// Takes no taps; announced as a disabled element named by the add-on and the reason.
class UnavailableChip : public QWidget {
 public:
  UnavailableChip(const QString& label, const QString& reason, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  QString reason_;
};

}  // namespace kavro
