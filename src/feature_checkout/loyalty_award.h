#pragma once
// The sheet that adds loyalty points to a finished sale. Until the loyalty capture is built it says
// that its screen comes later and does nothing; its owner replaces it here, keeping the signature.

#include <QString>

#include <optional>

#include "feature_checkout/pending_page.h"

namespace kavro {

class LoyaltyAwardSheet : public PendingPage {
 public:
  LoyaltyAwardSheet(QString occurredAt, std::optional<QString> orderId, std::optional<QString> receiptId,
                    std::optional<QString> memberId, QWidget* parent = nullptr);
};

}  // namespace kavro
