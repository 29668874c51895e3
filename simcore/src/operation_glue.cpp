#include "operation_glue.h"

#include "core_bridge/generated/codec/error.h"
#include "core_bridge/wire/failure.h"
#include "simcore/runtime.h"

namespace simcore::glue {

qint64 readPortArgument(kavro::WireReader& r) {
  const QString text = r.readString();
  bool ok = false;
  const qint64 port = text.toLongLong(&ok);
  if (!ok)
    throw kavro::FormatFailure(
        QStringLiteral("a stream argument must be a port number, got \"%1\"").arg(text));
  return port;
}

void answer(Call& call, kavro::FunctionRef<void()> body) {
  try {
    body();
  } catch (const kavro::KavroError& error) {
    if (call.replied()) throw;
    kavro::codec::encodeKavroError(call.error(), error);
  }
}

void answerNewInstance(Call& call, std::unique_ptr<Instance> instance) {
  Instance* adopted = Runtime::instance().adoptInstance(std::move(instance));
  kavro::WireWriter& w = call.value();
  w.writeU64(static_cast<quint64>(reinterpret_cast<quintptr>(adopted)));
  w.writeI32(adopted->externalSize());
}

}  // namespace simcore::glue
