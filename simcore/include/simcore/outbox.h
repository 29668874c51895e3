#pragma once
// The writes that still have to reach the cloud service, sent in order while simcore is online, and
// the recent warnings log.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/sync.h"
#include "simcore/export.h"

namespace simcore {

class SIMCORE_EXPORT Outbox {
 public:
  enum class State { pending, inflight, failed, dead };
  struct Item {
    QString itemId;
    QString kind;
    State state = State::pending;
    qint64 attempts = 0;
    std::optional<QString> lastError;
    QString queuedAt;
    bool held = false;
  };

  // Adds a write; sent at once while online.
  QString enqueue(const QString& kind, const QString& queuedAt);

  bool online() const { return m_online; }
  // Going online sends what waits at once.
  void setOnline(bool online);

  // A pass: while online, sends every item in order. A refused item (see refuseNext) turns dead and
  // holds back what was queued behind it; a send the service does not answer leaves it failed for
  // the next pass. Offline, nothing moves.
  void syncPass();
  // The service refuses the next item sent, with this reason.
  void refuseNext(QString reason) { m_refuseNext = std::move(reason); }
  // The service does not answer the next item sent.
  void dropNext() { m_dropNext = true; }
  // Told of every item the service refuses.
  void onRefused(std::function<void(const Item&)> listener) { m_onRefused = std::move(listener); }

  bool discard(const QString& itemId);  // only a refused item
  void retryRefused();

  quint32 waitingCount() const;  // neither refused nor held
  quint32 refusedCount() const;
  quint32 heldCount() const;
  quint64 syncedCount() const { return m_synced; }

  QList<kavro::OutboxItemView> list() const;
  kavro::SyncStatusView status() const;

 private:
  void releaseHeld();

  QList<Item> m_items;
  quint64 m_nextId = 1;
  quint64 m_synced = 0;
  bool m_online = true;
  std::optional<QString> m_refuseNext;
  bool m_dropNext = false;
  std::function<void(const Item&)> m_onRefused;
};

// The core's recent warnings and errors, newest first, bounded.
class SIMCORE_EXPORT RecentLogs {
 public:
  static constexpr qsizetype kLimit = 100;
  void add(const QString& at, const QString& level, const QString& message);
  void clear() { m_entries.clear(); }
  const QList<kavro::DiagLogView>& entries() const { return m_entries; }

 private:
  QList<kavro::DiagLogView> m_entries;
};

}  // namespace simcore
