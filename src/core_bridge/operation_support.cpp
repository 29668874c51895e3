/*
 * Takes a core instance over the wire: adds a count for a call, reads a new instance's address and
 * size from a reply, and puts it behind a facade.
 */
#include "core_bridge/operation_support.h"

#include "core_bridge/core_bridge.h"
#include "core_bridge/core_handle.h"
#include "core_bridge/generated/kavro_bridge_impl.h"

namespace kavro {

void retainForCall(CallLayer& layer, quint64 instance) {
  layer.wire().retainInstance()(reinterpret_cast<const void*>(static_cast<quintptr>(instance)));
}

void writePortArgument(WireWriter& w, qint64 port) {
  w.writeString(QString::number(port));
}

NewInstanceReply decodeNewInstanceReply(WireReader& r) {
  // The reads must follow the reply's order: the 64-bit address, then the 32-bit size.
  const quint64 address = r.readU64();
  const qint32 externalSize = r.readI32();
  return {address, externalSize};
}

QCoro::Task<std::shared_ptr<KavroBridge>> adoptNewInstance(CoreBridge& bridge,
                                                           QCoro::Task<NewInstanceReply> reply) {
  // `bridge` is a reference used again after this wait, so it must outlive the task.
  const NewInstanceReply instance = co_await std::move(reply);
  auto handle = std::make_shared<CoreHandle>(instance.address, instance.externalSize,
                                             bridge.callLayer().wire().releaseInstance());
  co_return std::make_shared<KavroBridgeImpl>(bridge, std::move(handle));
}

}  // namespace kavro
