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

  void selectMethod(const QString& methodId);
  void setTendered(qint64 amountMinor);
  void toggleSplit();
  void setSplitAmount(const QString& methodId, qint64 amountMinor);
  void fillSplitRest(const QString& methodId);
  // Re-fills the automatic split leg after the total changed for another reason than the legs.
  void refillSplit();
  void setTip(qint64 amountMinor);
  void setTipMethod(const QString& methodId);
  void openTip();
  void closeTip();
  void setWaiveService(bool waive);

  // A new start forgets which legs were touched.
  void reset();

 private:
  void setLeg(const QString& methodId, qint64 amountMinor);
  void touch(const QString& methodId);
  QList<CheckoutSplit> allLegs() const;

  QStringList touchedLegs_;  // in the order first touched
  std::optional<QString> autoLeg_;
};

}  // namespace kavro
