#pragma once
// The one push button of the system: six variants, five sizes, a spinner while its action runs, muted
// colours when disabled, and an optional hold hint that explains on a long press why it cannot act.

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_controls.h"
#include "toolkit/painted_control.h"

namespace kavro {

class AnimationController;
struct KavroColors;
class TactileScale;

enum class KavroButtonVariant { primary, secondary, outline, ghost, danger, ink };
struct KavroButtonColors {
  std::optional<QColor> fill;  // none: transparent
  QColor content;              // label, icon, spinner and trailing
  bool operator==(const KavroButtonColors&) const = default;
};
KavroButtonColors buttonColors(KavroButtonVariant variant, bool enabled, const KavroColors& colors,
                               bool dark);
// The horizontal padding: the size's, but 12 for a ghost of any size except dense, and none without a
// label (an icon-only button is square).
qreal buttonPadding(KavroButtonVariant variant, KavroButtonSize size, bool hasLabel);

class KavroButton : public PaintedControl {
  Q_OBJECT

 public:
  KavroButton(const QString& label, std::function<void()> onTap,
              KavroButtonVariant variant = KavroButtonVariant::primary,
              KavroButtonSize size = KavroButtonSize::regular, QWidget* parent = nullptr);
  ~KavroButton() override;

  void setLabel(const QString& label);
  QString label() const { return label_.text(); }
  // The action; the medium impact pulse plays before it runs.
  void setAction(std::function<void()> onTap);
  void setLongPressAction(std::function<void()> onLongPress);
  void setVariant(KavroButtonVariant variant);
  KavroButtonVariant variant() const { return variant_; }
  void setButtonSize(KavroButtonSize size);
  KavroButtonSize buttonSize() const { return size_; }
  // The leading glyph; an icon by symbol name is used only without a glyph.
  void setGlyph(std::optional<KavroGlyph> glyph);
  std::optional<KavroGlyph> glyph() const { return glyph_; }
  void setIcon(const QString& name);
  // A piece after the label (a count), in the content colour and `style` (the label style if none).
  void setTrailing(const QString& text, const KavroTextStyle* style = nullptr);
  // Choices made of buttons announce whether they are the chosen one.
  void setSelectedForAccessibility(std::optional<bool> selected);
  // The action is running: only a spinner, dimmed to 0.4, no touches; announced as disabled.
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // Disabled: muted colours at full opacity, no touches. (QWidget's own enabled state stays on, so a
  // hold hint can still open.)
  void setButtonEnabled(bool enabled);
  bool isButtonEnabled() const { return enabled_; }
  bool isInteractive() const { return enabled_ && !busy_; }
  // Explains the button on a long press (announced with it).
  void setHoldHint(const QString& hint);
  KavroHoldHint* holdHint() const { return holdHint_; }

  KavroButtonColors colors() const;
  ClippedLabel& labelPiece() { return label_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString spokenText() const;
  void rewire();
  ControlRow row() const;

  ClippedLabel label_;
  std::function<void()> onTap_;
  std::function<void()> onLongPress_;
  KavroButtonVariant variant_;
  KavroButtonSize size_;
  std::optional<KavroGlyph> glyph_;
  QString icon_;
  QString trailing_;
  const KavroTextStyle* trailingStyle_ = nullptr;
  std::optional<bool> selectedForAccessibility_;
  bool busy_ = false;
  bool enabled_ = true;
  QString holdHintText_;
  KavroHoldHint* holdHint_ = nullptr;
  TactileScale* tactile_;
  std::unique_ptr<AnimationController> spinner_;
};

}  // namespace kavro
