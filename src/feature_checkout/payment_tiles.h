#pragma once
// How a charge is paid: a tile per payment method with the single/split switch, and the split
// allocator that shares the total out over the methods. They hold no state: the checkout holder keeps
// the choice and the legs, and every view here is updated in place from its state.

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "core_bridge/generated/api/catalog.h"
#include "design_system/glyphs.h"
#include "toolkit/painted_control.h"
#include "design_system/clipped_text.h"

namespace kavro {

class FlowLayout;
class KavroAmountField;
class KavroButton;
class TactileScale;
struct CheckoutState;
template <class T>
class KavroSegmented;

using Translate = std::function<QString(const QString&)>;

// The glyph of a payment method's free icon key (any case).
KavroGlyph paymentGlyph(const QString& icon);
// The key of a method's kind word: cash for a cash method whatever its icon, else by its icon.
QString kindLabelKey(const PaymentMethodView& method);
QString kindLabel(const PaymentMethodView& method, const Translate& translate);
// Whether the kind word says more than the name (compared trimmed and without case).
bool kindLabelShown(const QString& name, const QString& kindText);

// One payment method: glyph on a badge, name, kind word when it says more, check when selected; the
// method's own colour fills it when selected.
class MethodTile : public PaintedControl {
 public:
  MethodTile(PaymentMethodView method, QString kindText, QWidget* parent = nullptr);
  void setMethod(const PaymentMethodView& method, const QString& kindText);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  const PaymentMethodView& method() const { return method_; }
  bool showsKind() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintContent(QPainter& painter) override;

 private:
  void announce();
  PaymentMethodView method_;
  QString kind_;
  ClippedLabel name_;
  ClippedLabel kindText_;
  bool selected_ = false;
  TactileScale* tactile_;
};

// The method tiles (hidden in split mode) and, when the state can split, the single/split switch.
class MethodsRow : public QWidget {
 public:
  MethodsRow(std::function<void(const MethodId&)> onSelect, std::function<void()> onToggleSplit,
             QWidget* parent = nullptr);
  void update(const CheckoutState& state, const Translate& translate);
  // The tiles shown now, in the state's order.
  QList<MethodTile*> tiles() const;
  // The switch, or null when the state cannot split.
  QWidget* splitSwitch() const;

 private:
  std::function<void(const MethodId&)> onSelect_;
  std::function<void()> onToggleSplit_;
  QWidget* tilesBox_;
  FlowLayout* flow_;
  QHash<MethodId, MethodTile*> tiles_;
  QList<MethodId> order_;
  KavroSegmented<bool>* switch_;
};

// One leg of the split: the method's name, its amount and the rest-here button, side by side from
// 460 wide, else the name above the field and button.
class SplitLegRow : public QWidget {
 public:
  static constexpr int kWideFrom = 460;
  SplitLegRow(const MethodId& methodId, const QString& currency, std::function<void(const MethodId&, qint64)> onAmount,
              std::function<void(const MethodId&)> onRest, QWidget* parent = nullptr);
  void update(const QString& name, qint64 amountMinor, const QString& restLabel, bool restEnabled);
  bool isWide() const { return wide_; }
  KavroAmountField* field() const { return field_; }
  KavroButton* restButton() const { return rest_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool wide);
  MethodId methodId_;
  KavroClippedText* name_;
  KavroAmountField* field_;
  KavroButton* rest_;
  bool wide_ = false;
  bool arranged_ = false;
};

// The legs, one per payment method in the state's order, then what is left to allocate.
class SplitAllocator : public QWidget {
 public:
  SplitAllocator(std::function<void(const MethodId&, qint64)> onAmount, std::function<void(const MethodId&)> onRest,
                 QWidget* parent = nullptr);
  void update(const CheckoutState& state, const QString& remainingLabel, const QString& restLabel);
  SplitLegRow* row(const MethodId& methodId) const { return rows_.value(methodId); }
  // Success when nothing is left, else warning.
  bool remainderSettled() const { return settled_; }

 private:
  class RemainingBar;
  std::function<void(const MethodId&, qint64)> onAmount_;
  std::function<void(const MethodId&)> onRest_;
  QWidget* rowsBox_;
  QHash<MethodId, SplitLegRow*> rows_;
  QList<MethodId> order_;
  QString currency_;
  RemainingBar* remaining_;
  bool settled_ = false;
};

}  // namespace kavro
