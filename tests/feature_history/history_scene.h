#pragma once
// A themed window over the history's fake core with a root navigator, on the fake clock; the fake
// speaks simcore's texts when asked. And finding widgets of classes without their own meta object.

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "app_core/core_access.h"
#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "feature_history/act_sheet_parts.h"
#include "feature_history/history_fakes.h"
#include "feature_history/sale_panel.h"
#include "toolkit/navigator.h"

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
  return ApprovalView(QStringLiteral("refunds.create"), QStringLiteral("apv-1"), QString(), QString(), std::nullopt,
                      std::nullopt, std::nullopt);
}

inline QJsonObject textsOf(bool ar) {
  QFile file(QStringLiteral(":/simcore/data/texts.%1.json").arg(ar ? QStringLiteral("ar") : QStringLiteral("en")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// A window over the fake core with a root navigator, on the fake clock.
class HistoryScene {
 public:
  explicit HistoryScene(const test::Look& look = test::kLooks[0], QSize size = test::kTablet.size) : page(look) {
    provideContainer(&page, c);
    page.resize(size);
    root = new Navigator(&page);
    root->setGeometry(page.rect());
    page.show();
  }
  ~HistoryScene() {
    core->releaseAllCalls();
    settle();
    delete root;
    clock.flush();
  }
  void settle() {
    clock.advance(Millis{600});
    QCoreApplication::sendPostedEvents();
    clock.advance(Millis{50});
    QCoreApplication::sendPostedEvents();
  }
  void speak(bool ar) {
    const QJsonObject texts = textsOf(ar);
    core->onTr = [texts](const QString& key) { return texts.value(key).toString(key); };
  }
  OrderActAsker asker() {
    return [this](const QString& act, const QString& detail,
                  std::optional<qint64> amount) -> QCoro::Task<std::optional<ApprovalView>> {
      asked << QStringLiteral("%1 %2 %3").arg(act, detail, amount ? QString::number(*amount) : QStringLiteral("-"));
      co_return approves ? std::optional<ApprovalView>(approvalOf()) : std::nullopt;
    };
  }
  template <class Sheet>
  Sheet* sheet() {
    for (QWidget* w : page.findChildren<QWidget*>())
      if (auto* s = dynamic_cast<Sheet*>(w)) return s;
    return nullptr;
  }

  ScopedFakeClock clock;
  std::shared_ptr<test::HistoryCore> core = std::make_shared<test::HistoryCore>();
  std::shared_ptr<PrinterService> printer = std::make_shared<PrinterService>(
      core, std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>()));
  ProviderContainer c{{bridgeProvider.overrideWithValue(std::static_pointer_cast<KavroBridge>(core)),
                       printerServiceProvider.overrideWithValue(printer),
                       saleAskerProvider.overrideWithValue([this](QWidget*, const QString&) { return asker(); })}};
  test::ThemedPage page;
  Navigator* root = nullptr;
  QStringList asked;
  bool approves = true;
};

}  // namespace kavro::test
