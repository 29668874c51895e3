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
#include "feature_items/combo_controller.h"
#include "feature_items/item_config.h"
#include "feature_items/item_sheet_chips.h"
#include "records/cart_place.h"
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
                             CartPlace place);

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

class ComboSheet : public QWidget {
 public:
  static constexpr int kMaxQty = ComboController::kMaxQty;

  ComboSheet(ComboDetail detail, ComboDraft draft, CartPlace place, QWidget* parent = nullptr);
  ~ComboSheet() override;

  ComboController& controller() { return controller_; }
  const ComboDetail& detail() const { return controller_.detail(); }
  QList<ComboPickInput> picks() const { return controller_.picks(); }
  const QList<ComboPick>& pickList() const { return controller_.pickList(); }
  int qty() const { return controller_.qty(); }
  const std::optional<ComboQuoteView>& quote() const { return controller_.quote(); }
  // The quote on screen answers the picks and quantity on screen.
  bool quoteFresh() const { return controller_.quoteFresh(); }
  bool saving() const { return controller_.saving(); }
  int quoteRequests() const { return controller_.quoteRequests(); }
  QString actionLabel() { return controller_.actionLabel(); }
  bool actionEnabled() const { return controller_.actionEnabled(); }
  const ComboChrome& chrome() const { return chrome_; }
  ItemSheetGroupCard* slotCard(const QString& slotId) const { return cards_.value(slotId); }
  ItemSheetHeader* header() const { return header_; }
  ItemSheetFooter* footer() const { return footer_; }

  // The taps, as the cards and the footer make them.
  void tapChoice(const QString& slotId, const QString& itemId) { controller_.tapChoice(slotId, itemId); }
  void more(quint64 serial) { controller_.more(serial); }
  void less(quint64 serial) { controller_.less(serial); }
  void setSize(quint64 serial, const ComboSizeOption& size) { controller_.setSize(serial, size); }
  void setQty(int qty) { controller_.setQty(qty); }
  void save();
  void customise(quint64 serial) { controller_.customise(serial); }

 private:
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
  ComboController controller_;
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
