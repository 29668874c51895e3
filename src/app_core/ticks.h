#pragma once
// Reload ticks: one counter per kind of data that may have changed. Screens watch the ticks that
// concern them instead of polling; the core's table changes, resumes and the features' own writes
// move them.

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_core/value_notifiers.h"
#include "state/provider.h"
#include "toolkit/clock.h"

namespace kavro {

class WidgetRef;

using TickNotifier = CounterNotifier;
using TickProvider = NotifierProvider<TickNotifier>;

extern TickProvider drawerTickProvider;
extern TickProvider ticketTickProvider;
extern TickProvider kitchenTickProvider;
extern TickProvider deliveryTickProvider;
extern TickProvider bookingTickProvider;
extern TickProvider floorTickProvider;
extern TickProvider catalogTickProvider;
extern TickProvider syncTickProvider;
// Not table ticks: no table name moves these two.
extern TickProvider tillAlreadyOpenProvider;
extern TickProvider cartsClearedTickProvider;

// The table ticks that the core's table names select, each once, in a fixed order; "*" is all.
QList<const TickProvider*> ticksForTables(const QStringList& tables);

// `ref` is anything that reaches the application-wide container (Ref, ProviderContainer).
template <class R>
void applyTableChanges(R& ref, const QStringList& tables) {
  for (const TickProvider* tick : ticksForTables(tables)) ref.notifier(*tick).bump();
}

// Runs `reread` on a resume unless it ran less than minGap ago (on the monotonic clock).
class ResumeReread {
 public:
  using Now = std::function<Millis()>;
  static constexpr Millis minGap{15000};

  explicit ResumeReread(
      std::function<void()> reread, Now clock = [] { return kavro::clock().now(); });
  // Whether it reread.
  bool resumed();

 private:
  std::function<void()> reread_;
  Now clock_;
  std::optional<Millis> lastRunAt_;
};

// Asks the server for fresh data through the core, then signals the connectivity pulse. Never fails.
using PullFromServer = std::function<QCoro::Task<>()>;
extern Provider<PullFromServer> pullFromServerProvider;

// Pull-to-refresh: the server pull, then the caller's reread.
QCoro::Task<> pullThenReread(WidgetRef& ref, std::function<QCoro::Task<>()> reread);

}  // namespace kavro
