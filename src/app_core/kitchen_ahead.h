#pragma once
// What the kitchen already has on paper of lines not yet sent: a line's chit, or the whole cart's,
// printed before the round went. The round's chits carry only what the kitchen lacks, so a line
// reaches it twice only when someone prints it twice.

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/ids.h"
#include "state/provider.h"

namespace kavro {

// By line key, the quantity the kitchen has on paper.
using LinesOnPaper = QHash<QString, qint64>;

// The round's lines less what is on paper: a line printed whole is left out, one that grew since
// keeps only what was added.
QList<CartLineView> linesStillToSend(const QList<CartLineView>& round, const LinesOnPaper& onPaper);

struct KitchenAhead {
  QHash<QString, LinesOnPaper> byCart;  // the counter's cart under the empty key
  bool operator==(const KitchenAhead&) const = default;
};

class KitchenAheadNotifier : public Notifier<KitchenAhead> {
 public:
  KitchenAhead build(Ref&) override { return {}; }
  // These lines' chits printed: the kitchen has each at its quantity (a reprint adds no food).
  void printed(const std::optional<CartId>& cart, const QList<CartLineView>& lines);
  // Only the lines still in the cart keep their mark: a sent, removed or cleared line's key may come back.
  void keepOnly(const std::optional<CartId>& cart, const QList<CartLineView>& lines);
  QList<CartLineView> stillToSend(const std::optional<CartId>& cart, const QList<CartLineView>& round) const;
};
extern NotifierProvider<KitchenAheadNotifier> kitchenAheadProvider;

}  // namespace kavro
