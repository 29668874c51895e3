/*
 * Advertises and browses DNS-SD services through the Avahi client library, run on the Qt event
 * loop. Avahi gets its watches and timeouts from a poll table whose functions build on socket
 * notifiers and the application's clock. One session holds that poll and the client, and the
 * advertisements and browsers made on it share its ownership. State changes arrive in Avahi's
 * callbacks, which pass them to the objects concerned or put the reaction off to a microtask. A
 * failed client is not repaired: its session is let go and a new one is made, while objects on the
 * old one stay failed.
 */
#include "platform/avahi_dns_sd.h"

#include <QSocketNotifier>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/watch.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <set>
#include <utility>

#include "toolkit/alive.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

// ---- Avahi's poll interface over Qt's event loop --------------------------------------------------
// The library may free a watch or a timeout from inside its own callback; such an object is only
// marked and deleted once the callback has returned.

struct AvahiWatch {
  int fd;
  AvahiWatchEvent wanted;
  AvahiWatchCallback callback;
  void* userdata;
  // Holds the event being delivered while the callback runs and is 0 otherwise; watchGetEvents
  // answers from it.
  int happened = 0;
  bool dispatching = false;
  bool freed = false;
  QSocketNotifier* read = nullptr;
  QSocketNotifier* write = nullptr;

  ~AvahiWatch() {
    for (QSocketNotifier* notifier : {read, write}) {
      if (!notifier) continue;
      notifier->setEnabled(false);
      // Inside its own signal it goes once the event loop is back.
      if (dispatching) {
        notifier->deleteLater();
      } else {
        delete notifier;
      }
    }
  }
  // A QSocketNotifier watches one kind of event, hence the pair. Asking for AVAHI_WATCH_IN alone
  // leaves the read notifier on and the write one off; a write notifier left on would keep firing
  // as long as the socket accepts data.
  void update(AvahiWatchEvent events) {
    wanted = events;
    read->setEnabled(events & AVAHI_WATCH_IN);
    write->setEnabled(events & AVAHI_WATCH_OUT);
  }
  void dispatch(int event) {
    happened = event;
    // Set before the callback, so that a watchFree made inside it only marks the watch instead of
    // deleting it under this call.
    dispatching = true;
    callback(this, fd, static_cast<AvahiWatchEvent>(event), userdata);
    happened = 0;
    if (freed) {
      delete this;  // still marked as dispatching: its notifiers are deleted later
      return;
    }
    dispatching = false;
  }
};

struct AvahiTimeout {
  kavro::Timer timer;
  AvahiTimeoutCallback callback;
  void* userdata;
  bool dispatching = false;
  bool freed = false;

  // Avahi gives an absolute wall-clock time, the clock wants a delay. A null time just disarms,
  // and arming again replaces the pending timer.
  void arm(const struct timeval* tv) {
    timer.cancel();
    if (!tv) return;
    using namespace std::chrono;
    // Seconds and microseconds are added up since the epoch: {10, 250000} means 10.25 s.
    const kavro::WallTime due{
        duration_cast<system_clock::duration>(seconds(tv->tv_sec) + microseconds(tv->tv_usec))};
    // Rounded up so the timer does not fire before it is due: 1.2 ms left becomes 2 ms. A time
    // already past gives a negative rest, which is raised to 0 and fires as soon as possible.
    const auto left = ceil<kavro::Millis>(due - kavro::clock().wallNow());
    timer = kavro::clock().after(std::max(left, kavro::Millis{0}), [this] { fire(); });
  }
  void fire() {
    dispatching = true;
    callback(this, userdata);
    dispatching = false;
    // A timeoutFree made inside the callback has only left its mark; the object goes here, and
    // nothing may touch it afterwards.
    if (freed) delete this;
  }
};

namespace {

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void* userdata) {
  auto* watch = new AvahiWatch{fd, events, callback, userdata};
  watch->read = new QSocketNotifier(fd, QSocketNotifier::Read);
  watch->write = new QSocketNotifier(fd, QSocketNotifier::Write);
  QObject::connect(watch->read, &QSocketNotifier::activated, [watch] { watch->dispatch(AVAHI_WATCH_IN); });
  QObject::connect(watch->write, &QSocketNotifier::activated, [watch] { watch->dispatch(AVAHI_WATCH_OUT); });
  // Notifiers made on a socket start enabled, so the wanted events are applied before returning;
  // otherwise a watch for reading would also be told about writing.
  watch->update(events);
  return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events) {
  watch->update(events);
}

