#include "order_hub/hub_core.h"

namespace kavro::test {

HubCore::HubCore() {
  onCurrentSession = [this] { return session; };
  onCan = [this](const QString& key) { return teller && key == QLatin1String("payments.take"); };
  onSyncStatus = [this]() -> SyncStatusView {
    ++syncCalls[QStringLiteral("syncStatus")];
    if (!status) throw KavroError::offline(QStringLiteral("no status"));
    return *status;
  };
  onCategoryStyle = [this](const QString& name, bool dark) {
    ++syncCalls[QStringLiteral("categoryStyle")];
    return CatStyleView(
        {.auxText1 = name, .color = dark ? QStringLiteral("#222222") : QStringLiteral("#eeeeee")});
  };
  onTr = [](const QString& key) { return key; };
  // The language the screens follow: English, left to right.
  onLocale = [] { return QStringLiteral("en"); };
  onIsRtl = [] { return false; };
  onAppRoute = [] { return AppRoute::order; };
  onTillLock = [] { return TillLockView({.canOpen = true}); };
  onOwnOpenTill = [] { return std::nullopt; };
  onOrgLogoLocalPath = [] { return std::optional<QString>(); };  // read by the charge sheet as it opens
  onRefreshTill = [this] {
    calls << QStringLiteral("refreshTill");
    return std::optional<TillView>();
  };
}

}  // namespace kavro::test
