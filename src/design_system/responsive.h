#pragma once
// How every screen adapts to the device, computed from the window's logical size alone: phone or
// tablet, how much room each axis offers, gutters, content widths and the on-screen keyboard.

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace kavro {

class AnimationController;

enum class KavroLayout { phone, tablet };

// Tablet when the shorter side is at least 600.
KavroLayout layoutFromSize(const QSizeF& size);
// From the window size that `widget` sees.
KavroLayout layoutOf(const QWidget* widget);
bool isPhone(const QWidget* widget);
// The side gutter: 24 on a tablet, 16 on a phone.
qreal gutter(KavroLayout layout);

enum class KavroSpan { tight, snug, roomy };

struct KavroRoom {
  KavroSpan width = KavroSpan::roomy;
  KavroSpan height = KavroSpan::roomy;

  bool operator==(const KavroRoom&) const = default;

  // Each axis on its own; an axis that is not a number counts as roomy.
  static KavroRoom fromSize(const QSizeF& size);
  static KavroRoom of(const QWidget* widget);
  // The cart column beside the menu: 340 on a roomy width, else 300.
  qreal cartColumnWidth() const;
  // "KavroRoom(width: KavroSpan.roomy, height: KavroSpan.snug)"
  QString toString() const;
};

enum class KavroContentWidth { full, reading, form };
// Infinity for `full`.
qreal maxContentWidth(KavroContentWidth width);

struct ResponsiveInfo {
  qreal maxWidth = 0;
  bool operator==(const ResponsiveInfo&) const = default;
};

// The padding a content frame puts around its child inside `incomingWidth` (infinite when unbounded):
// the gutters at both sides, then on a tablet the end side (by `direction`) takes whatever exceeds the
// class width, so the content keeps the class width and stays at the start.
QMarginsF contentFrameMargins(KavroContentWidth width, bool gutters, KavroLayout layout, qreal incomingWidth,
                              Qt::LayoutDirection direction);

// Limits and pads one child as above, following its own width, the window and the direction.
class KavroContentFrame : public QWidget {
 public:
  KavroContentFrame(QWidget* child, KavroContentWidth width, bool gutters, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // A child whose height follows its width (a header whose subtitle wraps) is given that height.
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QMarginsF margins() const;
  void relayout();
  QWidget* child_;
  KavroContentWidth width_;
  bool gutters_;
};

// Keeps its child above the on-screen keyboard: the bottom padding follows the keyboard's height over
// the standard transition. Inside, the child sees no keyboard inset (and the bottom safe padding less
// the inset), so nothing below pads for the keyboard a second time.
class KavroKeyboardInset : public QWidget {
 public:
  explicit KavroKeyboardInset(QWidget* child, QWidget* parent = nullptr);
  ~KavroKeyboardInset() override;
  QWidget* child() const { return child_; }
  // The bottom padding applied now.
  qreal bottomPadding() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow();
  void applyPadding();
  QWidget* child_;
  QWidget* scope_;
  std::unique_ptr<AnimationController> controller_;
  qreal from_ = 0;
  qreal to_ = 0;
  bool overridden_ = false;
  QMarginsF innerSafe_;
};

// Hands the width its parent gives it to `build` whenever that width changes (and once at first),
// so the caller can switch arrangements (a split layout from 760 wide).
class ResponsiveBuilder : public QWidget {
 public:
  using Builder = std::function<void(ResponsiveBuilder* self, const ResponsiveInfo& info)>;
  explicit ResponsiveBuilder(Builder build, QWidget* parent = nullptr);
  const ResponsiveInfo& info() const { return info_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Builder build_;
  ResponsiveInfo info_{-1};
};

}  // namespace kavro
