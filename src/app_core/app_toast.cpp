#include "app_core/app_toast.h"

#include <QAccessible>

#include <utility>

#include "toolkit/failure.h"

namespace kavro {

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

void AppToastNotifier::runAction() {
  std::function<void()> action = std::exchange(pending_, nullptr);
  setState(std::nullopt);
  // Called from the toast's button: what the action throws stops here.
  callReported(action, "toast action");
}

AppToastHost::AppToastHost(QWidget* parent) : ToastHost(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("appToastHost"));
  setOnAction([this] { ref_.notifier(appToastProvider).runAction(); });
  setOnDismiss([this](int id) { ref_.notifier(appToastProvider).dismiss(id); });
  ref_.rebuildNow();
}

void AppToastHost::rebuild() {
  const std::optional<ToastData> toast = ref_.watch(appToastProvider);
  setToast(toast);
  if (toast && toast->id != announced_) {
    announced_ = toast->id;
    setAccessibleName(toast->message);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

AppToastLayer::AppToastLayer(QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child ? child : new QWidget), host_(nullptr) {
  setObjectName(QStringLiteral("appToastLayer"));
  child_->setParent(this);
  // Created after the child, so it floats above it.
  host_ = new AppToastHost(this);
}

void AppToastLayer::resizeEvent(QResizeEvent*) {
  child_->setGeometry(rect());
  host_->raise();
}

}  // namespace kavro
