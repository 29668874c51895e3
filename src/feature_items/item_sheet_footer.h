#pragma once
// The foot of the item sheet and the combo sheet: the summary strip, the total that opens a price
// breakdown, the quantity stepper and the main button (which guides to what is missing while it is
// not ready, and pulses once when it becomes ready). They show what the sheet passes in and call the
// sheet's actions; their only own state is whether the breakdown is open.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/function_ref.h"
#include "core_bridge/generated/api/catalog.h"
#include "feature_items/item_config.h"
#include "toolkit/animation_controller.h"
#include "toolkit/painted_control.h"
#include "toolkit/painted_control.h"

class QHBoxLayout;
class QScrollArea;

namespace kavro {

class AnchoredPopover;
class KavroButton;
class TotalWithBreakdown;

// ---- the price breakdown -----------------------------------------------------------------------------

struct BreakdownRow {
  QString label;
  QString amount;  // empty for the divider
  bool strong = false;
  bool divider = false;
  bool operator==(const BreakdownRow&) const = default;
};
// Title, base, the size row when it changes the price, the preview's rows (signed), the divider, the
// unit price and the line total.
QList<BreakdownRow> breakdownRows(const LinePreviewView& preview, const QString& currency, const QString& locale,
                                  FunctionRef<QString(const QString&)> tr);

class ItemPriceBreakdown : public QWidget {
 public:
  static constexpr qreal kWidth = 320;
  // Room around the card for its shadow.
  static const QMargins kShadowRoom;

  ItemPriceBreakdown(LinePreviewView preview, QString currency, QWidget* parent = nullptr);
  const QList<BreakdownRow>& rows() const { return rows_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal cardHeight() const;
  QList<BreakdownRow> rows_;
};

// ---- the total ---------------------------------------------------------------------------------------

// The label and the amount on the soft tint; a new amount text cross-fades in over the old one.
class GrandTotalBlock : public QWidget {
 public:
  explicit GrandTotalBlock(QWidget* parent = nullptr);
  void setData(const QString& label, qint64 amountMinor, const QString& currency);
  QString label() const { return label_; }
  QString amountText() const { return amount_; }
  // 1 when the new text shows alone.
  double fade() const { return fade_.value(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  QString amount_;
  QString outgoing_;
  AnimationController fade_;
};

// The total, which opens the breakdown above it while a preview exists ("item-total").
// The total; with a preview a button whose tap shows how the price is made.
class TotalWithBreakdown : public PaintedControl {
 public:
  explicit TotalWithBreakdown(QWidget* parent = nullptr);
  ~TotalWithBreakdown() override;
  void setData(std::optional<LinePreviewView> preview, QString currency, const QString& label, qint64 totalMinor);
  GrandTotalBlock* block() const { return block_; }
  AnchoredPopover& popover() const { return *popover_; }
  bool isTappable() const { return preview_.has_value(); }

 protected:
  void paintContent(QPainter&) override {}

 private:
  std::optional<LinePreviewView> preview_;
  QString currency_;
  GrandTotalBlock* block_;
  AnchoredPopover* popover_;
};

// ---- the summary strip -------------------------------------------------------------------------------

using ItemSummaryWord = SummaryWord;

// "item-summary-<kind>-<ref>": the word's label (a tap reveals what made it) and, when it can be
// taken away, a remove button ("item-summary-remove-<ref>").
class SummaryChip : public QWidget {
 public:
  SummaryChip(const ItemSummaryWord& word, QWidget* parent = nullptr);
  PaintedControl* labelArea() const { return label_; }
  PaintedControl* removeButton() const { return remove_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PaintedControl* label_;
  PaintedControl* remove_ = nullptr;
};

// A sideways scrolling strip of summary chips ("item-summary").
class ItemSummaryLine : public QWidget {
 public:
  explicit ItemSummaryLine(QWidget* parent = nullptr);
  void setWords(QList<ItemSummaryWord> words);
  QList<SummaryChip*> chips() const;

 private:
  QList<ItemSummaryWord> words_;
  QScrollArea* scroll_;
  QWidget* strip_;
  QHBoxLayout* row_;
};

// ---- the stepper and the main button -----------------------------------------------------------------

// A 44 round minus or plus; never disabled.
class StepButton : public PaintedControl {
 public:
  StepButton(const QString& glyph, std::function<void()> onTap, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {44, 44}; }

 protected:
  void paintContent(QPainter& painter) override;

 private:
  QString glyph_;
};

// The main button's emphasis while it is ready: one pulse to 1.04 and back over 600 ms each time it
// becomes active (still under reduced motion), and a glow around it while active. The glow is a
// sibling painted under the button, so it may spill past the button's box.
class AddEmphasis : public QObject {
 public:
  explicit AddEmphasis(PaintedControl* child);
  ~AddEmphasis() override;
  void setActive(bool active);
  bool isActive() const { return active_; }
  // The scale painted now.
  qreal scale() const;
  bool glowShown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Glow;
  void placeGlow();

  PaintedControl* child_;
  bool active_ = false;
  AnimationController t_;
  QPointer<Glow> glow_;  // the button's parent may delete it first
};

// A tap area over a button that cannot act: a tap gives the selection pulse and guides.
class DisabledTap : public QWidget {
 public:
  DisabledTap(QWidget* button, std::function<void()> onTap);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

struct ItemSheetFooterData {
  bool emphasize = false;
  std::function<void()> onDisabledTap;      // none: a tap on the disabled button does nothing
  std::function<void()> onActionLongPress;  // none: no long press
  std::optional<QList<ItemSummaryWord>> summary;
  std::optional<LinePreviewView> preview;
  QString actionKey;
  QString currency;
  qint64 totalMinor = 0;
  std::optional<QString> totalLabel;  // none: "order.total"
  bool showQty = true;
  QString actionLabel;
  bool ready = false;
  bool busy = false;
  int qty = 1;
  std::function<void()> onMinus;
  std::function<void()> onPlus;
  std::function<void()> onAction;
};

class ItemSheetFooter : public QWidget {
 public:
  explicit ItemSheetFooter(QWidget* parent = nullptr);
  ~ItemSheetFooter() override;
  void setData(ItemSheetFooterData data);
  // Shown under the total (the combo's saving line); taken over. None removes it.
  void setNote(QWidget* note);

  const ItemSheetFooterData& data() const { return data_; }
  ItemSummaryLine* summary() const { return summary_; }
  TotalWithBreakdown* total() const { return total_; }
  KavroButton* actionButton() const { return action_; }
  AddEmphasis& emphasis() const { return *emphasis_; }
  DisabledTap* disabledTap() const { return guide_; }
  StepButton* minus() const { return minus_; }
  StepButton* plus() const { return plus_; }
  QWidget* qtyGap() const { return qtyGap_; }
  QString qtyText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Qty;
  ItemSheetFooterData data_;
  ItemSummaryLine* summary_;
  TotalWithBreakdown* total_;
  QWidget* noteSlot_;
  QWidget* note_ = nullptr;
  StepButton* minus_;
  Qty* qty_;
  StepButton* plus_;
  QWidget* qtyGap_;
  KavroButton* action_;
  AddEmphasis* emphasis_;
  DisabledTap* guide_;
};

}  // namespace kavro
