#pragma once
// The open-till form's state: the suggested float from the last close, this user's till still open
// on another device, bills left open from earlier shifts, the connectivity flags; the one rule of
// opening on this side (a reason when the amount differs from a positive suggestion); the open
// itself, the force close of the till elsewhere and the switch of teller. The core makes every other
// check of opening.

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

#include "core_bridge/generated/api/till.h"
#include "core_bridge/uitext.h"
#include "state/copy_with.h"
#include "state/provider.h"

namespace kavro {

struct OpenTillState {
  std::optional<TillElsewhereView> elsewhere;  // the user's till, open on another device
  std::optional<OpenBillsNoticeView> notice;
  bool forceClosing = false;
  qint64 openingMinor = 0;    // 0 while the field is empty
  qint64 suggestedMinor = 0;  // from the last close
  bool busy = false;
  std::optional<UiText> error;
  bool online = true;
  bool authPaused = false;

  // A positive suggestion that the amount differs from needs a reason.
  bool reasonNeeded() const { return suggestedMinor >= 1 && openingMinor != suggestedMinor; }

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  OpenTillState with(const Change& change) const;

  // Read once, never changed.
  bool canForceClose = false;  // "till.force_close", read once
  bool operator==(const OpenTillState&) const = default;
};

class OpenTillNotifier : public Notifier<OpenTillState> {
 public:
  OpenTillState build(Ref& ref) override;
  OpenTillState setAmount(qint64 amount);
  // `reason` as typed; it goes to the core exactly so, and only when a reason is needed.
  QCoro::Task<> submit(QString reason);
  // Force-closes the till of `elsewhere`; one at a time.
  QCoro::Task<> forceCloseElsewhere(QString reason);
  // Signs this user out so another teller can sign in.
  QCoro::Task<> signOut();
  // Probes connectivity and takes the flags; with a session only.
  QCoro::Task<> refreshConnectivity();

 private:
  QCoro::Task<> prime();
  QCoro::Task<> reconcileTill();
  QCoro::Task<> loadPrefill();
  QCoro::Task<qint64> readSuggested();
  void applySuggested(qint64 suggested);
  QCoro::Task<> checkElsewhere();
  QCoro::Task<> loadNotice();
  QCoro::Task<> reflectStatus();
};
extern NotifierProvider<OpenTillNotifier> openTillProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_till/open_till_state_change.h"
