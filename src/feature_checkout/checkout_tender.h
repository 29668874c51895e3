#pragma once
// The tender the user edits: the method, the cash tendered, the split legs (the core fills the
// automatic one), the tip and the waived service charge.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "feature_checkout/checkout_part.h"
#include "feature_checkout/checkout_state.h"

namespace kavro {

class CheckoutTender : public CheckoutPart {
 public:
  explicit CheckoutTender(CheckoutHolder& holder) : CheckoutPart(holder) {}

  void selectMethod(const MethodId& methodId);
  void setTendered(qint64 amountMinor);
  void toggleSplit();
  void setSplitAmount(const MethodId& methodId, qint64 amountMinor);
  void fillSplitRest(const MethodId& methodId);
  // Re-fills the automatic split leg after the total changed for another reason than the legs.
  void refillSplit();
  void setTip(qint64 amountMinor);
  void setTipMethod(const MethodId& methodId);
  void openTip();
  void closeTip();
  void setWaiveService(bool waive);

  // A new start forgets which legs were touched.
  void reset();

 private:
  void setLeg(const MethodId& methodId, qint64 amountMinor);
  void touch(const MethodId& methodId);
  QList<CheckoutSplit> allLegs() const;

  QList<MethodId> touchedLegs_;  // in the order first touched
  std::optional<MethodId> autoLeg_;
};

}  // namespace kavro
