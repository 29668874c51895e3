#pragma once
// The close page's state: whether this user closes blind, what the page loaded (the report, the
// close preview with the methods to check, the order count), the counted cash, one check per non-cash
// method, and the close itself through TillCloser. A reload (the drawer tick, the page's retry) keeps
// what the user entered and merges what it read: a failed read keeps what was there.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/till_review.h"
#include "core_bridge/uitext.h"
#include "feature_till/till_close.h"
#include "records/till_report_rules.h"
#include "state/copy_with.h"
#include "state/provider.h"

namespace kavro {

struct CloseTillState {
  bool blind = false;
  std::optional<CloseTillPreviewView> figures;  // unlocked during a blind close
  std::optional<qint64> countedMinor;           // none while the field is empty
  std::optional<UiText> loadError;              // the report's read
  std::optional<QString> closedTillId;
  bool busy = false;
  std::optional<UiText> error;  // the missing input or the close's failure
  std::optional<TillReportView> report;  // never read blind
  std::optional<CloseTillPreviewView> preview;
  till::MethodChecks checks;
  bool attempted = false;  // method rows show their errors from then on
  std::optional<qint64> orderCount;  // never read blind

  // Every non-cash method of the preview, in its order.
  QList<CloseTillMethodView> methodsToCheck() const;
  // The method's check, or the empty one.
  till::MethodCheck checkFor(const MethodId& methodId) const;
  bool readyToClose() const { return (blind || report) && countedMinor && !busy; }
  // The form as validation and the close read it.
  till::CloseForm form(const QString& reason) const;

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  CloseTillState with(const Change& change) const;
  bool operator==(const CloseTillState&) const = default;
};

class CloseTillNotifier : public Notifier<CloseTillState> {
 public:
  CloseTillState build(Ref& ref) override;

  void setCounted(std::optional<qint64> amount);
  void showFigures(CloseTillPreviewView figures);
  void countMethod(const MethodId& methodId, std::optional<qint64> amount);
  void markChecked(const MethodId& methodId);
  void markDisagreed(const MethodId& methodId);
  void setDeclared(const MethodId& methodId, std::optional<qint64> amount);
  void setMethodNote(const MethodId& methodId, const QString& note);

  // True when the till was closed. `reason` as typed; `hooks` are the page's sheets. A close refused
  // for want of the last-till confirmation reads the preview again, so the next press asks.
  QCoro::Task<bool> close(QString reason, CloseHooks hooks);
  // What the page loads; its retry runs it too.
  QCoro::Task<> load();

 private:
  void setCheck(const MethodId& methodId, till::MethodCheck check);
  QCoro::Task<> reloadPreview();
};
extern NotifierProvider<CloseTillNotifier> closeTillProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_till/close_till_state_change.h"
