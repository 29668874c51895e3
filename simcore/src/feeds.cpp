/*
 * Sends connection, alert and table-change messages to front-end ports, kept per instance pointer.
 * Subscribing stores ports under that pointer; connectionChanged, alert and tablesChanged then
 * walk the stored ports and post an encoded message to each, and a stream ends with a close
 * message. One mutex in Impl guards both maps and is held while posting, so messages and closes
 * for a port are posted in the order of the calls that took the lock.
 */
#include "simcore/feeds.h"

#include <QHash>

#include <cstdlib>
#include <QList>

#include <mutex>

#include "core_bridge/wire/wire_writer.h"
#include "simcore/runtime.h"
#include "simcore/session_core.h"

namespace simcore {

namespace {

constexpr uint8_t kValue = 0;
constexpr uint8_t kClosed = 2;

// Writes the action byte first, then whatever `fill` adds. The finished buffer belongs to this
// function, which frees it whether or not the post was delivered.
template <class Fill>
bool postMessage(qint64 port, uint8_t action, Fill fill) {
  kavro::WireWriter w = kavro::WireWriter::onHeap(32);
  w.writeU8(action);
  fill(w);
  const kavro::WireWriter::Finished message = w.finish();
  const bool delivered = Runtime::instance().post(port, message.data, message.length);
  std::free(message.data);
  return delivered;
}

bool postClose(qint64 port) {
  return postMessage(port, kClosed, [](kavro::WireWriter&) {});
}

bool postConnection(qint64 port, bool connected) {
  return postMessage(port, kValue, [connected](kavro::WireWriter& w) {
    w.writeI32(1);  // RealtimeMessage.connectionChanged
    w.writeBool(connected);
  });
}

}  // namespace

struct Feeds::Impl {
  struct Realtime {
    qint64 messages;
    qint64 alerts;
  };
  mutable std::mutex lock;
  QHash<const void*, Realtime> realtime;
  QHash<const void*, QList<qint64>> tables;

  // Under `lock`.
  void endRealtime(const void* instance) {
    auto it = realtime.find(instance);
    if (it == realtime.end()) return;
    postClose(it->messages);
    postClose(it->alerts);
    realtime.erase(it);
  }
};

Feeds::Feeds() : impl_(new Impl) {}
Feeds::~Feeds() {
  delete impl_;
}

Feeds& Feeds::instance() {
  static Feeds* const feeds = new Feeds;  // lives as long as the process: the worker may post late
  return *feeds;
}

// A second subscription replaces the first in one step: its streams end, and no feed goes to both.
void Feeds::subscribeRealtime(const void* instance, qint64 messagesPort, qint64 alertsPort) {
  std::lock_guard guard(impl_->lock);
  impl_->endRealtime(instance);
  impl_->realtime.insert(instance, {messagesPort, alertsPort});
  // Still under the lock, so the new subscriber is told the current state before any later
  // connectionChanged can reach it.
  postConnection(messagesPort, !World::offline());
}

void Feeds::unsubscribeRealtime(const void* instance) {
  std::lock_guard guard(impl_->lock);
  impl_->endRealtime(instance);
}

bool Feeds::isRealtimeSubscribed(const void* instance) const {
  std::lock_guard guard(impl_->lock);
  return impl_->realtime.contains(instance);
}

void Feeds::watchTables(const void* instance, qint64 port) {
  std::lock_guard guard(impl_->lock);
  impl_->tables[instance].append(port);
}

void Feeds::dropInstance(const void* instance) {
  // Must come before the guard below: unsubscribeRealtime takes the same mutex, which is not
  // recursive.
  unsubscribeRealtime(instance);
  std::lock_guard guard(impl_->lock);
  for (qint64 port : impl_->tables.take(instance)) postClose(port);
}

void Feeds::tablesChanged(const QStringList& areas) {
  std::lock_guard guard(impl_->lock);
  // A port whose post fails is removed here, so the next change no longer tries it.
  for (auto& ports : impl_->tables)
    ports.removeIf([&](qint64 port) {
      return !postMessage(port, kValue, [&](kavro::WireWriter& w) { w.writeStringList(areas); });
    });
}

void Feeds::connectionChanged(bool connected) {
  std::lock_guard guard(impl_->lock);
  for (const Impl::Realtime& r : impl_->realtime) postConnection(r.messages, connected);
}

void Feeds::alert(const Alert& alert) {
  std::lock_guard guard(impl_->lock);
  for (const Impl::Realtime& r : impl_->realtime)
    postMessage(r.alerts, kValue, [&](kavro::WireWriter& w) {
      w.writeI32(static_cast<qint32>(alert.kind));
      // Only Notify carries text; for another kind the message ends after the kind number.
      if (alert.kind == Alert::Kind::Notify) {
        w.writeString(alert.title);
        w.writeString(alert.body);
        w.writeString(alert.tag);
      }
    });
}

}  // namespace simcore
