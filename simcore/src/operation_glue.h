#pragma once
// What the generated operation glue shares: how an argument is read and an answer becomes a reply.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>

#include "core_bridge/function_ref.h"
#include "core_bridge/wire/wire_reader.h"
#include "money.h"

namespace simcore {

class Call;
class Instance;

namespace glue {

// A stream argument: the decimal text of the port its items go to.
qint64 readPortArgument(kavro::WireReader& r);

// Runs the handler's part of a call. A KavroError it throws becomes the error reply; anything else
// goes on to the runtime, which answers with a panic.
void answer(Call& call, kavro::FunctionRef<void()> body);

// The core's message for a text argument too long, the same for every operation (the front-end has a
// sentence for it), which says its bound ("text is too long (at most 1000 characters)"). A text that
// no stored text can be is refused by the runtime (kTextRefused).
inline constexpr char kTextTooLong[] = "text is too long";
QString tooLongMessage(qsizetype bound);

// The longest text an operation takes, by kind (the argument's name): names and labels, notes,
// reasons, and every other text (ids, codes, PINs), in characters as a person counts them (code
// points: an emoji or an Arabic letter is one). A longer one is refused with KavroError.validation
// naming the argument, before the handler runs.
constexpr qsizetype kNameLength = 200;
constexpr qsizetype kNoteLength = 1000;
constexpr qsizetype kReasonLength = 500;
constexpr qsizetype kOtherTextLength = 1000;
qsizetype textBound(const char* argument);
qsizetype characterCount(QStringView text);
void checkText(const char* argument, const QString& text);
void checkText(const char* argument, const std::optional<QString>& text);
void checkText(const char* argument, const QStringList& texts);

// An amount argument beyond the ceiling of money::kMaxAmountMinor either way: KavroError.validation.
void checkAmount(const char* argument, qint64 amountMinor);
void checkAmount(const char* argument, const std::optional<qint64>& amountMinor);

// An operation that cannot refuse (its answer has no error) still never computes with an amount or a
// count it cannot hold: the amounts and counts inside the records it takes arrive clamped into their
// bounds (simcore/generated/bounded.h), and it answers from the clamped values. A receipt with a line
// beyond the ceiling prints the ceiling; a split leg beyond it counts as the ceiling.
inline qint64 clampAmount(qint64 amountMinor) {
  return money::clamp(amountMinor);
}
inline std::optional<qint64> clampAmount(const std::optional<qint64>& amountMinor) {
  if (!amountMinor) return std::nullopt;
  return money::clamp(*amountMinor);
}
// A count of things (a line's quantity) within the cart's own ceiling either way.
constexpr qint64 kMaxQuantity = 100000;
template <typename N>
N clampQuantity(N count) {
  const qint64 lowest = std::is_signed_v<N> ? -kMaxQuantity : 0;
  return static_cast<N>(std::clamp<qint64>(static_cast<qint64>(count), lowest, kMaxQuantity));
}
template <typename N>
std::optional<N> clampQuantity(const std::optional<N>& count) {
  if (!count) return std::nullopt;
  return clampQuantity(*count);
}

// The value of the static operation: the new instance's address and the memory it holds.
void answerNewInstance(Call& call, std::unique_ptr<Instance> instance);

}  // namespace glue
}  // namespace simcore
