#pragma once
// Failures raised by the wire codec and the call layer. Callers catch `Failure` for "anything went
// wrong" and the concrete kinds where they react differently.

#include <QByteArray>
#include <QString>

#include <exception>

namespace kavro {

class Failure : public std::exception {
 public:
  explicit Failure(QString message);
  const QString& message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// Misuse of an object in its current state (a vector finished twice, the bridge started twice).
class StateFailure : public Failure {
 public:
  using Failure::Failure;
};

// A bad argument, such as an entry point the process image lacks.
class ArgumentFailure : public Failure {
 public:
  using Failure::Failure;
};

// A read past the end of a reply, a count beyond it, an enum index without a value.
class RangeFailure : public Failure {
 public:
  using Failure::Failure;
};

// Bytes that do not form what they should, e.g. a text that is not valid UTF-8.
class FormatFailure : public Failure {
 public:
  using Failure::Failure;
};

// A text that is not valid UTF-8, or (in call arguments) holds a NUL character: the sender's input,
// not a fault of this side.
class TextFailure : public FormatFailure {
 public:
  using FormatFailure::FormatFailure;
};

// A union tag without a variant: raised with an empty message.
class UnimplementedFailure : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace kavro
