#pragma once
// DNS-SD through the system's Avahi daemon (its client library over D-Bus), driven from Qt's event
// loop. It connects on first use and again after the daemon went away; without a daemon every
// advertise and browse fails with DnsSdError.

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
  std::shared_ptr<detail::AvahiSession> session_;
};

}  // namespace kavro
