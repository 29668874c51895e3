#pragma once
// The small controls beside the buttons: selectable chips (pill or squared key), tinted status tags,
// square glyph tiles and the hairline divider.

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/painted_control.h"

namespace kavro {

class AnimationController;
class TactileScale;

// A choice: filters, presets, quick picks. Touch-down gives the selection pulse; a change of fill
// (selection) fades over 220 ms (at once under reduced motion) while the content colour switches at
// once. Disabled: drawn at 0.4 in its colours, ignoring touches.
class KavroChip : public PaintedControl {
  Q_OBJECT

 public:
  KavroChip(const QString& label, std::function<void()> onTap, bool large = false, QWidget* parent = nullptr);
  ~KavroChip() override;

  void setLabel(const QString& label);
  void setAction(std::function<void()> onTap);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setGlyph(std::optional<KavroGlyph> glyph);
  void setCount(std::optional<int> count);
  std::optional<int> count() const { return count_; }
  void setChipEnabled(bool enabled);
  bool isChipEnabled() const { return enabled_; }
  bool isLarge() const { return large_; }
  // Content wider than the chip is drawn smaller to fit instead of cut (chips sharing a row equally).
  void setScalesDown(bool on);
  // The scale its content is drawn at now: below 1 only while it scales down.
  qreal contentScale() const;

  // The fill and content painted now.
  QColor fill() const;
  QColor content() const;
  ClippedLabel& labelPiece() { return label_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  void rewire();
  ControlRow row() const;
  ToneColors pair(bool selected) const;

  ClippedLabel label_;
  std::function<void()> onTap_;
  bool large_;
  bool selected_ = false;
  bool enabled_ = true;
  bool scalesDown_ = false;
  std::optional<KavroGlyph> glyph_;
  std::optional<int> count_;
  TactileScale* tactile_;
  std::unique_ptr<AnimationController> selection_;
};

// A small tinted status label in capitals.
class KavroTag : public QWidget {
 public:
  // For controls that paint a tag themselves, with a label piece of their own: its text, its width at
  // its natural size, and the tag painted in `box` (left-to-right coordinates of `host`, mirrored in
  // right-to-left).
  static QString shownFor(const QString& label) { return label.toUpper(); }
  static qreal naturalWidth(const ClippedLabel& label, std::optional<KavroGlyph> glyph = std::nullopt);
  static void paintTag(QPainter& painter, const QWidget* host, const QRectF& box, const ClippedLabel& label,
                       KavroTone tone, std::optional<KavroGlyph> glyph = std::nullopt);

  KavroTag(const QString& label, KavroTone tone, QWidget* parent = nullptr);
  void setLabel(const QString& label);
  void setTone(KavroTone tone);
  void setGlyph(std::optional<KavroGlyph> glyph);
  // The text shown: the label in capitals (scripts without case are unchanged).
  QString shownText() const { return label_.text(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ClippedLabel label_;
  KavroTone tone_;
  std::optional<KavroGlyph> glyph_;
};

// A square icon button (edit, remove, print), optionally captioned under the glyph. Its hint is the
// hold hint, else the tooltip; the tooltip is also its accessible label.
class KavroGlyphTile : public PaintedControl {
  Q_OBJECT

 public:
  KavroGlyphTile(KavroGlyph glyph, std::function<void()> onTap,
                 KavroButtonSize size = KavroButtonSize::regular, QWidget* parent = nullptr);
  ~KavroGlyphTile() override;

  void setGlyph(KavroGlyph glyph);
  void setAction(std::function<void()> onTap);
  void setLongPressAction(std::function<void()> onLongPress);
  void setLabel(const QString& label);
  void setTooltip(const QString& tooltip);
  void setHoldHint(const QString& hint);
  void setColor(std::optional<QColor> color);
  void setBackground(std::optional<QColor> background);
  void setTileSize(KavroButtonSize size);
  void setDense(bool dense);
  void setTileEnabled(bool enabled);
  bool isTileEnabled() const { return enabled_; }
  KavroHoldHint* hint() const { return hint_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintContent(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void rewire();
  KavroGlyph glyph_;
  std::function<void()> onTap_;
  std::function<void()> onLongPress_;
  ClippedLabel caption_;
  QString tooltip_;
  QString holdHint_;
  std::optional<QColor> color_;
  std::optional<QColor> background_;
  KavroButtonSize size_;
  bool dense_ = false;
  bool enabled_ = true;
  KavroHoldHint* hint_ = nullptr;
  TactileScale* tactile_;
};

// A one-pixel divider across the available width: `hairline` when soft, else `line`.
class KavroHairline : public QWidget {
 public:
  explicit KavroHairline(bool soft = true, QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
  QSize sizeHint() const override { return orientation_ == Qt::Horizontal ? QSize(0, 1) : QSize(1, 0); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool soft_;
  Qt::Orientation orientation_;
};

// A still mark: a `side` square filled with one colour role, round unless a corner radius is given,
// with a symbol of `iconSize` centred in another role.
class KavroIconBadge : public QWidget {
 public:
  using ColorRole = QColor KavroColors::*;
  KavroIconBadge(const QString& icon, int side, qreal iconSize, ColorRole fill, ColorRole ink,
                 std::optional<qreal> radius = std::nullopt, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  qreal iconSize_;
  ColorRole fill_;
  ColorRole ink_;
  std::optional<qreal> radius_;
};

}  // namespace kavro
