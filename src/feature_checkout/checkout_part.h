#pragma once
// A domain of the checkout state holder (charging, tender, discounts, customer). The charge sheet
// shows one priced state and every edit is re-priced as a whole, so the domains share the holder's
// state and lifetime; each keeps its own acts and fields. They see the holder through `CheckoutHolder`,
// so no domain includes the holder's header (which holds them).

#include <QtGlobal>

#include <functional>
#include <memory>

#include "feature_checkout/checkout_state.h"
#include "toolkit/alive.h"

namespace kavro {

class KavroBridge;
class KavroError;
class Ref;
class CheckoutCharging;
class CheckoutCustomer;
class CheckoutDiscounts;
class CheckoutTender;

class CheckoutHolder {
 public:
  using Edit = std::function<CheckoutState(const CheckoutState&)>;

  virtual const CheckoutState& current() const = 0;
  virtual bool gone() const = 0;
  virtual AliveToken token() const = 0;
  virtual Ref& context() const = 0;
  virtual std::shared_ptr<KavroBridge> core() const = 0;
  // Replaces the state with the priced edit while the holder lives.
  virtual void update(const Edit& edit) = 0;
  // The same, only while `generation` is the latest start's.
  virtual void updateFor(qint64 generation, const Edit& edit) = 0;
  virtual qint64 generation() const = 0;
  // Hands a quiet read's failure to the connectivity monitor while the holder lives.
  virtual std::function<void(const KavroError&)> quietReport() = 0;
  virtual void reportQuietly(const KavroError& error) = 0;

  virtual CheckoutCharging& charging() = 0;
  virtual CheckoutTender& tender() = 0;
  virtual CheckoutDiscounts& discounts() = 0;
  virtual CheckoutCustomer& customer() = 0;

 protected:
  ~CheckoutHolder() = default;
};

class CheckoutPart {
 public:
  CheckoutPart(const CheckoutPart&) = delete;
  CheckoutPart& operator=(const CheckoutPart&) = delete;

 protected:
  explicit CheckoutPart(CheckoutHolder& holder) : holder_(holder) {}
  ~CheckoutPart() = default;

  CheckoutHolder& holder_;
};

}  // namespace kavro
