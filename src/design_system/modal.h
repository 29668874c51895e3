#pragma once
// Centred dialogs for short decisions: a dialog surface over the shared scrim, the standard modal
// card on it, the standard body (a title, a text, one or two buttons) and the yes-or-no confirmation
// that every destructive act goes through.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "design_system/sheet.h"
#include "toolkit/navigator.h"

class QGraphicsEffect;

namespace kavro {

class KavroButton;
class KavroClippedText;
class ScrimClaim;
class SoloRepaint;
class StackScrim;

// Builds a dialog's content; the surface gives it the whole screen to lay itself out in.
using DialogBuilder = std::function<QWidget*()>;

// The route behind a dialog surface: a barrier that takes every press (a dismissible one asks to
// close), no colour of its own (the shared scrim dims), 220 ms in and out.
class KavroDialogRoute : public ModalRoute {
 public:
  KavroDialogRoute(DialogBuilder builder, bool dismissible);
  ~KavroDialogRoute() override;
  // Made on first need, at the latest when the route is installed; disposed with the route.
  ScrimClaim& scrimClaim();

 protected:
  QWidget* buildPage() override;
  void didPop(const std::any& result) override;

 private:
  DialogBuilder builder_;
  std::unique_ptr<ScrimClaim> claim_;
};

// The dialog's page: the scrim behind, rising from the opacity it took over to full as the route
// comes in (and back down as it goes); the content in front, fading in and growing from 0.96 with a
// slight overshoot. Presses beside the content reach the barrier. While it moves, what lies beneath
// is painted once and kept, and each step repaints the page alone over it.
class KavroDialogPage : public QWidget {
 public:
  static constexpr double kStartScale = 0.96;

  KavroDialogPage(KavroDialogRoute* route, QWidget* content);
  ~KavroDialogPage() override;

  QWidget* content() const { return content_; }
  StackScrim* scrim() const { return scrim_; }
  // What the scrim and the content show at the route's present value.
  double scrimOpacity() const;
  double contentOpacity() const;
  double contentScale() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class ScaleFade;
  void follow();

  QPointer<KavroDialogRoute> route_;
  StackScrim* scrim_;
  SoloRepaint* solo_;
  QWidget* content_;
  ScaleFade* effect_;
};

// Shows the builder's content as a dialog on the root navigator; completes with the result it was
// popped with, or nothing.
template <class T>
QCoro::Task<std::optional<T>> showKavroDialogSurface(QWidget* context, DialogBuilder builder,
                                                     bool dismissible = true) {
  Navigator* root = overlayNavigatorOf(context);
  std::unique_ptr<Route> route = std::make_unique<KavroDialogRoute>(std::move(builder), dismissible);
  return root->push<T>(std::move(route));
}

// The standard modal card around `content`, filling the screen: centred inside the safe area, 24
// from the sides on a tablet and 16 on a phone, at most 440 wide; the card is the surface colour with
// corners of 20, the raised shadow and 24 of padding.
class KavroModalFrame : public QWidget {
 public:
  static constexpr qreal kMaxWidth = 440;
  static constexpr int kPadding = 24;

  explicit KavroModalFrame(QWidget* content, QWidget* parent = nullptr);
  QWidget* card() const;
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Card;
  void relayout();
  Card* card_;
  QWidget* content_;
};

template <class T>
QCoro::Task<std::optional<T>> showKavroModal(QWidget* context, DialogBuilder builder, bool dismissible = true) {
  return showKavroDialogSurface<T>(
      context, [builder = std::move(builder)] { return new KavroModalFrame(builder ? builder() : nullptr); },
      dismissible);
}

struct KavroModalAction {
  QString label;
  std::function<void()> onTap;
  bool danger = false;  // drawn as a danger button
};

// The standard content of a modal card: the title, the text when there is one, and a row of the
// secondary button (when given) and the primary one, sharing the width equally.
class KavroModalBody : public QWidget {
 public:
  KavroModalBody(const QString& title, std::optional<QString> body, KavroModalAction primary,
                 std::optional<KavroModalAction> secondary = std::nullopt, QWidget* parent = nullptr);
  KavroButton* primaryButton() const { return primary_; }
  KavroButton* secondaryButton() const { return secondary_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void recolor();
  KavroButton* primary_;
  KavroButton* secondary_ = nullptr;
  KavroClippedText* text_ = nullptr;
};

// Asks a yes-or-no question that a tap beside it does not dismiss: true only when the confirm button
// (drawn as a danger action) is pressed; cancel, the back key or anything else answers false.
QCoro::Task<bool> showKavroConfirm(QWidget* context, QString cancelLabel, QString confirmLabel, QString title,
                                   std::optional<QString> body = std::nullopt);

}  // namespace kavro
