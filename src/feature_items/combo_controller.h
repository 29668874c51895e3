#pragma once
// The combo sheet's picks and flows, apart from its widgets: the slots' rules for a tap, more, less
// and a size, the quantity, the quote the core prices every state of the picks with, the names of
// what customised picks carry, a pick's customisation and the save. What needs a person (a nudge, the
// item sheet, closing) goes through the views the sheet hands in, so the flows run without a widget.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/latest_call.h"
#include "feature_items/item_config.h"
#include "records/cart_place.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

// One pick with an identity of its own: two picks with equal fields stay two.
struct ComboPick {
  quint64 serial = 0;
  ComboPickInput input;
};

// The slot as a group card's group: its choices as add-ons priced by their up-charge.
AddonGroup slotGroup(const ComboSlotDetail& slot);
// The size a pick is made in: its own, else the choice's default.
std::optional<QString> effectiveSize(const ComboPickInput& pick, const ComboChoiceDetail& choice);
// The first need of the slot's needs for this pick.
std::optional<ComboPickNeed> needOf(const QList<ComboPickNeed>& needs, const ComboPickInput& pick);
// Sizes to choose, a customisable choice, or a need: the pick shows its details.
bool pickWarrantsDetails(const ComboSlotDetail& slot, const ComboPickInput& pick, const QList<ComboPickNeed>& needs);
// The pick's add-ons by name ("Oat milk", "Extra shot ×2"; unknown ones left out), then its note,
// joined with " · ".
QString pickDetailsLine(const ComboPickInput& pick, const QList<ItemAddonView>& addons);

// What the flows ask of the sheet.
struct ComboViews {
  // A tap the slot has no room for: a nudge, and nothing changes.
  std::function<void()> refuse;
  // The pick's item sheet: the pick as customised there, none when dismissed.
  std::function<QCoro::Task<std::optional<ComboPickInput>>(ItemSheetArgs args)> customise;
  // The line is saved: the sheet closes.
  std::function<void()> close;
};

class ComboController {
 public:
  static constexpr int kMaxQty = 99;

  // `ref` reaches the hub and outlives the controller; `changed` runs after every change the sheet
  // shows (the sheet builds again in the next frame).
  ComboController(WidgetRef& ref, ComboDetail detail, ComboDraft draft, CartPlace place,
                  ComboViews views, std::function<void()> changed);
  ~ComboController();
  ComboController(const ComboController&) = delete;
  ComboController& operator=(const ComboController&) = delete;

  const ComboDetail& detail() const { return detail_; }
  const ComboDraft& draft() const { return draft_; }
  const CartPlace& place() const { return place_; }
  QList<ComboPickInput> picks() const;
  const QList<ComboPick>& pickList() const { return picks_; }
  QList<ComboPick> picksOf(const QString& slotId) const;
  int qty() const { return qty_; }
  const std::optional<ComboQuoteView>& quote() const { return quote_; }
  // The needs of the quote on screen, fresh or not.
  QList<ComboPickNeed> needs() const;
  // The quote on screen answers the picks and quantity on screen.
  bool quoteFresh() const { return fresh_; }
  bool saving() const { return saving_; }
  int quoteRequests() const { return quoteRequests_; }
  // The names of the item's add-ons, once read.
  QList<ItemAddonView> addonNames(const QString& itemId) const { return addonNames_.value(itemId); }
  QString actionLabel();
  bool actionEnabled() const;
  const ComboChoiceDetail* choiceOf(const ComboSlotDetail& slot, const QString& itemId) const;

  // The first quote, and the names of what customised picks carry.
  void start();

  void tapChoice(const QString& slotId, const QString& itemId);
  void more(quint64 serial);
  void less(quint64 serial);
  void setSize(quint64 serial, const ComboSizeOption& size);
  void setQty(int qty);
  // Saves the line with the note as typed (trimmed; none when blank), once.
  void save(const QString& note);
  // Runs after a pick is added with customise-on-pick and from the customise button.
  void customise(quint64 serial);

 private:
  const ComboSlotDetail* slotOf(const QString& slotId) const;
  const ComboPick* pickBySerial(quint64 serial) const;
  qint64 countOf(const QString& slotId) const;
  ComboPick fresh(const ComboSlotDetail& slot, const ComboChoiceDetail& choice);
  void addPick(const ComboSlotDetail& slot, const ComboChoiceDetail& choice, QList<ComboPick> base);
  void replace(quint64 serial, std::optional<ComboPickInput> next);
  void setPicks(QList<ComboPick> picks);
  void requote();
  QCoro::Task<> requoteTask();
  QCoro::Task<> saveTask(std::optional<QString> note);
  QCoro::Task<> customiseTask(quint64 serial);
  QCoro::Task<> loadAddonNames(QString itemId);
  void changed();

  WidgetRef& ref_;
  ComboDetail detail_;
  ComboDraft draft_;
  CartPlace place_;
  ComboViews views_;
  std::function<void()> changed_;
  QList<ComboPick> picks_;
  quint64 nextSerial_ = 1;
  int qty_ = 1;
  std::optional<ComboQuoteView> quote_;
  bool fresh_ = false;
  bool saving_ = false;
  int quoteRequests_ = 0;
  LatestCall quotes_;
  QHash<QString, QList<ItemAddonView>> addonNames_;
  AliveGuard alive_;
};

// The meal an item becomes: a cart line's (`lineKey` on `place`'s cart), else the item as configured;
// the core's refusal as the person reads it in its place.
struct MealDraft {
  std::optional<ComboDraft> draft;
  std::optional<QString> refusal;
};
QCoro::Task<MealDraft> lineMealDraft(WidgetRef& ref, CartPlace place, QString lineKey);
QCoro::Task<MealDraft> itemMealDraft(WidgetRef& ref, QString itemId, ItemConfigState config,
                                     std::optional<QString> notes);

// How a combo opens: its detail and the draft to start from (the one given, else the core's new one,
// else an empty one); none when the combo cannot be had, said in a toast.
struct ComboOpening {
  ComboDetail detail;
  ComboDraft draft;
};
std::optional<ComboOpening> openCombo(WidgetRef& ref, const QString& comboId, std::optional<ComboDraft> draft);

}  // namespace kavro
