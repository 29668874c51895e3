#pragma once
// The route and page behind showKavroSheet: the card springs up over the shared scrim, follows the
// grabber when dragged, and leaves when dismissed (scrim tap, a fling or drag past 28 % of the
// maximum card height, KavroSheet::close, a polite pop, or the route popped from outside).

#include <QPointer>
#include <QWidget>

#include <any>
#include <memory>

#include "design_system/sheet_surface.h"
#include "toolkit/navigator.h"
#include "toolkit/animation_controller.h"
#include "toolkit/clock.h"

namespace kavro {

class KavroSheetPage;
class ScrimClaim;
class SoloRepaint;
class StackScrim;
class VerticalDragRecognizer;

// A modal route that lets the screens below show. Its barrier only keeps presses from them; the page's
// scrim does all the dimming. It takes no time to come in (the card's spring is the entrance) and
// 220 ms to go, which is what lets the scrim fade out after the pop.
class KavroSheetRoute : public ModalRoute {
 public:
  KavroSheetRoute(SheetBuilder builder, SheetOptions options);
  ~KavroSheetRoute() override;

  const SheetOptions& options() const { return options_; }
  // The route's claim on the shared scrim, made on first need (at the latest when the route is
  // installed); disposed with the route.
  ScrimClaim& scrimClaim();
  KavroSheetPage* sheetPage() const { return page_; }

 protected:
  QWidget* buildPage() override;
  void didPush() override;
  // Every polite pop is refused and slides the card out instead, returning the request's result.
  bool willPop(const std::any& result) override;
  void didPop(const std::any& result) override;

 private:
  SheetBuilder builder_;
  SheetOptions options_;
  std::unique_ptr<ScrimClaim> claim_;
  QPointer<KavroSheetPage> page_;
};

// The full-screen page of a sheet route: the scrim behind, the card in front, bottom-centred above the
// keyboard and moved down by its slide and drag offsets.
class KavroSheetPage : public QWidget, public DismissibleSurface {
 public:
  // How far the grabber must drag the card, as a share of the maximum card height, before a release
  // dismisses it (beyond, not at).
  static constexpr double kDismissThreshold = 0.28;
  // The card's travel reaches this far below the screen.
  static constexpr qreal kTravelExtra = 80;

  KavroSheetPage(KavroSheetRoute* route, QWidget* content);
  ~KavroSheetPage() override;

  // The entrance: the card springs up from below and the scrim rises from the inherited opacity.
  void enter();
  void dismissWith(std::any result) override;

  // What the grabber and the scrim do.
  void handleDragUpdate(qreal dy);
  void handleDragEnd(qreal velocity);  // pixels per second, positive downwards
  void handleDragCancel();
  void handleScrimTap();

  // The card's slide (1 below the screen, 0 at rest), its drag offset in pixels, and the scrim's
  // opacity (what the scrim shows and what the claim reports).
  double slide() const { return slide_.value(); }
  double drag() const { return drag_.value(); }
  double scrimVisible() const;
  bool isDismissing() const { return dismissing_; }
  // The keyboard height the card sits on; frozen while another route lies above this one.
  qreal keyboardInset() const { return inset_; }
  qreal maxCardHeight() const { return maxCardHeight_; }
  qreal travel() const { return travel_; }

  QWidget* card() const;
  QWidget* grabber() const;
  QWidget* content() const { return content_; }
  StackScrim* scrim() const { return scrim_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Card;
  class Shadow;
  void dismiss(std::any result, double velocity);
  void onRouteStatus(AnimationStatus status);
  void finishDismiss(const std::any& result);
  void updateScrim();
  // The card's place and the scrim at the present values, once a frame while they move.
  void step();
  // Sizes from the page's height and the keyboard, then the card's place.
  void relayout();
  void placeCard();

  QPointer<KavroSheetRoute> route_;
  AnimationController slide_;
  AnimationController drag_;
  AnimationController scrimFade_;
  StackScrim* scrim_;
  // While the card and the scrim move, the window beneath is painted once and kept, not every frame.
  SoloRepaint* solo_;
  Shadow* shadow_;
  Card* card_;
  QWidget* content_;
  bool dismissing_ = false;
  qreal inset_ = 0;
  qreal maxCardHeight_ = 0;
  qreal travel_ = 0;
  int naturalHeight_ = 0;  // the most a hugging card's content asked for at this width
  int measuredWidth_ = -1;
  Timer dismissTimer_;
};

}  // namespace kavro