// Reports what has happened, not what was asked for, so outside a dispatch the answer is 0.
AvahiWatchEvent watchGetEvents(AvahiWatch* watch) {
  return static_cast<AvahiWatchEvent>(watch->happened);
}

void watchFree(AvahiWatch* watch) {
  if (watch->dispatching) {
    watch->freed = true;
    // Silences both notifiers at once, so no further event reaches a watch that is only waiting to
    // be deleted.
    watch->read->setEnabled(false);
    watch->write->setEnabled(false);
  } else {
    delete watch;
  }
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback,
                         void* userdata) {
  auto* timeout = new AvahiTimeout{kavro::Timer(), callback, userdata};
  timeout->arm(tv);
  return timeout;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* tv) {
  timeout->arm(tv);
}

void timeoutFree(AvahiTimeout* timeout) {
  // Cancelled in either case: a callback may have armed the timeout again before freeing it, and
  // that timer would otherwise fire on a deleted object.
  timeout->timer.cancel();
  if (timeout->dispatching) {
    timeout->freed = true;
  } else {
    delete timeout;
  }
}

}  // namespace

namespace kavro {

namespace detail {

// Told when the client can no longer be used.
class AvahiDependent {
 public:
  // Can be called from inside the client's own state callback, where the client and what was made
  // on it must not be freed.
  virtual void clientFailed() = 0;

 protected:
  // Protected and not virtual: the session merely refers to its dependents and cannot delete one
  // through this type.
  ~AvahiDependent() = default;
};

// The poll and the client; everything made on the client holds it, so the client is freed last.
// When the daemon goes, the client fails and what was made on it fails with it; the owner then makes a
// new client, which waits for the daemon and says when it answers again.
struct AvahiSession {
  AvahiPoll poll{nullptr,   watchNew,   watchUpdate,   watchGetEvents,
                 watchFree, timeoutNew, timeoutUpdate, timeoutFree};
  AvahiClient* client = nullptr;
  bool failed = false;   // the client is done: a new one is needed
  bool running = false;  // the daemon answers
  bool waiting = false;  // the daemon's answer will be a return
  // Not owned. Each dependent enters itself in its constructor and leaves in its destructor; as it
  // also holds the session, the set is empty by the time the session is destroyed.
  std::set<AvahiDependent*> dependents;
  std::function<void()> onReturn;
  std::function<void()> onFailed;
  kavro::AliveGuard guard;

  AvahiSession() = default;
  AvahiSession(const AvahiSession&) = delete;
  AvahiSession& operator=(const AvahiSession&) = delete;
  ~AvahiSession() {
    // First of all, so that a microtask still queued by later() finds the token dead and leaves
    // the session alone.
    guard.kill();
    if (client) avahi_client_free(client);
  }

  QString lastError() const { return QString::fromUtf8(avahi_strerror(avahi_client_errno(client))); }

  static void onState(AvahiClient*, AvahiClientState state, void* userdata) {
    auto* session = static_cast<AvahiSession*>(userdata);
    switch (state) {
      case AVAHI_CLIENT_S_RUNNING:
        session->running = true;
        // The flag is taken and cleared in one step, so one outage gives one onReturn. A client
        // that finds the daemon at its first try was never waiting and reports no return.
        if (std::exchange(session->waiting, false)) session->later(&AvahiSession::onReturn);
        return;
      case AVAHI_CLIENT_CONNECTING:
        session->waiting = true;
        session->dependentsFailed();
        return;
      case AVAHI_CLIENT_FAILURE:
        // A failure is acted on once per session; a repeated one would tell the dependents and the
        // owner again.
        if (session->failed) return;
        session->failed = true;
        session->dependentsFailed();
        session->later(&AvahiSession::onFailed);
        return;
      // These concern the daemon's own host name, and running keeps the value it had.
      case AVAHI_CLIENT_S_REGISTERING:
      case AVAHI_CLIENT_S_COLLISION:
        return;
    }
  }

