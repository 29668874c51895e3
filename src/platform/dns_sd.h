#pragma once
// DNS-SD (multicast DNS) service advertising and browsing: a service record with its TXT
// attributes, an advertisement that lasts as long as its object, and a browser whose found services
// are resolved on request.

#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/event_source.h"

namespace kavro {

// What a DNS-SD service's failure throws (the daemon away, a name refused); anything else thrown
// from these interfaces is a fault.
class DnsSdError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DnsSdService {
  QString name;  // the service instance name
  QString type;  // "_name._tcp"
  quint16 port = 0;
  QMap<QString, QString> txt;  // attributes; one without a value maps to the empty text
  QStringList addresses;       // textual IP addresses, as resolved (empty before)
  bool operator==(const DnsSdService&) const = default;
};

// A running advertisement: destroying it withdraws the service.
class DnsSdAdvertisement {
 public:
  virtual ~DnsSdAdvertisement() = default;
  // True once the service was lost after it was established (a name conflict, the daemon went).
  virtual bool failed() const = 0;
};

struct DnsSdEvent {
  enum class Kind {
    found,     // a service appeared; only its name and type are known
    resolved,  // a service resolved, or its record changed since
    lost,      // the service went away
    failed,    // the browser stopped working; it reports nothing more
  };
  Kind kind;
  DnsSdService service;  // empty for `failed`
};

// Destroying it stops browsing and every resolution it started.
class DnsSdBrowser : public EventSource<DnsSdEvent> {
 public:
  // Events start flowing; a failure to begin throws.
  virtual void start() = 0;
  // Resolves a found service (and keeps it resolved): its `resolved` events follow. May throw.
  virtual void resolve(const DnsSdService& found) = 0;

 protected:
  DnsSdBrowser() : EventSource("DNS-SD browser") {}
};

class DnsSd {
 public:
  virtual ~DnsSd() = default;
  // Told, on a later turn of the event loop, when the service comes (back) after it was away (the
  // daemon started or restarted): what was advertised or browsed before has failed and is to be made
  // again. An empty function stops it.
  void setReturnListener(std::function<void()> onReturn) { onReturn_ = std::move(onReturn); }
  // Completes once the service is announced; fails when it cannot be.
  virtual QCoro::Task<std::unique_ptr<DnsSdAdvertisement>> advertise(DnsSdService service) = 0;
  // A browser for one service type, not yet started. May throw.
  virtual std::unique_ptr<DnsSdBrowser> browse(const QString& type) = 0;

 protected:
  void returned() { callReported(onReturn_, "DNS-SD return"); }

 private:
  std::function<void()> onReturn_;
};

}  // namespace kavro
