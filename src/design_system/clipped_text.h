#pragma once
// Labels cut with an ellipsis that notice, after painting, whether they were cut; only a cut label
// offers its full text: in a hold hint (a bubble opened by a long press) or, inside a reveal scope,
// in one bubble above the scope with every cut text of the scope.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "design_system/text_access.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/alive.h"
#include "toolkit/clock.h"
#include "toolkit/first_baseline.h"
#include "toolkit/text_painter.h"

class QMouseEvent;

namespace kavro {

class KavroHoldHint;
class KavroRevealHints;
class Pressable;

// Where a bubble of `bubble` size goes in an overlay of `overlay` size for a target rectangle: above
// the target by preference, below only when it fits there and not above; 8 clear of the target's edge,
// `marginX` / `marginY` from the overlay's edges; centred on the target and clamped, or centred in the
// overlay when it is too wide to clamp.
QRect placeBubble(const QSize& overlay, const QSize& bubble, const QRect& target, int marginX = 16,
                  int marginY = 16);

// The bubble: the primary text colour as fill (inverted against the page), the body style in the
// surface colour, start-aligned, wrapped within `maxWidth`.
class HintBubble : public QWidget {
 public:
  HintBubble(const QString& message, int maxWidth, QWidget* colorsFrom);
  void setMessage(const QString& message);
  QString message() const { return message_; }
  void setMaxWidth(int maxWidth);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF textBox() const;
  QString message_;
  int maxWidth_;
  QPointer<QWidget> colorsFrom_;
};

// A marker that switches off the hold hints of what lies inside a widget (and what is painted in it),
// so a control with its own long press is not shadowed by the hints of its labels.
struct KavroHoldHints {
  static void mark(QWidget* widget, bool on = true);
  static bool isMarked(const QWidget* widget);
  // True when no marked widget lies at or above `widget`.
  static bool enabledOf(const QWidget* widget);
};

// Explains a widget on a long press: a bubble above it, shown while held and for 2.5 s after release,
// with one selection pulse when a gesture opens it. It wraps the target, so a marker on the target
// itself does not switch it off; one above the target does. A blank message, or a target with no
// window yet, shows nothing. The target must keep the press (accept it) to hear the release.
class KavroHoldHint : public QObject {
 public:
  KavroHoldHint(QWidget* target, const QString& message, bool holdToShow, bool announce);
  ~KavroHoldHint() override;

  void setMessage(const QString& message);
  QString message() const { return message_; }
  void setHoldToShow(bool on) { holdToShow_ = on; }
  bool holdToShow() const { return holdToShow_; }
  void setAnnounce(bool on);

  // Whether the hint would show now: a message that is not blank and no marker above.
  bool isActive() const;
  // Opens the bubble whatever the trigger (the manual form); hides it after the show duration unless a
  // press on the target holds it.
  void show();
  void hide();
  bool isShowing() const { return bubble_ != nullptr; }
  HintBubble* bubble() const { return bubble_; }

  static constexpr Millis kShowDuration{2500};
  static constexpr int kMaxWidth = 440;

 private:
  void onLongPress();
  void onRelease();
  void applyAnnounce();

  QWidget* target_;
  QString message_;
  bool holdToShow_;
  bool announce_;
  bool holding_ = false;
  Pressable* pressable_;
  QPointer<HintBubble> bubble_;
  Timer hideTimer_;
};

// Whether a control should keep `event`'s press for `hint` (a hint that opens on a hold hears the
// release only if the press was kept).
bool wantsPress(const KavroHoldHint* hint, const QMouseEvent* event);

// The label piece that painted controls embed: paints its text cut to its box, keeps whether it was
// cut and offers the full text as described above. The host is the widget it is painted in.
class ClippedLabel {
 public:
  // ellipsis: cut with "…"; visible: runs past its box and is never cut; clip: one line cut at the box's
  // edge without an ellipsis (a printed line), still offering its full text when cut.
  enum class Overflow { ellipsis, visible, clip };

