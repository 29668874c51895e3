#pragma once
// simcore's answers to the instance, session, permission, text, formatting and realtime operations,
// over the demo branch.

#include "simcore/generated/handler_session.h"

namespace simcore {

class Call;

class SessionOperations final : public SessionHandler {
 public:
  std::unique_ptr<Instance> newInstance(const KavroConfig& config) override;
  void startRealtime(Instance& instance, qint64 messagesPort, qint64 alertsPort) override;
  void unsubscribeRealtime(Instance& instance) override;
  bool isRealtimeSubscribed(Instance& instance) override;
  void watchTables(Instance& instance, qint64 changesPort) override;
  SessionSnapshot login(Instance& instance, const LoginRequest& request) override;
  SessionSnapshot signIn(Instance& instance, const LoginRequest& request) override;
  void logout(Instance& instance, bool flag) override;
  std::optional<SessionSnapshot> currentSession(Instance& instance) override;
  std::optional<SessionSnapshot> restoreSessionCached(Instance& instance) override;
  quint32 pinWaitSeconds(Instance& instance) override;
  AppRoute appRoute(Instance& instance) override;
  bool can(Instance& instance, const QString& key) override;
  bool canAskManager(Instance& instance, const QString& key) override;
  QString tr(Instance& instance, const QString& key) override;
  QString locale(Instance& instance) override;
  void setLocale(Instance& instance, const QString& locale) override;
  bool isRtl(Instance& instance) override;
  QString formatMoney(Instance& instance, qint64 amountMinor, const QString& currency, bool signed_) override;
  QString formatStamp(Instance& instance, const QString& stamp) override;
  QString formatTime(Instance& instance, const QString& stamp, TimeStyle style) override;
  QString formatElapsed(Instance& instance, qint64 seconds) override;
  QString formatElapsedSince(Instance& instance, const QString& stamp) override;
  QString paymentMethodLabel(Instance& instance, const QString& methodId) override;
  QString baseUrl(Instance& instance) override;
  QString environment(Instance& instance) override;
  QString version(Instance& instance) override;
  qint32 clockSkewMinutes(Instance& instance) override;
  std::optional<TillView> ownOpenTill(Instance&) override;
};

// `tr` (operation 305) without a text made on the way: the key is looked up by its UTF-8 bytes and
// the text goes out in the UTF-8 kept for it. A key without a text is read as every text argument is
// (a bad one refused the same way) and comes back unchanged.
void answerTr(Call& call);

}  // namespace simcore