  // Not from inside the client's callback: the owner makes new objects, or a new client.
  void later(std::function<void()> AvahiSession::*which) {
    // The hook is read when the microtask runs, not when it is queued, so one that letGo() has
    // cleared in between is not called.
    kavro::clock().microtask([this, which, alive = guard.token()] {
      if (alive && this->*which) (this->*which)();
    });
  }

  void dependentsFailed() {
    running = false;
    // A dependent's reaction may destroy another dependent and so change the set. The loop
    // therefore runs over a copy and asks the real set before each call, which skips those already
    // gone.
    const std::set<AvahiDependent*> those = dependents;
    for (AvahiDependent* dependent : those)
      if (dependents.contains(dependent)) dependent->clientFailed();
  }
};

}  // namespace detail

using detail::AvahiDependent;
using detail::AvahiSession;

namespace {

// For calls that report failure by returning null: the reason is read from the client's last
// error, so this must follow the failed call directly. Calls that return a code build their
// message from that code.
[[noreturn]] void fail(const AvahiSession& session, const char* what) {
  throw DnsSdError(QStringLiteral("%1: %2").arg(QLatin1String(what), session.lastError()).toStdString());
}

// ---- advertising ---------------------------------------------------------------------------------

class AvahiAdvertisement final : public DnsSdAdvertisement, public AvahiDependent {
 public:
  explicit AvahiAdvertisement(std::shared_ptr<AvahiSession> session) : session_(std::move(session)) {
    session_->dependents.insert(this);
  }
  ~AvahiAdvertisement() override {
    session_->dependents.erase(this);
    // The group is freed in the destructor's body, while session_ still holds the client it
    // belongs to. The member is released only after that.
    if (group_) avahi_entry_group_free(group_);
  }

  // Returning without an exception means the group was committed, not that the service is
  // announced; that outcome arrives later in changed() and settles established(). If this throws,
  // the destructor frees the group.
  void publish(const DnsSdService& service) {
    group_ = avahi_entry_group_new(session_->client, &AvahiAdvertisement::onState, this);
    if (!group_) fail(*session_, "entry group");
    AvahiStringList* txt = nullptr;
    // Each call returns the new head of the list, so the result has to be carried on to the next
    // one.
    for (auto it = service.txt.constBegin(); it != service.txt.constEnd(); ++it)
      txt = avahi_string_list_add_pair(txt, it.key().toUtf8().constData(), it.value().toUtf8().constData());
    // Unspecified interface and protocol announce the service on all of them; the two nulls leave
    // domain and host to the daemon's defaults.
    const int added = avahi_entry_group_add_service_strlst(
        group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), service.name.toUtf8().constData(),
        service.type.toUtf8().constData(), nullptr, nullptr, service.port, txt);
    // Freed before the result is checked, so the throw below does not leak the list.
    avahi_string_list_free(txt);
    if (added < 0) throw DnsSdError(std::string("add service: ") + avahi_strerror(added));
    const int committed = avahi_entry_group_commit(group_);
    if (committed < 0) throw DnsSdError(std::string("commit: ") + avahi_strerror(committed));
  }
  Future<void> established() const { return established_.future(); }
  bool failed() const override { return failed_; }
  void clientFailed() override {
    // Set at once, so failed() is true right after the daemon goes, while whoever waits on the
    // future hears of it on the next turn.
    failed_ = true;
    kavro::clock().microtask([this, alive = guard_.token()] {
      if (alive) lost("the DNS-SD daemon went away");
    });
  }

 private:
  // What waits on the advertisement resumes on the next turn, as the browser's listeners do: it may
  // free the entry group, which must not happen inside the group's own callback.
  static void onState(AvahiEntryGroup*, AvahiEntryGroupState state, void* userdata) {
    auto* self = static_cast<AvahiAdvertisement*>(userdata);
    kavro::clock().microtask([self, state, alive = self->guard_.token()] {
      if (alive) self->changed(state);
    });
  }
  void changed(AvahiEntryGroupState state) {
    switch (state) {
      case AVAHI_ENTRY_GROUP_ESTABLISHED:
        established_.complete();
        break;
      case AVAHI_ENTRY_GROUP_COLLISION:
        lost("the service name is taken");
        break;
      case AVAHI_ENTRY_GROUP_FAILURE:
        lost("the service could not be announced");
        break;
      // A new group starts out uncommitted, so this state means a loss only once the service had
      // been established.
      case AVAHI_ENTRY_GROUP_UNCOMMITED:
        if (established_.isCompleted()) lost("the service was withdrawn");
        break;
      case AVAHI_ENTRY_GROUP_REGISTERING:
        break;
    }
  }
  // The future settles once. A name collision before the announcement fails it, and advertise()
  // throws that error; a loss after it shows in failed() alone.
  void lost(const char* why) {
    failed_ = true;
    if (!established_.isCompleted()) established_.fail(std::make_exception_ptr(DnsSdError(why)));
  }

