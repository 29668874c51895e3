#pragma once
// The writes that still have to reach the cloud service, sent in order while simcore is online, and
// the recent warnings log; both kept in the store. A change of the outbox announces "sync".

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

#include "core_bridge/generated/api/sync.h"
#include "simcore/export.h"

namespace simcore {

class Store;

class SIMCORE_EXPORT Outbox {
 public:
  enum class State { pending, inflight, failed, dead };
  struct Item {
    qint64 seq = 0;
    QString itemId;
    QString kind;
    State state = State::pending;
    qint64 attempts = 0;
    std::optional<QString> lastError;
    QString queuedAt;
    bool held = false;
    friend bool operator==(const Item&, const Item&) = default;
  };

  explicit Outbox(Store& store) : m_store(store) {}

  // Adds a write; sent at once while online. `payload` is JSON text naming what is sent; a till's
  // writes name it ({"tillId": ...}).
  QString enqueue(const QString& kind, const QString& queuedAt, const QString& payload = QStringLiteral("{}"));

  bool online() const { return m_online; }
  // Going online sends what waits at once; under a read (Store::reading) nothing changes.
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
  // Told of every item of `kind` the service takes, with its payload, inside the pass's transaction.
  void onSent(const QString& kind, std::function<void(const QString& payload)> listener) {
    m_onSent.insert(kind, std::move(listener));
  }

  bool discard(const QString& itemId);  // only a refused item
  void retryRefused();
  // The items still queued for one till, and its refused ones put back for sending (how many).
  QList<Item> itemsOfTill(const QString& tillId) const;
  quint32 retryRefusedOfTill(const QString& tillId);

  quint32 waitingCount() const;  // neither refused nor held
  quint32 refusedCount() const;
  quint32 heldCount() const;
  quint64 syncedCount() const;

  QList<kavro::OutboxItemView> list() const;
  kavro::SyncStatusView status() const { return status(m_online); }
  // With `online` for the service's reachability (a read that leaves following it to the worker).
  kavro::SyncStatusView status(bool online) const;

 private:
  // Every item, or those of one till.
  QList<Item> items(const std::optional<QString>& tillId = std::nullopt) const;
  quint32 count(const char* where) const;

  Store& m_store;
  std::atomic<bool> m_online = true;  // read by synchronous reads on the caller's thread
  std::optional<QString> m_refuseNext;
  bool m_dropNext = false;
  std::function<void(const Item&)> m_onRefused;
  QHash<QString, std::function<void(const QString&)>> m_onSent;
};

// The core's recent warnings and errors, newest first, bounded.
class SIMCORE_EXPORT RecentLogs {
 public:
  static constexpr qsizetype kLimit = 100;
  explicit RecentLogs(Store& store) : m_store(store) {}
  void add(const QString& at, const QString& level, const QString& message);
  void clear();
  QList<kavro::DiagLogView> entries() const;

 private:
  Store& m_store;
};

}  // namespace simcore
