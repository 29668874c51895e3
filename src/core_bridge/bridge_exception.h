#pragma once
// The bridge's own failures. `KavroError` (generated with the records) derives from
// BridgeException too; nothing else in the call layer needs its concrete type.

#include "core_bridge/wire/failure.h"

namespace kavro {

class BridgeException : public Failure {
 public:
  using Failure::Failure;
};

// The core panicked; carries its message.
class CorePanic : public BridgeException {
 public:
  using BridgeException::BridgeException;
};

// Common kind of the core's untyped failures and of unusable replies, so a crash reporter can tag
// both the same way.
class CoreGenericFailure : public BridgeException {
 public:
  using BridgeException::BridgeException;
};

// An untyped failure of the core carrying its message (stream items).
class CoreFailure : public CoreGenericFailure {
 public:
  using CoreGenericFailure::CoreGenericFailure;
};

// A reply that cannot be used (an error for an operation without an error decoder, an unknown action).
class ReplyFailure : public CoreGenericFailure {
 public:
  using CoreGenericFailure::CoreGenericFailure;
};

// The core closed a stream; an ordinary call that receives this fails with it.
class StreamClosed : public BridgeException {
 public:
  StreamClosed();
};

// A released core handle was used.
class HandleDisposed : public BridgeException {
 public:
  explicit HandleDisposed(const QString& typeName);
};

// Any core call made before the bridge has been started.
class BridgeNotInitialised : public StateFailure {
 public:
  BridgeNotInitialised();
};

}  // namespace kavro