  std::shared_ptr<AvahiSession> session_;
  AvahiEntryGroup* group_ = nullptr;
  Completer<> established_;
  bool failed_ = false;
  kavro::AliveGuard guard_;
};

// ---- browsing ------------------------------------------------------------------------------------

class AvahiBrowser final : public DnsSdBrowser, public AvahiDependent {
 public:
  AvahiBrowser(std::shared_ptr<AvahiSession> session, QString type)
      : session_(std::move(session)), type_(std::move(type)) {
    session_->dependents.insert(this);
  }
  // Resolvers hold pointers to the instances and the browser holds one to this object, so all are
  // freed here, before the lists and the session go.
  ~AvahiBrowser() override {
    session_->dependents.erase(this);
    for (Service& service : services_)
      for (Instance& instance : service.instances)
        if (instance.resolver) avahi_service_resolver_free(instance.resolver);
    if (browser_) avahi_service_browser_free(browser_);
  }

  // A second call does nothing once browsing has begun. The session is checked again, as the
  // daemon may have gone since browse() handed this object out.
  void start() override {
    if (browser_) return;
    if (session_->failed || !session_->running) throw DnsSdError("the DNS-SD daemon went away");
    browser_ = avahi_service_browser_new(session_->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                         type_.toUtf8().constData(), nullptr, AvahiLookupFlags(0),
                                         &AvahiBrowser::onBrowse, this);
    if (!browser_) fail(*session_, "browse");
  }

  void resolve(const DnsSdService& found) override {
    auto it = std::find_if(services_.begin(), services_.end(),
                           [&](const Service& s) { return s.name == found.name; });
    if (it == services_.end()) throw DnsSdError("no such service");
    // Stays set, so instances that appear later are resolved too, without another call. Calling
    // again is harmless for running resolvers and starts those that had failed or never began.
    it->resolving = true;
    for (Instance& instance : it->instances) startResolver(*it, instance);
  }

  // Reached from the session as well as from the browser's own failure event; the flag makes the
  // two give one failed event.
  void clientFailed() override {
    if (!reportedFailure_) {
      reportedFailure_ = true;
      notify({DnsSdEvent::Kind::failed, {}});
    }
  }

 private:
  // One appearance of a service: on one interface, over one protocol.
  struct Instance {
    // The resolver's callback is handed the instance alone; through this and the name it finds its
    // way back to the service.
    AvahiBrowser* owner;
    QString name;
    AvahiIfIndex interface;
    AvahiProtocol protocol;
    QByteArray domain;
    AvahiServiceResolver* resolver = nullptr;
    // The last good answer. It is kept when the resolver fails later, and goes with the instance.
    std::optional<DnsSdService> resolved;
  };
  // Gathers the instances that share a name. It is created with its first instance and removed
  // with its last, which is when listeners hear found and lost.
  struct Service {
    QString name;
    std::list<Instance> instances;  // stable addresses: resolvers keep pointers to them
    bool resolving = false;
    quint64 lastResolved = 0;
  };

  Service* find(const QString& name) {
    auto it =
        std::find_if(services_.begin(), services_.end(), [&](const Service& s) { return s.name == name; });
    return it == services_.end() ? nullptr : &*it;
  }

