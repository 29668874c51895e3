#pragma once
// Closing a till and its reports, as the store holds them: the Z-report of a till from its sales,
// refunds and cash movements; the held orders a close would leave open; the methods to reconcile with
// what the system expects of each; the question asked when the last till of the branch closes with
// bills still open; the close itself with its count and reconciliation; and the cash spot checks (a
// report looked at during the shift, and whether it was printed). An area over the store beside
// TillArea, whose expected cash it uses.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/cash_spot.h"
#include "core_bridge/generated/api/drawer.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/till_review.h"
#include "core_bridge/generated/api/types.h"

namespace simcore {

class Outbox;
class Store;
class TillArea;

// What the close and report need of the signed-in person's session.
struct TillCloseCaller {
  QString staffId;
  std::function<QString(const QString&)> tr;           // texts in the session's language
  std::function<QString(const QString&)> methodLabel;  // a payment method's name in that language
};

class TillCloseArea {
 public:
  TillCloseArea(Store& store, const TillArea& tills, TillCloseCaller caller);

  // The report of any till. `online`: the service is reachable; `waiting`: the till's writes not yet
  // sent, which leave it unverified. KavroError.validation for an unknown till.
  kavro::TillReportView report(const QString& tillId, bool online, int waiting) const;
  // Who opened a till (none: no such till).
  std::optional<QString> tellerOf(const QString& tillId) const;

  // The held orders of this till (or started by the caller outside any till) that a close leaves open,
  // as `drafts` (the branch's held orders) shows them.
  kavro::ClosePreflightView preflight(const QString& tillId, const QList<kavro::DraftView>& drafts) const;
  // The till's payment methods with what the system expects of each; without figures only the ones to
  // check, with nothing expected shown.
  QList<kavro::CloseTillMethodView> methods(const QString& tillId, bool figures) const;
  // Asked when no other till of the branch is open and bills are.
  std::optional<kavro::LastTillWarningView> lastTillWarning(const QString& tillId) const;
  kavro::CloseTillPreviewView preview(const kavro::TillView& till, bool figures) const;

  static kavro::CloseCountCheck countCheck(qint64 expectedMinor, const std::optional<qint64>& countedMinor);

  // Closes the caller's till with the counted cash. `reasonRequired`: the caller sees the figures, so a
  // count that differs needs a reason. Refused while the last-till question applies and was not
  // confirmed.
  kavro::CloseTillOutcomeView close(const kavro::TillView& till, qint64 countedMinor,
                                    const std::optional<QString>& reason,
                                    const QList<kavro::ReconciliationInput>& reconciliation, bool lastTillConfirmed,
                                    bool reasonRequired, Outbox& outbox);

  // A spot check of the till: its report was looked at now, approved by `approvedBy` (none: allowed
  // alone). The check's id.
  QString recordSpot(const QString& tillId, const std::optional<QString>& approvedBy);
  // The spot check was printed (the first print is kept). KavroError.validation for an unknown one.
  kavro::SpotViewLineView recordSpotPrint(const QString& spotId);
  QList<kavro::SpotViewLineView> spotLines(const QString& tillId) const;

 private:
  kavro::SpotViewLineView spotLine(const QString& spotId) const;
  QList<kavro::ReconciliationLineView> reconciliation(const QString& tillId) const;

  Store& store_;
  const TillArea& tills_;
  TillCloseCaller caller_;
};

}  // namespace simcore
