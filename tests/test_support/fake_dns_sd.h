#pragma once
// A DNS-SD facility for tests: records what is advertised and withdrawn, can fail or hold an
// advertise, and hands out browsers whose events the test sends.

#include <QList>
#include <QStringList>

#include <deque>
#include <memory>
#include <stdexcept>

#include "platform/dns_sd.h"
#include "toolkit/async.h"

namespace kavro::test {

class FakeDnsSd : public DnsSd {
 public:
  class Advert : public DnsSdAdvertisement {
   public:
    Advert(FakeDnsSd& owner, DnsSdService service) : service(std::move(service)), owner_(&owner) {
      owner_->live << this;
    }
    ~Advert() override {
      owner_->live.removeOne(this);
      owner_->withdrawn << service.name;
      owner_->log << "withdraw";
    }
    bool failed() const override { return lost; }
    DnsSdService service;
    bool lost = false;

   private:
    FakeDnsSd* owner_;
  };

  class Browser : public DnsSdBrowser {
   public:
    Browser(FakeDnsSd& owner, QString type) : type(std::move(type)), owner_(&owner) {
      owner_->browsers << this;
    }
    ~Browser() override { owner_->browsers.removeOne(this); }
    void start() override {
      if (owner_->failBrowseStart) throw DnsSdError("browse refused");
      started = true;
    }
    void resolve(const DnsSdService& found) override { resolving << found.name; }
    void send(DnsSdEvent event) { notify(std::move(event)); }

    QString type;
    bool started = false;
    QStringList resolving;

   private:
    FakeDnsSd* owner_;
  };

  QCoro::Task<std::unique_ptr<DnsSdAdvertisement>> advertise(DnsSdService service) override {
    advertised << service;
    log << "advertise";
    if (holdAdvertise) {
      held.emplace_back();
      co_await held.back().future();
    }
    if (failAdvertise) throw DnsSdError("name taken");
    log << "announced";
    co_return std::make_unique<Advert>(*this, service);
  }
  std::unique_ptr<DnsSdBrowser> browse(const QString& type) override {
    return std::make_unique<Browser>(*this, type);
  }

  // The service is back after it went away.
  void comeBack() { returned(); }

  // Lets every held advertise go on.
  void release() {
    std::deque<Completer<>> waiting = std::move(held);
    held.clear();
    for (Completer<>& c : waiting) c.complete();
  }
  Browser* browser() const { return browsers.isEmpty() ? nullptr : browsers.back(); }

  QList<DnsSdService> advertised;  // every advertise asked, in order
  QStringList withdrawn;
  QStringList log;  // advertise, announced, withdraw
  QList<Advert*> live;
  QList<Browser*> browsers;
  bool failAdvertise = false;
  bool failBrowseStart = false;
  bool holdAdvertise = false;
  std::deque<Completer<>> held;
};

}  // namespace kavro::test