  void startResolver(Service& service, Instance& instance) {
    // One resolver per instance. It goes on reporting changes after its first answer, so a second
    // one would only repeat them.
    if (instance.resolver) return;
    instance.resolver = avahi_service_resolver_new(
        session_->client, instance.interface, instance.protocol, service.name.toUtf8().constData(),
        type_.toUtf8().constData(), instance.domain.constData(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
        &AvahiBrowser::onResolve, &instance);
    // A resolution that cannot start is skipped; the service is noted through its other instances.
  }

  // Every address the service resolved to, on any instance; port and attributes of the latest.
  DnsSdService merged(const Service& service, const Instance& latest) const {
    // The caller must pass an instance that has been resolved, as the optional is read unchecked.
    DnsSdService record = *latest.resolved;
    // Rebuilt from all instances, each address once: instances that resolved to A, A and B give A,
    // B.
    record.addresses.clear();
    for (const Instance& instance : service.instances)
      if (instance.resolved)
        for (const QString& address : instance.resolved->addresses)
          if (!record.addresses.contains(address)) record.addresses << address;
    return record;
  }

  static void onBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char* name, const char*, const char* domain,
                       AvahiLookupResultFlags, void* userdata) {
    auto* self = static_cast<AvahiBrowser*>(userdata);
    // Name and domain come with the new and remove events; for the others they may be null, so
    // they are not read there.
    switch (event) {
      case AVAHI_BROWSER_NEW:
        self->appeared(QString::fromUtf8(name), interface, protocol, QByteArray(domain));
        break;
      case AVAHI_BROWSER_REMOVE:
        self->disappeared(QString::fromUtf8(name), interface, protocol, QByteArray(domain));
        break;
      case AVAHI_BROWSER_FAILURE:
        self->clientFailed();
        break;
      case AVAHI_BROWSER_CACHE_EXHAUSTED:
      case AVAHI_BROWSER_ALL_FOR_NOW:
        break;
    }
  }

  void appeared(const QString& name, AvahiIfIndex interface, AvahiProtocol protocol,
                const QByteArray& domain) {
    Service* service = find(name);
    const bool isNew = !service;
    if (isNew) {
      services_.push_back(Service{name, {}, false, 0});
      service = &services_.back();
    }
    // The same interface, protocol and domain reported twice add nothing. One name seen over IPv4
    // and then IPv6 gives two instances but a single found event.
    for (const Instance& instance : service->instances)
      if (instance.interface == interface && instance.protocol == protocol && instance.domain == domain)
        return;
    service->instances.push_back(Instance{this, name, interface, protocol, domain, nullptr, std::nullopt});
    if (service->resolving) startResolver(*service, service->instances.back());
    // Port 0 with no addresses or attributes: these are known only after resolve() and arrive in a
    // resolved event.
    if (isNew) notify({DnsSdEvent::Kind::found, DnsSdService{name, type_, 0, {}, {}}});
  }

  void disappeared(const QString& name, AvahiIfIndex interface, AvahiProtocol protocol,
                   const QByteArray& domain) {
    Service* service = find(name);
    if (!service) return;
    auto it = std::find_if(service->instances.begin(), service->instances.end(), [&](const Instance& i) {
      return i.interface == interface && i.protocol == protocol && i.domain == domain;
    });
    if (it == service->instances.end()) return;
    // Freed before the erase, because the resolver still points to this instance.
    if (it->resolver) avahi_service_resolver_free(it->resolver);
    service->instances.erase(it);
    if (service->instances.empty()) {
      services_.remove_if([&](const Service& s) { return s.name == name; });
      notify({DnsSdEvent::Kind::lost, DnsSdService{name, type_, 0, {}, {}}});
      return;
    }
    // Still there elsewhere: the record changes when it lost an address.
    auto latest = std::find_if(service->instances.begin(), service->instances.end(),
                               [](const Instance& i) { return i.resolved.has_value(); });
    // Port and attributes come from the first instance that has an answer. If none has, there is
    // no record to build and nothing is told.
    if (latest != service->instances.end()) notify({DnsSdEvent::Kind::resolved, merged(*service, *latest)});
  }

