/*
 * Keeps one toast on screen and at most one sticky toast waiting behind it, with their actions
 * held outside the published data. Each change of that pair ends with tellHeld, which derives the
 * held flag from the finished state and so has to run after it.
 */
#include "app_core/app_toast.h"

#include <utility>

#include "app_core/core_access.h"
#include "toolkit/failure.h"

namespace kavro {

NotifierProvider<AppToastNotifier> appToastProvider;
NotifierProvider<SettableNotifier<bool>> stickyToastHeldProvider;

std::optional<ToastData> AppToastNotifier::build(Ref& ref) {
  ref.listen(localeGenerationProvider, [this](qint64) { clear(); });
  return std::nullopt;
}

int AppToastNotifier::show(const QString& message, const std::optional<QString>& icon, ChipTone tone,
                           ToastOptions options) {
  const int id = ++lastId_;
  if (options.sticky) {
    behind_.reset();  // one sticky toast at a time: the newer one replaces it
  } else if (state() && state()->sticky) {
    // Sticky toast 1, covered by passing toast 2, waits here; a passing toast 3 then finds 2 on
    // screen, which is not sticky, and leaves 1 waiting. The action moves along because pending_
    // is overwritten next.
    behind_ = Behind{*state(), std::move(pending_)};
  }
  pending_ = std::move(options.action);
  // A toast never offers an action it cannot run.
  std::optional<QString> label = pending_ ? std::move(options.actionLabel) : std::nullopt;
  setState(ToastData{id, message, tone, std::move(label), options.seconds, icon, options.sticky});
  tellHeld();
  return id;
}

void AppToastNotifier::dismiss(int id) {
  if (behind_ && behind_->toast.id == id) {
    behind_.reset();
    tellHeld();
    return;
  }
  if (!state() || state()->id != id) return;
  pending_ = nullptr;
  setState(std::nullopt);
  showBehind();
  tellHeld();
}

void AppToastNotifier::clear() {
  pending_ = nullptr;
  behind_.reset();
  setState(std::nullopt);
  tellHeld();
}

void AppToastNotifier::tellHeld() {
  ref().notifier(stickyToastHeldProvider).set((state() && state()->sticky) || behind_.has_value());
}

void AppToastNotifier::showBehind() {
  if (!behind_) return;
  // It returns with its old id, so its owner can still dismiss it.
  Behind back = std::move(*behind_);
  behind_.reset();
  pending_ = std::move(back.action);
  setState(std::move(back.toast));
}

void AppToastNotifier::runAction() {
  // Taken out first, because showBehind refills pending_ with the waiting toast's action.
  std::function<void()> action = std::exchange(pending_, nullptr);
  setState(std::nullopt);
  showBehind();
  tellHeld();
  // Called from the toast's button: what the action throws stops here.
  callReported(action, "toast action");
}

}  // namespace kavro
