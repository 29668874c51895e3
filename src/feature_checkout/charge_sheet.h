#pragma once
// The one way into a charge: `showCharge` opens the charge sheet for a cart, a table bill or an online
// order (a centred dialog on a tablet without a side panel, else a large sheet, which is a panel page
// inside a panel host) and answers the outcome as soon as it is known, none when the sheet closed
// without a charge. Every charge's done view offers the same actions (its way to the printer settings
// is app_core's `printerSettingsProvider`, over `context`). The checkout holder stays alive until that outcome has been read, so a charge
// already sent when the sheet went away still comes back.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_core/act_clearance.h"
#include "feature_checkout/charge_controller.h"
#include "feature_checkout/checkout_state.h"
#include "state/widget_ref.h"
#include "toolkit/animation_controller.h"

class QScrollArea;

namespace kavro {

enum class DoneCardResult;  // done_view.h
class CashSection;
class ChargeHeader;
class ChargeHero;
class ChargeReadout;
class CheckoutNotifier;
class KavroBridge;
class KavroMoneyBar;
class KavroRoleText;
class MethodsRow;
class NoticeBanner;
class QuietRows;
class SplitAllocator;

struct ShowChargeActions {
  // After the done card or page has closed, with the outcome and how it closed.
  std::function<void(const ChargeOutcome&, DoneCardResult)> onDone = nullptr;
};

QCoro::Task<std::optional<ChargeOutcome>> showCharge(QWidget* context, ChargeTarget target,
                                                     ShowChargeActions actions = {});

// The dialog's fixed height and largest width on a screen of `screen` with a keyboard `keyboard` high.
QSizeF chargeDialogSize(QSizeF screen, qreal keyboard);

// Asks before the attached loyalty member is taken off the charge; `clear` runs only on yes.
QCoro::Task<> confirmRemoveMember(QWidget* context, KavroBridge& core, std::function<void()> clear);

class ChargeSheet : public QWidget {
 public:
  explicit ChargeSheet(ChargeTarget target, QWidget* parent = nullptr);
  ~ChargeSheet() override;

  const ChargeTarget& target() const { return target_; }
  bool resolved() const { return resolved_; }
  bool isTabletArrangement() const { return tablet_; }
  // Whether a polite close may go ahead now.
  bool allowsPop() const;

  // The charge button's and the exact tile's actions, through the gate.
  QCoro::Task<> chargeGated();
  QCoro::Task<> chargeExactGated();
  // The discount row's action: the bill picker for a bill, the cart discount sheet for a cart;
  // nothing for an online order, which takes no discount.
  QCoro::Task<> pickDiscount();

  ChargeHeader* header() const { return header_; }
  ChargeHero* hero() const { return hero_; }
  ChargeReadout* readout() const { return readout_; }
  CashSection* cashSection() const { return cash_; }
  MethodsRow* methodsRow() const { return methods_; }
  SplitAllocator* splitAllocator() const { return split_; }
  NoticeBanner* errorBanner() const { return banner_; }
  KavroMoneyBar* chargeBar() const { return bar_; }
  KavroRoleText* singleMethodHint() const { return single_; }
  QuietRows* quietRows() const { return quiet_; }
  QScrollArea* mainScroll() const { return scroll_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void arrange(bool tablet);
  void resolve(const ChargeOutcome& outcome);
  void revealFoot();
  // On the phone: scrolls the least that shows the tendered field whole (after the next frame).
  void revealTendered();
  // The least scroll value that shows the whole tendered field, from where things stand now.
  int tenderedScroll() const;
  int footScroll() const;
  void closeTapped();
  ChargeViews views();
  void wireQuietRows();

  ChargeTarget target_;
  WidgetRef ref_;
  ChargeController acts_;
  bool opened_ = false;
  bool arranged_ = false;
  bool tablet_ = false;
  bool resolved_ = false;
  AliveGuard alive_;
  AnimationController scrollAnimation_;
  int scrollFrom_ = 0;
  bool revealingTendered_ = false;  // the scroll goes to the tendered field, else to the foot
  bool keepSwitch_ = false;         // going to the foot, the Single/Split switch stays in view
  bool cashShown_ = false;
  std::optional<std::tuple<qint64, bool, bool, std::optional<QString>>> footKey_;

  QWidget* body_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  ChargeHeader* header_ = nullptr;
  ChargeHero* hero_ = nullptr;
  ChargeReadout* readout_ = nullptr;
  CashSection* cash_ = nullptr;
  MethodsRow* methods_ = nullptr;
  SplitAllocator* split_ = nullptr;
  NoticeBanner* banner_ = nullptr;
  KavroMoneyBar* bar_ = nullptr;
  KavroRoleText* single_ = nullptr;
  QuietRows* quiet_ = nullptr;
};

}  // namespace kavro
