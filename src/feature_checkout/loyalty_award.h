#pragma once
// The sheet that adds a finished sale's loyalty credit to a member: it awards at once when a member
// was attached at the charge, else it asks for the member card or a phone number, and shows what the
// core answered. Closes with true from its done button.

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/loyalty.h"
#include "core_bridge/uitext.h"
#include "feature_checkout/loyalty_award_controller.h"
#include "state/widget_ref.h"
#include "toolkit/alive.h"

namespace kavro {

class KavroButton;
class KavroIcon;
class KavroRoleText;
class KavroSpinner;
class LoyaltyScanCapture;

class LoyaltyAwardSheet : public QWidget {
 public:
  // `receiptId` is a cart sale's, given only without `orderId`; `memberId` the member attached at the charge.
  LoyaltyAwardSheet(QString occurredAt, std::optional<OrderId> orderId, std::optional<OrderId> receiptId,
                    std::optional<QString> memberId, QWidget* parent = nullptr);
  ~LoyaltyAwardSheet() override;

  bool busy() const { return acts_.busy(); }
  const std::optional<UiText>& error() const { return acts_.error(); }
  const std::optional<LoyaltyAwardOutcome>& result() const { return acts_.result(); }
  // Nothing but the ring: the automatic award has not answered yet.
  bool pending() const;

  LoyaltyScanCapture* capture() const { return capture_; }
  KavroIcon* resultIcon() const { return icon_; }
  KavroRoleText* headline() const { return headline_; }
  KavroRoleText* detail() const { return detail_; }
  KavroButton* doneButton() const { return done_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> award(std::optional<QString> token, std::optional<QString> phone);
  void rebuild();

  bool started_ = false;
  AliveGuard alive_;
  WidgetRef ref_;
  LoyaltyAwardController acts_;

  KavroSpinner* pendingRing_;
  QWidget* asking_;
  KavroRoleText* title_;
  LoyaltyScanCapture* capture_;
  QWidget* answer_;
  KavroIcon* icon_;
  KavroRoleText* headline_;
  KavroRoleText* detail_;
  KavroButton* done_;
};

}  // namespace kavro
