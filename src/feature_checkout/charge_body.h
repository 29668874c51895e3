#pragma once
// The charge sheet's sections around its quiet rows: the header, the total with its breakdown line,
// the cash readout, the cash section with its tender tiles and amount field, and the reason a charge
// is blocked. Every section is a widget kept by the sheet and updated in place from the checkout state;
// all money arithmetic comes from the core through that state.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "feature_checkout/checkout_state.h"
#include "toolkit/painted_control.h"
#include "design_system/clipped_text.h"

namespace kavro {

class AnimatedMoneyText;
class KavroAmountField;
class KavroBridge;
class KavroGlyphTile;
class KavroRoleText;
class TactileScale;

using Translate = std::function<QString(const QString&)>;

// The target's part of the header: a strong part (codes and numbers, kept left to right), a plain
// part, and the second line (empty for none).
struct ChargeHeaderParts {
  QString strong;
  QString plain;
  QString subtitle;
  bool operator==(const ChargeHeaderParts&) const = default;
};
ChargeHeaderParts chargeHeaderParts(const ChargeTarget& target, const Translate& translate);

// The parts of the total's hint line in their order (empty: no line). `staff` is the cart's staff
// pool summary, when there is one.
QStringList chargeHintParts(const CheckoutState& state, const std::optional<CartStaffSummary>& staff,
                            const Translate& translate);

// Why the charge button is off, as a key; empty when it shows no reason.
QString chargeReasonKey(const CheckoutState& state);

// The header: "Charge · " and the target, a second line, and the close tile.
class ChargeHeader : public QWidget {
 public:
  ChargeHeader(std::function<void()> onClose, QWidget* parent = nullptr);
  void update(const ChargeTarget& target, const Translate& translate, bool closeEnabled);
  QString titleText() const;
  const ChargeHeaderParts& parts() const { return parts_; }
  KavroGlyphTile* closeTile() const { return close_; }

 private:
  class Title;
  Title* title_;
  KavroRoleText* subtitle_;
  KavroGlyphTile* close_;
  ChargeHeaderParts parts_;
};

// The total card: the tender's eyebrow, the animated total and the hint line.
class ChargeHero : public QWidget {
 public:
  explicit ChargeHero(bool tablet, QWidget* parent = nullptr);
  void update(const CheckoutState& state, const QStringList& hintParts, const Translate& translate);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool tablet_;
  KavroRoleText* eyebrow_;
  AnimatedMoneyText* total_;
  KavroRoleText* hint_;
};

// The tablet's cash readout: cash received, then change or short.
class ChargeReadout : public QWidget {
 public:
  explicit ChargeReadout(QWidget* parent = nullptr);
  void update(const CheckoutState& state, const Translate& translate);
  // "order.change" or "order.short_by"
  const QString& secondKey() const { return secondKey_; }
  // What the second row shows: none for "—".
  std::optional<qint64> secondAmount() const { return secondAmount_; }
  bool secondIsDanger() const { return danger_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KavroRoleText* receivedLabel_;
  AnimatedMoneyText* received_;
  KavroRoleText* receivedDash_;
  KavroRoleText* secondLabel_;
  AnimatedMoneyText* second_;
  KavroRoleText* secondDash_;
  QString secondKey_;
  std::optional<qint64> secondAmount_;
  bool danger_ = false;
};

// A tender tile: an amount (and a label), selected in ink, a spinner while busy.
class PresetTile : public PaintedControl {
 public:
  explicit PresetTile(QWidget* parent = nullptr);
  void setContent(const QString& amountText, const std::optional<QString>& label, bool selected, bool enabled,
                  bool busy);
  void setAction(std::function<void()> onTap);
  bool isSelected() const { return selected_; }
  bool isTileEnabled() const { return enabled_; }
  bool isBusy() const { return busy_; }
  const QString& amountText() const { return amount_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  void announce();
  qreal contentWidth() const;
  QString amount_;
  std::optional<QString> label_;
  ClippedLabel labelPiece_;
  bool selected_ = false;
  bool enabled_ = true;
  bool busy_ = false;
  std::function<void()> onTap_;
  TactileScale* tactile_;
  std::unique_ptr<class AnimationController> spin_;
};

// The cash section: the exact tile, the quick tenders in the core's order, the tendered amount and,
// on phones, the change block.
class CashSection : public QWidget {
 public:
  CashSection(bool phone, std::function<void(qint64)> onTendered, std::function<void()> onExact,
              QWidget* parent = nullptr);
  void update(const CheckoutState& state, const QList<CashQuickTenderView>& quick, const Translate& translate);
  PresetTile* exactTile() const { return exact_; }
  QList<PresetTile*> quickTiles() const { return quick_; }
  KavroAmountField* tenderedField() const { return field_; }
  // Called when the tendered field takes the focus (a tap or Tab).
  void setOnFieldFocus(std::function<void()> onFocus) { onFieldFocus_ = std::move(onFocus); }
  // Return in the cash field: the sale is charged as the charge button would.
  void setOnSubmit(std::function<void()> onSubmit) { onSubmit_ = std::move(onSubmit); }
  // The phone's change block, or null.
  QWidget* changeBlock() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeTiles(int quickCount);
  bool phone_;
  std::function<void(qint64)> onTendered_;
  std::function<void()> onExact_;
  std::function<void()> onFieldFocus_;
  std::function<void()> onSubmit_;
  class ChangeBlock;
  QWidget* header_;
  QWidget* tilesBox_;
  PresetTile* exact_;
  QList<PresetTile*> quick_;
  QWidget* fieldRow_;
  KavroAmountField* field_ = nullptr;
  QString currency_;
  ChangeBlock* change_ = nullptr;
  int placed_ = -1;
};

}  // namespace kavro
