#pragma once
// What the generated operation wrappers share beyond the executor: the handle's count, stream
// arguments, and the reply of the static operation that creates an instance.

#include <qcoro/qcorotask.h>

#include <memory>

#include "core_bridge/wire/wire_reader.h"
#include "core_bridge/wire/wire_writer.h"

namespace kavro {

class CallLayer;
class CoreBridge;
class KavroBridge;

// Each call carries one count of the instance, which the core drops when it is done with the call.
// Wrappers take it once the arguments are written, so a call that fails to encode holds none.
void retainForCall(CallLayer& layer, quint64 instance);

// A stream argument travels as the decimal text of its receive port's number.
void writePortArgument(WireWriter& w, qint64 port);

// The value of the static operation: the instance's address and the native memory it holds.
struct NewInstanceReply {
  quint64 address;
  qint32 externalSize;
};
NewInstanceReply decodeNewInstanceReply(WireReader& r);

// Waits for the reply and wraps the instance into a facade on `bridge`, which then owns one count.
QCoro::Task<std::shared_ptr<KavroBridge>> adoptNewInstance(CoreBridge& bridge,
                                                           QCoro::Task<NewInstanceReply> reply);

}  // namespace kavro
