#pragma once
// What the generated operation glue shares: how an argument is read and an answer becomes a reply.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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

// The core's messages for an argument it refuses, the same for every operation (the front-end has a
// sentence for each): a text too long, and a text that no stored text can be (a NUL, bad UTF-8).
inline constexpr char kTextTooLong[] = "text is too long";
inline constexpr char kTextRefused[] = "text has a character that cannot be used";

// The longest text an operation takes, by kind (the argument's name): names and labels, notes,
// reasons, and every other text (ids, codes, PINs). A longer one is refused with KavroError.validation
// naming the argument, before the handler runs.
constexpr qsizetype kNameLength = 200;
constexpr qsizetype kNoteLength = 1000;
constexpr qsizetype kReasonLength = 500;
constexpr qsizetype kOtherTextLength = 1000;
qsizetype textBound(const char* argument);
void checkText(const char* argument, const QString& text);
void checkText(const char* argument, const std::optional<QString>& text);
void checkText(const char* argument, const QStringList& texts);

// An amount argument beyond the ceiling of money::kMaxAmountMinor either way: KavroError.validation.
void checkAmount(const char* argument, qint64 amountMinor);
void checkAmount(const char* argument, const std::optional<qint64>& amountMinor);

// The value of the static operation: the new instance's address and the memory it holds.
void answerNewInstance(Call& call, std::unique_ptr<Instance> instance);

}  // namespace glue
}  // namespace simcore
