#pragma once
// The item configuration sheet: the header, a scrolling body (recipe, sizes, option groups, show-all,
// optionals, steps, note) and the footer, all from the sheet's configuration holder. It takes the
// keyboard (quantity digits in three scripts, plus and minus, Enter to guide or add, Escape), guides
// to the first open group, commits and flies the line to the cart, offers the item's last
// configuration and the meal upgrade. It closes with nothing after an add, an update or Escape, with
// a ComboPickInput after customising a combo's pick, and with a ComboDraft after a meal upgrade.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <optional>
#include <variant>

#include "feature_items/item_config.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

class QKeyEvent;
class QScrollArea;

namespace kavro {

class AnimatedHeight;
class ItemSheetChip;
class ItemSheetFooter;
class ItemSheetHeader;
class KavroSectionHeader;
class KavroTextController;
class KeyedChildren;
class OptionalsSection;
class ScrollBarAnimation;
class ShowAllToggle;
class StepList;

// The quantity a key sets: "1" … "9" in ASCII, Arabic-Indic or Extended Arabic-Indic digits from the
// key's text, else the digit keys; none for zero and anything else.
std::optional<int> quantityDigitOf(const QKeyEvent& event);

class ItemDetailSheet : public QWidget {
 public:
  // `args` (made with ItemSheetArgs::make) keys the sheet's configuration holder for its whole life.
  explicit ItemDetailSheet(ItemSheetArgs args, QWidget* parent = nullptr);
  ~ItemDetailSheet() override;

  const ItemSheetArgs& args() const { return args_; }
  ItemConfigNotifier& config();
  ItemSheetHeader* header() const { return header_; }
  ItemSheetFooter* footer() const { return footer_; }
  QWidget* keyNode() const { return keys_; }
  QWidget* groupRow(const QString& groupId) const;
  QScrollArea* body() const { return scroll_; }
  KavroTextController& notes() const { return *notes_; }
  std::optional<QString> guided() const { return guided_; }
  const std::optional<LastItemConfig>& last() const { return last_; }
  bool inPanelPage() const;

  // The key node's handler: true when the key was handled.
  bool onKey(const QKeyEvent& event);
  void guideTo(const AddonGroup& group);
  QCoro::Task<> commit(bool stay = false);
  QCoro::Task<> makeItAMeal();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void rebuild();
  void rebuildSizes(const ItemConfigState& state, const QString& currency);
  void reveal(const std::function<bool(const QWidget*)>& test);
  void claimKeys();
  void reclaimKeys(QWidget* now);
  bool typing() const;
  bool onScreen() const;
  void answered(const AddonGroup& group);
  void close(std::any result = {});

  WidgetRef ref_;
  ItemSheetArgs args_;
  std::optional<LastItemConfig> last_;
  // The meal offer for the choices last asked about: a rebuild with the same choices does not ask again.
  struct OfferAsked {
    std::optional<QString> size;
    QList<AddonSelection> addons;
    QStringList optionals;
    bool operator==(const OfferAsked&) const = default;
  };
  std::optional<OfferAsked> offerAsked_;
  std::optional<MealOffer> offer_;
  KavroTextController* notes_ = nullptr;
  std::optional<QString> guided_;
  Timer guideTimer_;
  Timer guideRebuild_;
  QList<AddonGroup> groups_;
  std::optional<AddonGroup> firstOpen_;
  bool wired_ = false;
  bool started_ = false;
  bool closing_ = false;

  QWidget* keys_ = nullptr;
  ItemSheetHeader* header_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  AnimatedHeight* recipe_ = nullptr;
  QWidget* sizes_ = nullptr;
  KavroSectionHeader* sizeHeader_ = nullptr;
  QWidget* sizeRow_ = nullptr;
  QList<ItemSheetChip*> sizeChips_;
  KeyedChildren* groupColumn_ = nullptr;
  ShowAllToggle* showAll_ = nullptr;
  bool shownShowAll_ = false;
  QList<ComputedRecipeLineView> shownRecipe_;  // what the recipe panel shows now
  QWidget* showAllSlot_ = nullptr;
  OptionalsSection* optionals_ = nullptr;
  QWidget* steps_ = nullptr;
  KavroSectionHeader* notesHeader_ = nullptr;
  ItemSheetFooter* footer_ = nullptr;
  ScrollBarAnimation* scroller_ = nullptr;
  QMetaObject::Connection focusWatch_;
};

// Opens the sheet over `context` (a hugging bottom sheet, or a panel page where a panel host
// exists), under the cart anchors of `context` so the added line flies to the cart. `key`, when given,
// names the sheet (the combo sheet's "customise-sheet-" and the item id).
QCoro::Task<std::optional<ItemSheetResult>> showItemDetailSheet(QWidget* context, ItemSheetArgs args,
                                                                QString key = {});

}  // namespace kavro
