#pragma once
// The till-open sync: the one-line status of the sync the core runs when a till opens (running,
// stale with its reason, done), with the items still waiting and a retry while stale. Shown always in
// the open-till notices and, in the selling screen's header, while not done and for a minute after.

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/sync.h"
#include "feature_till/till_sync_state.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroSpinner;
class KavroGlyphIcon;
class KavroRoleText;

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
