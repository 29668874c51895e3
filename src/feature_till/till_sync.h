#pragma once
// The till-open sync: the one-line status of the sync the core runs when a till opens (running,
// stale with its reason, done), with the items still waiting and a retry while stale. Shown always in
// the open-till notices and, in the selling screen's header, while not done and for a minute after.

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/sync.h"
#include "state/provider.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

namespace kavro {

class KavroButton;
class KavroSpinner;
class KavroGlyphIcon;
class KavroRoleText;

struct TillSyncState {
  std::optional<TillOpenSyncView> view;
  bool retrying = false;
  bool operator==(const TillSyncState&) const = default;
};

class TillSyncNotifier : public Notifier<TillSyncState> {
 public:
  TillSyncState build(Ref& ref) override;
  // Rereads the status; a failed read keeps the last one.
  void read();
  // One sync pass at a time (its failure ends it like a success), then a read.
  QCoro::Task<> retry();
};
extern NotifierProvider<TillSyncNotifier> tillSyncProvider;

// Not done, or done less than 60 s before `now`; never without a till id.
bool tillSyncShowsInHeader(const TillOpenSyncView& view, WallTime now);

// The strip; in the header it follows tillSyncShowsInHeader at each build (it keeps no timer, so a
// finished strip leaves at the header's first rebuild after the minute). A live region: its accessible
// name is its text, announced on each change.
class TillSyncStrip : public QWidget {
 public:
  explicit TillSyncStrip(bool inHeader, QWidget* parent = nullptr);

  QString text() const;
  bool busy() const { return busy_; }
  KavroButton* retryButton() const { return retry_; }
  KavroRoleText* pendingText() const { return pending_; }
  void rebuild();

 private:
  WidgetRef ref_;
  bool inHeader_;
  bool busy_ = false;
  KavroSpinner* spinner_;
  KavroGlyphIcon* glyph_;
  KavroRoleText* text_;
  KavroRoleText* pending_;
  KavroButton* retry_;
};

}  // namespace kavro
