#pragma once
// What the generated operation glue shares: how an argument is read and an answer becomes a reply.

#include <memory>

#include "core_bridge/function_ref.h"
#include "core_bridge/wire/wire_reader.h"

namespace simcore {

class Call;
class Instance;

namespace glue {

// A stream argument: the decimal text of the port its items go to.
qint64 readPortArgument(kavro::WireReader& r);

// Runs the handler's part of a call. A KavroError it throws becomes the error reply; anything else
// goes on to the runtime, which answers with a panic.
void answer(Call& call, kavro::FunctionRef<void()> body);

// The value of the static operation: the new instance's address and the memory it holds.
void answerNewInstance(Call& call, std::unique_ptr<Instance> instance);

}  // namespace glue
}  // namespace simcore
