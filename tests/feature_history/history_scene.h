#pragma once
// The shared scene over the history's fake core (a themed window with a root navigator, on the fake
// clock); the fake speaks simcore's texts when asked. And finding widgets of classes without their own
// meta object.

#include <QJsonObject>

#include "app_core/core_access.h"
#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "design_system/scope_scene.h"
#include "feature_history/act_sheet_parts.h"
#include "feature_history/history_fakes.h"
#include "feature_history/sale_panel.h"

namespace kavro::test {

// The widget of that name (of a class without its own meta object).
template <class T>
T* named(QWidget* in, const char* name) {
  return dynamic_cast<T*>(in->findChild<QWidget*>(QString::fromLatin1(name)));
}
template <class T>
T* firstOf(QWidget* in) {
  for (QWidget* w : in->findChildren<QWidget*>())
    if (auto* t = dynamic_cast<T*>(w)) return t;
  return nullptr;
}

inline ApprovalView approvalOf() {
  return ApprovalView({.auxText = QStringLiteral("refunds.create"), .auxRef = QStringLiteral("apv-1")});
}

// The history's fake core with its printer, and the manager asks of a sale that it answers (approving
// unless told not to) and keeps.
struct HistoryScope {
  std::shared_ptr<HistoryCore> core = std::make_shared<HistoryCore>();
  std::shared_ptr<PrinterService> printer = std::make_shared<PrinterService>(
      core, std::make_shared<BtBackend>(std::make_shared<FakeBluetoothLink>()));
  QStringList asked;
  bool approves = true;
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::static_pointer_cast<KavroBridge>(core)),
                               printerServiceProvider.overrideWithValue(printer),
                               saleAskerProvider.overrideWithValue([this](QWidget*, const OrderId&) { return asker(); })}};

  ManagerAsker asker() {
    return [this](ManagerAct act) -> ApprovalAsker {
      return [this, act](const QString& detail) -> QCoro::Task<std::optional<ApprovalView>> {
        asked << QStringLiteral("%1 %2 %3").arg(act.act, detail,
                                                act.amountMinor ? QString::number(*act.amountMinor) : QStringLiteral("-"));
        co_return approves ? std::optional<ApprovalView>(approvalOf()) : std::nullopt;
      };
    };
  }
};

// The shared scene over that scope, shown from the start; its held calls are let go at the end.
class HistoryScene : public ScopeScene<HistoryScope> {
 public:
  explicit HistoryScene(const Look& look = kLooks[0], QSize size = kTablet.size) : ScopeScene(look, size) {
    page.show();
  }
  ~HistoryScene() {
    core.releaseAllCalls();
    settle();
  }
  // Answers with simcore's texts in English or Arabic.
  void speak(bool ar) {
    const QJsonObject texts = textsOf(ar ? QStringLiteral("ar") : QStringLiteral("en"));
    core.onTr = [texts](const QString& key) { return texts.value(key).toString(key); };
  }
  ManagerAsker asker() { return scope.asker(); }
  template <class Sheet>
  Sheet* sheet() {
    for (QWidget* w : page.findChildren<QWidget*>())
      if (auto* s = dynamic_cast<Sheet*>(w)) return s;
    return nullptr;
  }

  QStringList& asked = scope.asked;
  bool& approves = scope.approves;
};

}  // namespace kavro::test
