#include "app/app_toast_layer.h"


#include "app_core/app_toast.h"

namespace kavro {

AppToastHost::AppToastHost(QWidget* parent) : ToastHost(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("appToastHost"));
  setOnAction([this] { ref_.notifier(appToastProvider).runAction(); });
  setOnDismiss([this](int id) { ref_.notifier(appToastProvider).dismiss(id); });
  ref_.rebuildNow();
}

void AppToastHost::rebuild() {
  const std::optional<ToastData> toast = ref_.watch(appToastProvider);
  setToast(toast);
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
