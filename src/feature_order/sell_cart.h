#pragma once
// The cart column of the selling screen and its phone bar: the header (cart icon, title, count, more
// sheet with the clear confirmation, close), the lines area (the open bill by rounds, then this
// round's lines), the footer with the figures and the call to action (`sellCtaFor`, `sell_cta.h`).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/tickets.h"
#include "feature_order/sell_cta.h"
#include "order_hub/order_providers.h"
#include "state/widget_ref.h"
#include "toolkit/keyed_children.h"

class QScrollArea;
class QVBoxLayout;

namespace kavro {

class CartAnchorPad;
class EmptyState;
class KavroBridge;
class KavroButton;
class KavroClippedText;
class KavroGlyphTile;
class KavroMoneyBar;
class NoticeBanner;
class TellerHeldStrip;
class Nudge;

// From the width the column is given: 380 and up full, 320 and up short, narrower icons.
CartDensity cartDensityFor(qreal width);

// The column's title in the phone sheet.
QString sellCartTitle(KavroBridge& core, const OrderState& order, const CartState& cart,
                      const std::optional<TicketView>& ticket, const std::optional<QString>& tableLabel);

// The footer's fit: compact below 320 wide or on a screen under 900 high; tight under 640 high.
struct CartFooterFit {
  bool compact = false;
  bool tight = false;
  bool operator==(const CartFooterFit&) const = default;
};
CartFooterFit cartFooterFit(qreal footerWidth, qreal screenHeight);

// Header, lines and footer scroll as one below this height when there is something to show.
inline constexpr qreal kSingleScrollHeight = 560;
bool cartScrollsAsOne(qreal height, bool hasLinesOrTicket);

// Pickup or dine-in for a cart (the dine-in flag of `dineInProvider`); glyphs only at icon density.
class CartModeToggle : public QWidget {
 public:
  CartModeToggle(CartPlace place, CartDensity density, QWidget* parent = nullptr);
  void setDensity(CartDensity density);
  QWidget* segments() const { return segments_; }

 private:
  void rebuild();
  WidgetRef ref_;
  CartPlace place_;
  CartDensity density_;
  QWidget* segments_ = nullptr;
  std::optional<CartDensity> builtFor_;
};

// The warning that no till is open, with the way to open one.
class SellNoTillNotice : public QWidget {
 public:
  explicit SellNoTillNotice(QString message, QWidget* parent = nullptr);
  void setMessage(const QString& message);
  NoticeBanner* banner() const { return banner_; }

 private:
  void rebuild();
  WidgetRef ref_;
  QString message_;
  NoticeBanner* banner_;
};

// The phone's bar under the menu: nothing without items; else the reason or notice, the cart icon, the
// body that opens the cart sheet, and the action.
class SellBar : public QWidget {
 public:
  SellBar(CartPlace place, std::function<void()> onOpen, std::function<void()> onCta,
          QWidget* parent = nullptr);

  QWidget* body() const;
  KavroButton* action() const { return action_; }
  SellNoTillNotice* notice() const { return notice_; }
  CartAnchorPad* anchor() const { return anchor_; }
  QString bodyText() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Body;
  void rebuild();
  WidgetRef ref_;
  CartPlace place_;
  std::function<void()> onOpen_;
  std::function<void()> onCta_;
  QWidget* content_;
  SellNoTillNotice* notice_;
  KavroClippedText* reason_;
  CartAnchorPad* anchor_;
  Body* body_;
  KavroButton* action_;
};

struct SellCartInputs {
  CartPlace place = CartPlace::counter();
  std::function<void()> onCta = nullptr;
  std::function<void(const CartLineView&)> onEditLine = nullptr;
  bool editOnTap = false;
  std::function<void()> onClose = nullptr;  // given only in the phone sheet
};

class SellCart : public QWidget {
 public:
  explicit SellCart(SellCartInputs inputs, QWidget* parent = nullptr);
  ~SellCart() override;

  CartDensity density() const { return density_; }
  bool scrollsAsOne() const { return asOne_; }
  QString title() const;
  const SellCta& cta() const { return cta_; }
  KeyedChildren* lines() const { return lines_; }
  QWidget* footer() const;
  KavroGlyphTile* moreButton() const { return more_; }
  EmptyState* emptyState() const { return empty_; }

  // Asks before emptying the cart (the more sheet's clear).
  static QCoro::Task<> confirmClearCart(QWidget* context, WidgetRef& ref, CartPlace place);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Footer;
  class Badge;
  void rebuild();
  void arrange();
  void openMore();
  void placeHeld();
  // The table label and the open ticket's reference the cart's chits carry.
  std::pair<std::optional<QString>, std::optional<QString>> chitLabels();
  QList<KeyedChild> lineRows(KavroBridge& core, const OrderState& order, const CartState& cart,
                                    const std::optional<TicketView>& ticket,
                                    const std::optional<QString>& tableLabel);

  SellCartInputs in_;
  WidgetRef ref_;
  CartDensity density_ = CartDensity::full;
  bool asOne_ = false;
  bool hasContent_ = false;
  SellCta cta_;
  QVBoxLayout* outer_;
  QWidget* header_;
  CartAnchorPad* anchor_;
  KavroClippedText* title_;
  Badge* badge_;
  KavroGlyphTile* more_;
  TellerHeldStrip* held_;
  KavroGlyphTile* close_ = nullptr;
  QScrollArea* scroll_;
  QWidget* scrolled_;
  QVBoxLayout* scrolledColumn_;
  KeyedChildren* lines_;
  EmptyState* empty_;
  Footer* footer_;
  bool dropQueued_ = false;
  QString billRounds_;
};

}  // namespace kavro
