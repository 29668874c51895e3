#include "feature_checkout/loyalty_award.h"

namespace kavro {

LoyaltyAwardSheet::LoyaltyAwardSheet(QString, std::optional<QString>, std::optional<QString>, std::optional<QString>,
                                     QWidget* parent)
    : PendingPage(QStringLiteral("loyalty.add_points"), QStringLiteral("star"), QStringLiteral("loyalty-award-sheet"),
                  parent) {}

}  // namespace kavro
