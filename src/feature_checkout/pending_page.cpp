/*
 * Shows one translated placeholder page and replaces it when its words change. The build waits
 * until the widget can reach a container: in the constructor if possible, else when it is shown.
 * Later rebuilds come through the widget ref.
 */
#include "feature_checkout/pending_page.h"

#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/page.h"
#include "design_system/states.h"

namespace kavro {

PendingPage::PendingPage(QString titleKey, QString icon, QString objectName, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), titleKey_(std::move(titleKey)), icon_(std::move(icon)) {
  setObjectName(objectName);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // A page built before it has a place (a pushed route) finds the container when it is shown.
  if (containerFor(this)) ref_.rebuildNow();
}

void PendingPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!page_) ref_.rebuildNow();
}

void PendingPage::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const QString title = trKey(*core, titleKey_);
  const QString message = trKey(*core, QStringLiteral("shell.screen_pending"));
  // An unchanged title and message keep the page as it is, so a rebuild without new words makes no
  // new widgets.
  if (title == title_ && message == message_) return;
  title_ = title;
  message_ = message;
  delete page_;
  page_ = new KavroPageScaffold(new EmptyState({.icon = icon_, .title = title, .message = message}),
                                {.title = title});
  layout()->addWidget(page_);
}

}  // namespace kavro
