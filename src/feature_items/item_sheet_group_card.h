#pragma once
// One option group on the item sheet (and each slot of the combo sheet): a head that opens and closes
// the card (title, required, maximum and count chips, chevron, rule line, summary while closed), then
// a search box for long groups and the painted chips in a wrap. The card holds no picks: every tap
// leaves through the actions it is given and the owner passes the new picks back in with setInputs.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "feature_items/item_sheet_chips.h"
#include "state/widget_ref.h"

namespace kavro {

class AnimatedHeight;
class FlowLayout;
class SearchableChipWrap;
class StatusChip;

struct GroupCardActions {
  std::function<void(const QString&)> onPick;       // a one-choice group's chip
  std::function<void(const QString&)> onToggle;     // an unpicked chip of a multi-choice group
  std::function<void(const QString&)> onIncrement;  // a quantity chip's plus
  std::function<void(const QString&)> onDecrement;  // a quantity chip's minus
};

struct GroupCardOptions {
  QString currency;
  bool highlighted = false;
  std::optional<QString> ruleText = {};
  std::function<QString(const QString& addonId)> chipKeyOf = {};
  QWidget* trailing = nullptr;  // taken over; stays visible while the card is closed
};

class ItemSheetGroupCard : public QWidget {
 public:
  ItemSheetGroupCard(GroupCardInputs inputs, GroupCardActions actions, GroupCardOptions options,
                     QWidget* parent = nullptr);
  ~ItemSheetGroupCard() override;

  // New picks (and group) from the owner; the open flag and the search text stay.
  void setInputs(GroupCardInputs inputs);
  const GroupCardInputs& inputs() const { return inputs_; }
  // Turning on opens a closed card; turning off leaves it as it is.
  void setHighlighted(bool on);

  bool expanded() const { return expanded_; }
  void toggleExpanded();
  bool hasSearch() const;
  void setSearchText(const QString& text);
  // How often the chip wrap was rebuilt (a keystroke rebuilds it alone).
  int chipRebuilds() const;
  int headRebuilds() const { return headRebuilds_; }
  QString summaryText() const;
  const StatusChip* requiredChip() const { return requiredChip_; }
  // The height the body takes now (it moves while the card opens or closes).
  int bodyHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Head;
  void rebuildHead();
  void rebuildChips();
  void fillChips(QWidget* host, FlowLayout& wrap, const QString& search);
  void placeBody(bool animate);
  QString tr(const char* key);

  WidgetRef ref_{this, [] {}};
  GroupCardInputs inputs_;
  GroupCardActions actions_;
  GroupCardOptions options_;
  bool expanded_ = false;
  bool shownExpanded_ = false;  // where the chevron last stood
  int headRebuilds_ = 0;

  Head* head_ = nullptr;
  StatusChip* requiredChip_ = nullptr;
  AnimatedHeight* bodyFrame_ = nullptr;
  QWidget* body_ = nullptr;
  SearchableChipWrap* chips_ = nullptr;
};

}  // namespace kavro
