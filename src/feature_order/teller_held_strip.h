#pragma once
// The parked orders strip in the cart column's header: one tab per parked order of this till, then
// the live order when the cart has lines, on the held orders tab strip, or folded into one pill that
// opens a numbered list where the header is narrow. From it a parked order is opened, renamed, moved
// to a table or discarded (after a confirmation and, when the core asks, a manager's PIN); the live
// order is renamed, given a customer or parked onto a table. It holds no state of its own: the hub's
// parked orders and the cart are the truth.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_core/act_clearance.h"
#include "core_bridge/generated/api/cart.h"
#include "feature_order/held_orders_strip.h"
#include "feature_order/held_strip_controller.h"
#include "records/cart_place.h"
#include "state/widget_ref.h"

namespace kavro {

struct CartState;

// What each tab does, bound by the strip.
struct TellerTabActions {
  std::function<std::function<void()>(const DraftView&)> open;
  std::function<std::function<void()>(const DraftView&)> rename;
  std::function<std::function<void()>(const DraftView&)> discard;
  std::function<void()> renameLive;
};

// One tab per parked order in the hub's order (no rename or discard on a locked one), then the live
// order when the cart has lines: its id the cart's draft id, else "__current__".
QList<HeldOrderTab> tellerHeldTabs(const QList<DraftView>& drafts, const CartState& cart,
                                   const std::optional<QString>& liveTableLabel,
                                   const std::function<QString(const QString&)>& tr, const TellerTabActions& acts);

// The live order's sheet: its name, its customer and a move onto a table. Completes when it closed.
QCoro::Task<> editLiveOrderName(QWidget* context, WidgetRef& ref, CartPlace place);

class TellerHeldStrip : public QWidget {
 public:
  TellerHeldStrip(CartPlace place, HeldChipStyle style, bool folded, QWidget* parent = nullptr);
  ~TellerHeldStrip() override;

  void setLook(HeldChipStyle style, bool folded);
  // The style and the fold for a width, asked again whenever the strip's width changes.
  using LookForWidth = std::function<std::pair<HeldChipStyle, bool>(int width)>;
  void setLookForWidth(LookForWidth look);
  const QList<HeldOrderTab>& tabs() const { return tabs_; }
  HeldOrdersStrip* strip() const { return strip_; }
  QWidget* foldedPill() const;
  QString foldedSummary() const;
  int builds() const { return builds_; }

  // The actions each parked tab is bound to.
  QCoro::Task<> openDraft(DraftView draft);
  QCoro::Task<> renameDraft(DraftView draft);
  QCoro::Task<> confirmDiscard(DraftView draft);
  // The approval step of a discard: the manager's sheet with the decision's message.
  ApprovalAsker askManagerFor(DraftView draft);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Folded;
  void rebuild();
  void openList();
  HeldStripViews views();
  QCoro::Task<std::optional<QString>> askName(DraftView draft);
  QCoro::Task<bool> askDiscard(DraftView draft);

  WidgetRef ref_;
  CartPlace place_;
  HeldChipStyle style_;
  bool folded_;
  LookForWidth lookForWidth_;
  QList<HeldOrderTab> tabs_;
  HeldOrdersStrip* strip_;
  Folded* pill_;
  int builds_ = 0;
  HeldStripController acts_;
};

// The body of the folded list's sheet: the tabs numbered and sorted by number, the live one
// highlighted; every action closes the sheet first.
class ParkedList : public QWidget {
 public:
  ParkedList(QString title, QString renameLabel, QString discardLabel, QList<HeldOrderTab> tabs,
             QWidget* parent = nullptr);
  // The rows' tabs in the order shown.
  const QList<HeldOrderTab>& rows() const { return rows_; }

 private:
  class Row;
  QList<HeldOrderTab> rows_;
};

}  // namespace kavro
