#pragma once
// Acts the core flagged for a manager's review: the list (read from the core at once, then again after
// the service's flags were brought up to date, on every shell change, connectivity pulse and drawer
// tick while watched), the till tab's banner while some wait, the review page where a manager picks
// some or all of them and authorizes the pick in one batch with a PIN.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "feature_till/manager_actions_state.h"
#include "state/provider.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroBridge;
class KavroButton;
class NoticeBanner;

// The manager's PIN sheet of a batch: the trimmed PIN goes to `onSubmit`; completes with the outcome,
// or none when the sheet was dismissed.
QCoro::Task<std::optional<BatchAuthorizeView>> askManagerBatch(
    QWidget* context, std::function<QCoro::Task<BatchAuthorizeView>(QString pin)> onSubmit, QString prompt);

// The warning banner on the till tab while some acts wait; a tap opens the review page.
class ManagerActionsBanner : public QWidget {
 public:
  explicit ManagerActionsBanner(QWidget* parent = nullptr);
  NoticeBanner* banner() const { return banner_; }

 private:
  void rebuild();
  WidgetRef ref_;
  NoticeBanner* banner_;
};

class ManagerActionsScreen : public QWidget {
 public:
  explicit ManagerActionsScreen(QWidget* parent = nullptr);
  void toggle(const QString& actionId);
  void authorize();
  const QList<QString>& selected() const { return selected_; }
  const std::optional<BatchAuthorizeView>& result() const { return result_; }
  // The rows' ids with whether each is drawn picked ("a=1").
  QStringList rowsShown() const;
  KavroButton* authorizeButton() const { return authorize_; }
  QWidget* emptyState() const { return empty_; }
  NoticeBanner* outcomeBanner() const { return outcome_; }
  NoticeBanner* offlineBanner() const { return offline_; }

 private:
  void rebuild();
  WidgetRef ref_;
  QList<QString> selected_;
  std::optional<BatchAuthorizeView> result_;
  QWidget* body_ = nullptr;
  NoticeBanner* outcome_ = nullptr;
  NoticeBanner* offline_ = nullptr;
  QWidget* list_ = nullptr;
  QWidget* rows_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* details_ = nullptr;
  KavroButton* authorize_ = nullptr;
};

}  // namespace kavro
