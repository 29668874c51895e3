#pragma once
// The row of chips in the cart column's header: one per parked order of this till and one for the
// live order. A tap opens the order; a long press lifts the chip to put it elsewhere. The order the
// user chose lives as long as the state container and is merged with the changing list of orders:
// a new order goes next to its neighbour in time, a gone one drops out. Every chip is numbered by
// start time, whatever its place.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "state/provider.h"
#include "state/widget_ref.h"

namespace kavro {

class ReorderStrip;

// One chip.
struct HeldOrderTab {
  std::optional<QString> startedBy;  // who started a parked order, when shown (the folded list only)
  QString id;                        // the parked order's id; the live one: the cart's draft id or "__current__"
  QString startedAt;                 // ISO-8601 UTC, "" when not set; compared as text
  std::optional<QString> label;      // the order's name and/or table
  std::function<void()> onRename;    // none when renaming is not offered
  qint64 itemCount = 0;
  bool isCurrent = false;            // the live order
  std::function<void()> onOpen;
  std::function<void()> onDiscard;   // none when discarding is not offered
  QString renameLabel;               // what the rename and discard glyphs are called
  QString discardLabel;
};

enum class HeldChipStyle {
  full,    // every chip with a label shows it
  number,  // only the live chip shows its label; the others their number
};

// The user's order of tab ids, for the container's life; written only by a drop.
class HeldStripOrderNotifier : public Notifier<QStringList> {
 public:
  QStringList build(Ref& ref) override;
  QStringList setOrder(const QStringList& ids);
};

extern NotifierProvider<HeldStripOrderNotifier> heldStripOrderProvider;

// Tab id -> its number (from 1) by start stamp, compared as text; equal stamps keep their order.
QHash<QString, int> heldTabNumbers(const QList<HeldOrderTab>& tabs);

// The tabs in display order: the saved ids that are still there, in their saved order, with each
// new tab placed right after the tab before it in start order (the first one at the front). When two
// tabs share an id the later one (the live tab) is kept.
QList<HeldOrderTab> reconcileHeldTabs(const QStringList& saved, const QList<HeldOrderTab>& tabs);

// The ids after moving the tab at `from` of `shown` to `to` (its index after the move, clamped).
QStringList reorderedHeldIds(const QList<HeldOrderTab>& shown, int from, int to);

// One chip, painted: the name or "#" and the number, the glyph actions in their own targets.
class HeldChip;

class HeldOrdersStrip : public QWidget {
 public:
  static constexpr int kHeight = 44;

  HeldOrdersStrip(QList<HeldOrderTab> tabs, HeldChipStyle style, QWidget* parent = nullptr);
  ~HeldOrdersStrip() override;

  void setTabs(QList<HeldOrderTab> tabs, HeldChipStyle style);
  // The chips in display order.
  QList<HeldChip*> chips() const;
  ReorderStrip* row() const { return row_; }
  // What a drop does: saves the new order unless the chip stayed where it was.
  void handleReorder(int from, int to);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();

  WidgetRef ref_;
  QList<HeldOrderTab> tabs_;
  QList<HeldOrderTab> shown_;
  HeldChipStyle style_;
  ReorderStrip* row_;
};

class HeldChip : public QWidget {
 public:
  HeldChip(const HeldOrderTab& tab, int number, HeldChipStyle style, QWidget* parent = nullptr);
  // What the chip shows: the name, or "#" and the number.
  QString shownText() const { return shown_; }
  bool showsName() const { return showsName_; }
  const HeldOrderTab& tab() const { return tab_; }
  QWidget* body() const;
  QWidget* renameAct() const { return rename_; }
  QWidget* closeAct() const { return close_; }

 private:
  class Body;
  class Act;
  HeldOrderTab tab_;
  QString shown_;
  bool showsName_;
  Body* body_;
  QWidget* rename_ = nullptr;
  QWidget* close_ = nullptr;
};

}  // namespace kavro