  static void onResolve(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                        const char* name, const char* type, const char*, const char*,
                        const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                        AvahiLookupResultFlags, void* userdata) {
    auto* instance = static_cast<Instance*>(userdata);
    if (event != AVAHI_RESOLVER_FOUND) {
      avahi_service_resolver_free(resolver);
      // Cleared so that neither the destructor nor disappeared() frees it a second time, and so
      // that a later resolve() can start a new one.
      instance->resolver = nullptr;
      return;
    }
    DnsSdService record{QString::fromUtf8(name), QString::fromUtf8(type), port, {}, {}};
    for (AvahiStringList* entry = txt; entry; entry = avahi_string_list_get_next(entry)) {
      char* key = nullptr;
      char* value = nullptr;
      size_t size = 0;
      if (avahi_string_list_get_pair(entry, &key, &value, &size) < 0) continue;
      // An entry "path=/x" gives the value "/x", while a bare "path" has no value and gives a null
      // text. The size is passed on because a value may contain zero bytes.
      record.txt.insert(QString::fromUtf8(key),
                        value ? QString::fromUtf8(value, qsizetype(size)) : QString());
      avahi_free(key);
      avahi_free(value);
    }
    if (address) {
      char text[AVAHI_ADDRESS_STR_MAX];
      record.addresses << QString::fromLatin1(avahi_address_snprint(text, sizeof text, address));
    }
    // Replaces this instance's earlier answer as a whole, so an address it no longer has drops out
    // of the merged record.
    instance->resolved = record;
    AvahiBrowser* self = instance->owner;
    if (Service* service = self->find(instance->name))
      self->notify({DnsSdEvent::Kind::resolved, self->merged(*service, *instance)});
  }

  std::shared_ptr<AvahiSession> session_;
  QString type_;
  AvahiServiceBrowser* browser_ = nullptr;
  std::list<Service> services_;
  bool reportedFailure_ = false;
};

// Taken by value, so the future lives in this coroutine's frame for as long as the wait lasts.
QCoro::Task<> awaitEstablished(Future<void> established) {
  co_await established;
}

}  // namespace

AvahiDnsSd::AvahiDnsSd() = default;

AvahiDnsSd::~AvahiDnsSd() {
  letGo();
}

void AvahiDnsSd::letGo() {
  // The session lives on in what was made on it; it tells this object nothing more.
  if (!session_) return;
  // Both hooks capture this object, and the advertisements and browsers may keep the session alive
  // after it is gone.
  session_->onReturn = nullptr;
  session_->onFailed = nullptr;
  session_.reset();
}

void AvahiDnsSd::connect(bool returning) {
  auto session = std::make_shared<AvahiSession>();
  // The flag and the hooks are in place before the client is made, because Avahi may call onState
  // from within avahi_client_new.
  session->waiting = returning;
  session->onReturn = [this] { returned(); };
  session->onFailed = [this] {
    // The daemon went (or the client broke): a new client waits for it.
    letGo();
    try {
      connect(true);
    } catch (const DnsSdError&) {
      // No bus at all: the next use tries again.
    }
  };
  int error = 0;
  // NO_FAIL: the client waits for a daemon that is not there yet.
  session->client =
      avahi_client_new(&session->poll, AVAHI_CLIENT_NO_FAIL, &AvahiSession::onState, session.get(), &error);
  if (!session->client) throw DnsSdError(std::string("DNS-SD daemon: ") + avahi_strerror(error));
  // Kept only once the client exists; after a throw session_ stays empty and the next use starts
  // afresh.
  session_ = session;
}

std::shared_ptr<AvahiSession> AvahiDnsSd::session() {
  // Also covers a failure whose onFailed is still queued: letGo() clears that hook, so the new
  // session is not replaced again by it.
  if (!session_ || session_->failed) {
    letGo();
    connect(false);
  }
  // A client still waiting for the daemon is kept, not replaced, since it is the one that will
  // report the return.
  if (!session_->running) throw DnsSdError("DNS-SD daemon: not running");
  return session_;
}

QCoro::Task<std::unique_ptr<DnsSdAdvertisement>> AvahiDnsSd::advertise(DnsSdService service) {
  auto advertisement = std::make_unique<AvahiAdvertisement>(session());
  advertisement->publish(service);
  // The advertisement lives in this frame during the wait. If the name is taken or the daemon
  // goes, the error leaves from here and the advertisement is destroyed with the frame.
  co_await awaitEstablished(advertisement->established());
  co_return advertisement;
}

// Throws at once when the daemon is not running. The browser handed out is idle and reports no
// services until its start() is called.
std::unique_ptr<DnsSdBrowser> AvahiDnsSd::browse(const QString& type) {
  return std::make_unique<AvahiBrowser>(session(), type);
}

}  // namespace kavro
