#pragma once
// The item sheet's two-line choice chip: a label over a caption (a size and its price). One painted
// control: it presses to 0.97 with the selection pulse, and a tap gives one more pulse before its
// action. Selected: ink fill, on-ink label, caption at 80 %; otherwise the plain surface with a line
// border and a secondary caption. The caption's figures stay left to right.

#include <QString>

#include <functional>
#include <memory>

#include "toolkit/painted_control.h"

namespace kavro {

class ClippedLabel;

class ItemSheetChip : public PaintedControl {
 public:
  static constexpr qreal kMinHeight = 56;
  static constexpr qreal kPaddingX = 16;
  static constexpr qreal kRadius = 14;

  ItemSheetChip(const QString& label, const QString& caption, bool selected, std::function<void()> onTap,
                QWidget* parent = nullptr);
  ~ItemSheetChip() override;

  void setData(const QString& label, const QString& caption, bool selected);
  void setAction(std::function<void()> onTap);
  bool isSelected() const { return selected_; }
  QString accessibleLabel() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintContent(QPainter& painter) override;

 private:
  std::unique_ptr<ClippedLabel> label_;
  std::unique_ptr<ClippedLabel> caption_;
  bool selected_ = false;
  std::function<void()> onTap_;
};

}  // namespace kavro
