#pragma once
// The combo sheet builds one combo line: the teller fills each slot with the slot's choices, sets a
// size or customises a pick, sets how many and a note, and saves. The core prices every state of the
// picks (the quote); the sheet keeps the picks and shows the newest quote, and the main button acts
// only on a quote that answers the picks on screen.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/latest_call.h"
#include "feature_items/item_config.h"
#include "feature_items/item_sheet_chips.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

class QVBoxLayout;

namespace kavro {

class CartAnchors;
class ItemSheetFooter;
class ItemSheetGroupCard;
class ItemSheetHeader;
class KavroField;
class KavroSectionHeader;
class KavroTextController;

// Reads the combo, and a new draft when none is given, then opens the sheet under the anchors (a
// hugging sheet, or a panel page); without a detail it says "combo.unavailable" and opens nothing.
// Completes when the sheet has closed.
QCoro::Task<> showComboSheet(QWidget* context, CartAnchors* anchors, QString comboId, std::optional<ComboDraft> draft,
                             std::optional<QString> tableId);

// What the header and the footer show.
struct ComboChrome {
  QString title;
  std::optional<QString> subtitle;
  qint64 unitMinor = 0;  // the quote's each, else the combo's price
  QString badge;
  QString totalLabel;
  qint64 totalMinor = 0;           // the quote's total, else the price times the quantity
  std::optional<QString> saving;   // "combo.you_save" from a saving of 1 or more
  int qty = 1;
  QString actionLabel;
  bool ready = false;
  bool busy = false;
  bool operator==(const ComboChrome&) const = default;
};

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

class ComboSheet : public QWidget {
 public:
  static constexpr int kMaxQty = 99;

  ComboSheet(ComboDetail detail, ComboDraft draft, std::optional<QString> tableId, QWidget* parent = nullptr);
  ~ComboSheet() override;

  const ComboDetail& detail() const { return detail_; }
  QList<ComboPickInput> picks() const;
  const QList<ComboPick>& pickList() const { return picks_; }
  int qty() const { return qty_; }
  const std::optional<ComboQuoteView>& quote() const { return quote_; }
  // The quote on screen answers the picks and quantity on screen.
  bool quoteFresh() const { return fresh_; }
  bool saving() const { return saving_; }
  int quoteRequests() const { return quoteRequests_; }
  QString actionLabel();
  bool actionEnabled() const;
  const ComboChrome& chrome() const { return chrome_; }
  ItemSheetGroupCard* slotCard(const QString& slotId) const { return cards_.value(slotId); }
  ItemSheetHeader* header() const { return header_; }
  ItemSheetFooter* footer() const { return footer_; }

  // The taps, as the cards and the footer make them.
  void tapChoice(const QString& slotId, const QString& itemId);
  void more(quint64 serial);
  void less(quint64 serial);
  void setSize(quint64 serial, const ComboSizeOption& size);
  void setQty(int qty);
  void save();
  // Runs after a pick is added with customise-on-pick and from the customise button.
  void customise(quint64 serial);

 private:
  const ComboSlotDetail* slotOf(const QString& slotId) const;
  const ComboChoiceDetail* choiceOf(const ComboSlotDetail& slot, const QString& itemId) const;
  const ComboPick* pickBySerial(quint64 serial) const;
  QList<ComboPick> picksOf(const QString& slotId) const;
  qint64 countOf(const QString& slotId) const;
  ComboPick fresh(const ComboSlotDetail& slot, const ComboChoiceDetail& choice);
  void addPick(const ComboSlotDetail& slot, const ComboChoiceDetail& choice, QList<ComboPick> base);
  void replace(quint64 serial, std::optional<ComboPickInput> next);
  void setPicks(QList<ComboPick> picks);
  void requote();
  QCoro::Task<> requoteTask();
  QCoro::Task<> saveTask();
  QCoro::Task<> customiseTask(quint64 serial);
  QCoro::Task<> loadAddonNames(QString itemId);
  void placed();
  void rebuild();
  void makeCards();
  GroupCardInputs inputsFor(const ComboSlotDetail& slot);
  void rebuildSlots();
  void rebuildChrome();
  void scheduleRebuild();
  QWidget* pickDetails(const ComboSlotDetail& slot, const ComboPick& pick, QWidget* parent);
  QString money(qint64 minor) const;
  QString tr(const char* key);
  QString currency();

  WidgetRef ref_;
  ComboDetail detail_;
  ComboDraft draft_;
  std::optional<QString> tableId_;
  QList<ComboPick> picks_;
  quint64 nextSerial_ = 1;
  int qty_ = 1;
  std::optional<ComboQuoteView> quote_;
  bool fresh_ = false;
  bool saving_ = false;
  int quoteRequests_ = 0;
  LatestCall quotes_;
  QHash<QString, QList<ItemAddonView>> addonNames_;
  QString currency_;
  ComboChrome chrome_;
  Timer firstFrame_;
  Timer pendingRebuild_;

  ItemSheetHeader* header_ = nullptr;
  ItemSheetFooter* footer_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* slotsColumn_ = nullptr;
  QHash<QString, ItemSheetGroupCard*> cards_;
  QHash<QString, QWidget*> trailing_;
  KavroTextController* note_ = nullptr;
  KavroField* noteField_ = nullptr;
  KavroSectionHeader* notesHeader_ = nullptr;
};

}  // namespace kavro
