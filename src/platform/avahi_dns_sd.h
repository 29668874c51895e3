#pragma once
// DNS-SD through the system's Avahi daemon (its client library over D-Bus), driven from Qt's event
// loop. It connects on first use and again as soon as the daemon went away, then says when the daemon
// is back; while there is no daemon every advertise and browse fails with DnsSdError.

#include <memory>
#include <stdexcept>

#include "platform/dns_sd.h"

namespace kavro {

namespace detail {
struct AvahiSession;
}

class AvahiDnsSd final : public DnsSd {
 public:
  AvahiDnsSd();
  ~AvahiDnsSd() override;

  QCoro::Task<std::unique_ptr<DnsSdAdvertisement>> advertise(DnsSdService service) override;
  std::unique_ptr<DnsSdBrowser> browse(const QString& type) override;

 private:
  std::shared_ptr<detail::AvahiSession> session();
  void connect(bool returning);
  void letGo();
  std::shared_ptr<detail::AvahiSession> session_;
};

}  // namespace kavro
