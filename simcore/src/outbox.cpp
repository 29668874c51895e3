#include "simcore/outbox.h"

#include <algorithm>

namespace simcore {

namespace {

QString stateText(Outbox::State state) {
  switch (state) {
    case Outbox::State::pending:
      return QStringLiteral("pending");
    case Outbox::State::inflight:
      return QStringLiteral("inflight");
    case Outbox::State::failed:
      return QStringLiteral("failed");
    case Outbox::State::dead:
      return QStringLiteral("dead");
  }
  return QString();
}

}  // namespace

QString Outbox::enqueue(const QString& kind, const QString& queuedAt) {
  Item item;
  item.itemId = QStringLiteral("ob-%1").arg(m_nextId++);
  item.kind = kind;
  item.queuedAt = queuedAt;
  m_items << item;
  if (m_online) syncPass();
  return item.itemId;
}

void Outbox::setOnline(bool online) {
  m_online = online;
  if (online) syncPass();
}

void Outbox::syncPass() {
  if (!m_online) return;
  releaseHeld();
  for (qsizetype i = 0; i < m_items.size();) {
    Item& item = m_items[i];
    if (item.state == State::dead || item.held) {
      ++i;
      continue;
    }
    ++item.attempts;
    if (m_refuseNext) {
      item.state = State::dead;
      item.lastError = *std::exchange(m_refuseNext, std::nullopt);
      // What was queued behind it waits until it is retried or discarded.
      for (qsizetype j = i + 1; j < m_items.size(); ++j)
        if (m_items[j].state != State::dead) m_items[j].held = true;
      if (m_onRefused) m_onRefused(item);
      return;
    }
    if (std::exchange(m_dropNext, false)) {
      item.state = State::failed;
      item.lastError = QStringLiteral("no answer from the service");
      ++i;
      continue;
    }
    m_items.removeAt(i);
    ++m_synced;
  }
  releaseHeld();
}

void Outbox::releaseHeld() {
  // An item stays held while a refused item is queued before it.
  bool blocked = false;
  for (auto& item : m_items) {
    if (item.state == State::dead)
      blocked = true;
    else if (!blocked)
      item.held = false;
  }
}

bool Outbox::discard(const QString& itemId) {
  const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const Item& item) {
    return item.itemId == itemId && item.state == State::dead;
  });
  if (it == m_items.end()) return false;
  m_items.erase(it);
  syncPass();
  return true;
}

void Outbox::retryRefused() {
  for (auto& item : m_items) {
    if (item.state != State::dead) continue;
    item.state = State::pending;
    item.lastError.reset();
  }
  syncPass();
}

quint32 Outbox::waitingCount() const {
  return static_cast<quint32>(std::count_if(m_items.begin(), m_items.end(), [](const Item& item) {
    return item.state != State::dead && !item.held;
  }));
}

quint32 Outbox::refusedCount() const {
  return static_cast<quint32>(std::count_if(m_items.begin(), m_items.end(),
                                            [](const Item& item) { return item.state == State::dead; }));
}

quint32 Outbox::heldCount() const {
  return static_cast<quint32>(std::count_if(m_items.begin(), m_items.end(), [](const Item& item) {
    return item.state != State::dead && item.held;
  }));
}

QList<kavro::OutboxItemView> Outbox::list() const {
  QList<kavro::OutboxItemView> out;
  for (const auto& item : m_items)
    out << kavro::OutboxItemView(item.itemId, item.kind, stateText(item.state), item.attempts, item.lastError,
                                 item.queuedAt, item.held);
  return out;
}

kavro::SyncStatusView Outbox::status() const {
  const kavro::FreshnessView fresh(QStringLiteral("fresh"), std::nullopt, std::nullopt, std::nullopt);
  return kavro::SyncStatusView(QStringLiteral("ok"), std::nullopt, waitingCount(), refusedCount(),
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               kavro::AssetSyncView(0, 0, false, 0, 0, std::nullopt), m_online, false,
                               heldCount(), false, fresh, fresh, {}, std::nullopt);
}

void RecentLogs::add(const QString& at, const QString& level, const QString& message) {
  m_entries.prepend(kavro::DiagLogView(at, level, message));
  if (m_entries.size() > kLimit) m_entries.removeLast();
}

}  // namespace simcore
