#pragma once
// The sync section: the health of sync (connection, re-authentication, repairs, clock skew, push and
// rebuild) over the outbox's refused, blocked and waiting items. Compact on the settings screen and
// the me tab (tickets only there), in full on the sync page.

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "core_bridge/generated/api/sync.h"
#include "design_system/view_pieces.h"
#include "feature_settings/settings_controller.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroBridge;
class KavroButton;
class KavroCard;
class KavroListRow;
class KavroPageScaffold;
class KavroRow;
class KavroSectionHeader;
class KeyedChildren;
class NoticeBanner;
struct SyncState;

inline constexpr int kCompactWaitingRows = 5;
inline constexpr qint64 kClockSkewBannerMinutes = 5;

// What a section shows of the sync state.
struct SyncSectionLists {
  QList<OutboxItemView> waiting;
  QList<OutboxItemView> stuck;
  QList<OutboxItemView> held;
  quint32 blocked = 0;
  QList<OutboxItemView> shown;  // the waiting rows listed
  int more = 0;                 // waiting rows left out by the compact cut
  bool empty = false;
};
SyncSectionLists syncSectionLists(const SyncState& state, bool compact, bool ticketsOnly);

// The text shown for an outbox kind: its key's text, or the kind itself with spaces, untranslated.
QString outboxOpLabel(KavroBridge& core, const QString& kind);

// A count or figure, always laid out left to right; the number style and the muted colour by default.
class SyncFigure : public KavroRoleText {
 public:
  explicit SyncFigure(const QString& text, const KavroTextStyle& style = KavroType::num(),
                      QColor KavroColors::*role = &KavroColors::textMuted, QWidget* parent = nullptr);
  void setFigure(const QString& text);
};

struct SyncSectionOptions {
  bool compact = false;
  bool ticketsOnly = false;
  std::function<void()> onMore = {};
};

class SyncSection : public QWidget {
 public:
  explicit SyncSection(SyncSectionOptions options = {}, QWidget* parent = nullptr);

  KavroRow* connectionRow() const { return connection_; }
  NoticeBanner* authBanner() const { return auth_; }
  NoticeBanner* repairsBanner() const { return repairs_; }
  NoticeBanner* skewBanner() const { return skew_; }
  KavroButton* pushButton() const { return push_; }
  KavroButton* rebuildButton() const { return rebuild_; }
  KavroButton* recoverButton() const { return recover_; }
  KavroListRow* moreRow() const { return more_; }
  // The rows listed in each part, in order (the item ids).
  QStringList stuckIds() const;
  QStringList heldIds() const;
  QStringList waitingIds() const;
  void rebuild();

 private:
  void buildHealth(QWidget* host);
  void buildParts();
  void fillHealth(const SyncState& state, const SyncSectionLists& lists);
  void fillBlocked(const SyncState& state, const SyncSectionLists& lists);
  void fillItems(KeyedChildren* host, const QList<OutboxItemView>& items, bool stuck);

  WidgetRef ref_;
  SettingsController acts_;
  SyncSectionOptions options_;
  // the health card
  KavroRow* connection_ = nullptr;
  KavroGlyphIcon* wifi_ = nullptr;
  QPointer<QWidget> peers_;
  SyncFigure* peerCount_ = nullptr;
  KavroRoleText* peerText_ = nullptr;
  NoticeBanner* auth_ = nullptr;
  NoticeBanner* repairs_ = nullptr;
  NoticeBanner* skew_ = nullptr;
  KavroButton* push_ = nullptr;
  KavroButton* rebuild_ = nullptr;
  KavroRoleText* rebuildHint_ = nullptr;
  // stuck
  KavroSectionHeader* stuckHeader_ = nullptr;
  SyncFigure* stuckCount_ = nullptr;
  KavroButton* retryAll_ = nullptr;
  KavroCard* stuckCard_ = nullptr;
  KeyedChildren* stuckRows_ = nullptr;
  // blocked
  KavroSectionHeader* blockedHeader_ = nullptr;
  SyncFigure* blockedCount_ = nullptr;
  KavroCard* heldCard_ = nullptr;
  KeyedChildren* heldRows_ = nullptr;
  KavroCard* blockedCard_ = nullptr;
  KavroRoleText* blockedHint_ = nullptr;
  KavroRoleText* closeWarning_ = nullptr;
  KavroButton* recover_ = nullptr;
  KavroRoleText* needShift_ = nullptr;
  QWidget* recoveredRow_ = nullptr;
  SyncFigure* recoveredCount_ = nullptr;
  KavroRoleText* recoveredText_ = nullptr;
  // waiting
  KavroSectionHeader* waitingHeader_ = nullptr;
  SyncFigure* waitingCount_ = nullptr;
  KavroCard* waitingCard_ = nullptr;
  KeyedChildren* waitingRows_ = nullptr;
  QWidget* moreLine_ = nullptr;
  KavroListRow* more_ = nullptr;
};

// The page "sync": the full section, scrolled.
class SyncScreen : public QWidget {
 public:
  explicit SyncScreen(QWidget* parent = nullptr);
  SyncSection* section() const { return section_; }

 private:
  void rebuild();
  WidgetRef ref_;
  KavroPageScaffold* scaffold_ = nullptr;
  SyncSection* section_ = nullptr;
};

}  // namespace kavro