  explicit ClippedLabel(QWidget* host);
  ~ClippedLabel();
  ClippedLabel(const ClippedLabel&) = delete;
  ClippedLabel& operator=(const ClippedLabel&) = delete;

  void setText(const QString& text);
  const QString& text() const { return text_; }
  void setStyle(const KavroTextStyle& style) { style_ = style; }
  const KavroTextStyle& style() const { return style_; }
  void setOptions(const TextOptions& options) { options_ = options; }
  const TextOptions& options() const { return options_; }
  void setOverflow(Overflow overflow) { overflow_ = overflow; }
  // What the hint reveals instead of the label itself.
  void setRevealText(std::optional<QString> text) { revealText_ = std::move(text); }
  // Offers the reveal text even when the label is not cut.
  void setAlwaysReveal(bool on) { alwaysReveal_ = on; }

  QString fullText() const { return revealText_.value_or(text_); }
  // Set only from measurements, the frame after the paint that found the label cut (or whole).
  bool isCut() const { return cut_; }
  // The text offered now, if any.
  std::optional<QString> revealing() const;
  // The hold hint offering it, when one is active outside any reveal scope.
  KavroHoldHint* hint() const;

  // What painting into a box `width` wide would take.
  TextMetrics measure(qreal width) const;
  // Paints with the painter's pen and measures whether the text was cut.
  TextMetrics paint(QPainter& painter, const QRectF& box);
  // Where paint() puts the first line's baseline, as a y in `box`'s coordinates.
  qreal firstBaseline(const QRectF& box) const;

 private:
  friend class KavroRevealHints;
  void measured(bool cut);
  void refresh();

  QWidget* host_;
  QString text_;
  KavroTextStyle style_;
  TextOptions options_;
  Overflow overflow_ = Overflow::ellipsis;
  std::optional<QString> revealText_;
  bool alwaysReveal_ = false;
  bool cut_ = false;
  bool lastMeasurement_ = false;
  bool checkPending_ = false;
  QPointer<KavroRevealHints> scope_;
  KavroHoldHint* hint_ = nullptr;
  AliveGuard alive_;
};

// A label widget: one ClippedLabel filling the widget.
class KavroClippedText : public QWidget, public FirstBaseline, public ShownText {
 public:
  QString shownText() const override;
  explicit KavroClippedText(const QString& text = {}, const KavroTextStyle& style = KavroType::body(),
                            QWidget* parent = nullptr);
  ClippedLabel& label() { return label_; }
  const ClippedLabel& label() const { return label_; }
  void setText(const QString& text);
  void setColor(std::optional<QColor> color);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  qreal firstBaseline(const QSize& size) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ClippedLabel label_;
  std::optional<QColor> color_;
};

// A label whose colour is a role of the theme in force, read when painted (a theme switch needs no
// rebuild); it wraps onto as many lines as it needs unless `maxLines` says otherwise.
class KavroRoleText : public KavroClippedText {
 public:
  KavroRoleText(const QString& text, const KavroTextStyle& style, QColor KavroColors::*role, int maxLines = 1000,
                QWidget* parent = nullptr);
  void setRole(QColor KavroColors::*role);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor KavroColors::*role_;
};

// Shows every cut text of the labels painted at or below `target` together in one bubble above it
// (a chip lifted for dragging). The bubble changes only after a frame, and only when the joined
// message changed.
class KavroRevealHints : public QObject {
 public:
  explicit KavroRevealHints(QWidget* target);
  ~KavroRevealHints() override;

  // The nearest scope at or above `widget`.
  static KavroRevealHints* maybeOf(const QWidget* widget);

  // The present texts in the order their labels enrolled, one a line.
  QString message() const;
  HintBubble* bubble() const { return bubble_; }

 private:
  friend class ClippedLabel;
  void enrol(const ClippedLabel* label);
  void report(const ClippedLabel* label, std::optional<QString> text, bool gone = false);
  void apply();

  QWidget* target_;
  std::vector<std::pair<const ClippedLabel*, std::optional<QString>>> entries_;
  QPointer<HintBubble> bubble_;
  bool applyPending_ = false;
};

}  // namespace kavro
