#pragma once
// The till tab's flows, apart from its widgets: what the tab shows a person (a page, the spot check)
// and the tab read again once it closed; another device's till closed once the person confirms; the
// cash panel's movement recorded, a pay out only once confirmed. The questions go through the views
// the widget hands in.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>

#include "feature_till/till_state.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

// Waits on what the tab showed a person, then reads the tab again unless its state went meanwhile.
template <class Shown>
QCoro::Task<> refreshTillAfter(TillNotifier& till, QCoro::Task<Shown> shown) {
  const AliveToken alive = till.alive();
  co_await std::move(shown);
  if (alive) co_await till.refresh();
}

struct TillViews {
  // A question with its cancel and confirm words, its title and body; true when confirmed.
  std::function<QCoro::Task<bool>(QString cancel, QString confirm, QString title, QString body)> confirm;
};

class TillController {
 public:
  // `ref` reaches the core and the till's holders and outlives the controller.
  TillController(WidgetRef& ref, TillViews views);

  // Asks, then closes another device's till (the tab is read again); true when the core closed it.
  QCoro::Task<bool> forceClose(QString tillId, QString tellerName);
  // Records the cash panel's movement: a pay out once the person confirmed its amount and note. True
  // when recorded; nothing is sent while the panel cannot record.
  QCoro::Task<bool> recordCash();

 private:
  QString text(const char* key) const;

  WidgetRef& ref_;
  TillViews views_;
  AliveGuard alive_;
};

}  // namespace kavro
