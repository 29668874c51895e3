#include "app/app_toast_layer.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>

#include "app_core/app_toast.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/tap_guard.h"

namespace kavro {

AppToastHost::AppToastHost(QWidget* parent) : ToastHost(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("appToastHost"));
  setOnAction([this] { ref_.notifier(appToastProvider).runAction(); });
  setOnDismiss([this](int id) { ref_.notifier(appToastProvider).dismiss(id); });
  ref_.rebuildNow();
}

void AppToastHost::rebuild() {
  const std::optional<ToastData> toast = ref_.watch(appToastProvider);
  const bool held = ref_.watch(stickyToastHeldProvider);
  // The band first: the toast then comes in at its place.
  if (auto* layer = dynamic_cast<AppToastLayer*>(parentWidget())) layer->setBanded(held);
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
  place();
}

void AppToastLayer::setBanded(bool banded) {
  if (banded == banded_) return;
  banded_ = banded;
  place();
  update();
  // The screen above the band changed its height by itself: what sat at its foot or middle moved, and a
  // tap already on its way must not land on what took its place.
  tap_guard::changedBySelf(this);
}

void AppToastLayer::place() {
  const int band = banded_ ? std::min(kBandHeight, height()) : 0;
  child_->setGeometry(rect().adjusted(0, 0, 0, -band));
  host_->setBand(banded_ ? std::optional(QRect(0, height() - band, width(), band)) : std::nullopt);
  host_->raise();
}

void AppToastLayer::paintEvent(QPaintEvent*) {
  if (!banded_) return;
  QPainter painter(this);
  const KavroColors& colors = KavroColors::of(this);
  const QRect band(0, height() - kBandHeight, width(), kBandHeight);
  painter.fillRect(band, colors.canvas);
  painter.fillRect(QRect(band.left(), band.top(), band.width(), 1), colors.hairline);
}

}  // namespace kavro
