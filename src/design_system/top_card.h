#pragma once
// A card that drops in from the top edge and stays until dismissed, with no scrim and no barrier: the
// screen behind stays visible and usable. A press anywhere outside the card (which still reaches the
// screen below) or the back key dismisses it with its fallback result; its content can close it with a
// result of its own through KavroSheet::close.

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <any>
#include <memory>

#include "design_system/sheet.h"
#include "toolkit/animation_controller.h"
#include "toolkit/navigator.h"
#include "toolkit/pointer.h"

class QGraphicsOpacityEffect;

namespace kavro {

class KavroTopCardPage;

// The route's view is the card itself, so every press beside it falls through to the screen below.
// It keeps its state while covered and has no transition of its own: the card's drop is the page's.
class KavroTopCardRoute : public Route {
 public:
  static constexpr qreal kMaxWidth = 600;

  // `padding` lies around the card inside the safe area; left is the start side, right the end side.
  KavroTopCardRoute(SheetBuilder builder, QMarginsF padding, std::any fallback);
  ~KavroTopCardRoute() override;

  const std::any& fallback() const { return fallback_; }
  const QMarginsF& padding() const { return padding_; }
  KavroTopCardPage* cardPage() const { return page_; }
  // Where the card rests in the navigator's `area`.
  QRect restingRect(const QRect& area) const;
  void relayoutCard();

 protected:
  QWidget* buildPage() override;
  void layoutView(const QRect& area, double t) override;
  void didPush() override;
  // Every polite pop is refused and dismisses the card instead, with the request's result or else the
  // fallback.
  bool willPop(const std::any& result) override;

 private:
  SheetBuilder builder_;
  QMarginsF padding_;
  std::any fallback_;
  QPointer<KavroTopCardPage> page_;
};

class KavroTopCardPage : public QWidget, public DismissibleSurface {
 public:
  // How far above its place the card starts, in card heights.
  static constexpr double kDropDistance = 1.2;

  KavroTopCardPage(KavroTopCardRoute* route, QWidget* content);
  ~KavroTopCardPage() override;

  void enter();
  // Slides the card out, then pops its route with `result`; ignored while already leaving.
  void dismissWith(std::any result) override;

  // 0 above the screen, 1 in place.
  double progress() const { return anim_.value(); }
  bool isDismissing() const { return dismissing_; }
  QWidget* content() const { return content_; }
  // The card's vertical offset from its place at the present progress.
  qreal slideOffset() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onPointerDown(const QPointF& globalPos);
  void onStatus(AnimationStatus status);
  void finish();

  QPointer<KavroTopCardRoute> route_;
  QWidget* content_;
  AnimationController anim_;
  QGraphicsOpacityEffect* fade_;
  PointerWatch watch_;
  bool dismissing_ = false;
  bool finished_ = false;
  std::any result_;
};

// Drops the builder's content in from the top of the root navigator, inside `padding` and at most 600
// wide; completes with the result the content closes it with, or `fallback` when a press outside or
// the back key dismissed it.
template <class T>
QCoro::Task<std::optional<T>> showKavroTopCard(QWidget* context, SheetBuilder builder, QMarginsF padding,
                                               T fallback) {
  Navigator* root = overlayNavigatorOf(context);
  std::unique_ptr<Route> route =
      std::make_unique<KavroTopCardRoute>(std::move(builder), padding, std::any(std::move(fallback)));
  return root->push<T>(std::move(route));
}

}  // namespace kavro
