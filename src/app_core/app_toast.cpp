#include "app_core/app_toast.h"

#include <utility>

#include "app_core/core_access.h"
#include "toolkit/failure.h"

namespace kavro {

NotifierProvider<AppToastNotifier> appToastProvider;

std::optional<ToastData> AppToastNotifier::build(Ref& ref) {
  ref.listen(localeGenerationProvider, [this](qint64) { clear(); });
  return std::nullopt;
}

int AppToastNotifier::show(const QString& message, const std::optional<QString>& icon, ChipTone tone,
                           ToastOptions options) {
  const int id = ++lastId_;
  pending_ = std::move(options.action);
  // A toast never offers an action it cannot run.
  std::optional<QString> label = pending_ ? std::move(options.actionLabel) : std::nullopt;
  setState(ToastData{id, message, tone, std::move(label), options.seconds, icon, options.sticky});
  return id;
}

void AppToastNotifier::dismiss(int id) {
  if (!state() || state()->id != id) return;
  pending_ = nullptr;
  setState(std::nullopt);
}

void AppToastNotifier::clear() {
  pending_ = nullptr;
  setState(std::nullopt);
}

void AppToastNotifier::runAction() {
  std::function<void()> action = std::exchange(pending_, nullptr);
  setState(std::nullopt);
  // Called from the toast's button: what the action throws stops here.
  callReported(action, "toast action");
}

}  // namespace kavro
