#pragma once
// What the generated operation glue shares: how an argument is read and an answer becomes a reply.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>

#include "core_bridge/function_ref.h"
#include "core_bridge/generated/api/error.h"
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
// reasons, and every other text (ids, codes, PINs), in characters as a person sees them (grapheme
// clusters: a family emoji, a flag, a letter with its marks is one). A longer one is refused with
// KavroError.validation naming the argument, before the handler runs.
constexpr qsizetype kNameLength = 200;
constexpr qsizetype kNoteLength = 1000;
constexpr qsizetype kReasonLength = 500;
constexpr qsizetype kOtherTextLength = 1000;
// No character a person types runs longer than this many code points (the longest emoji sequences take
// ten); a cluster beyond it (marks piled on one letter) counts as one character per this many begun,
// so that a text within its bound is also within a bound in bytes.
constexpr qsizetype kClusterCodePoints = 32;
qsizetype textBound(const char* argument);
// The characters of `text` as counted against a bound, counting no further than `limit`: a result
// above `limit` only says that there are more.
qsizetype characterCount(QStringView text, qsizetype limit);
void checkText(const char* argument, const QString& text);
void checkText(const char* argument, const std::optional<QString>& text);
void checkText(const char* argument, const QStringList& texts);

// What an operation that cannot refuse takes of a text: at most its bound, cut between characters.
QString cutText(const char* argument, const QString& text);
std::optional<QString> cutText(const char* argument, const std::optional<QString>& text);
QStringList cutText(const char* argument, const QStringList& texts);

// A typed identity inside a record (a table's, a ticket's) is a text like any other here: held to the
// same bound by its wire text.
template <typename Id>
concept TypedId = requires(const Id& id) {
  { id.wire() } -> std::same_as<const QString&>;
};
template <TypedId Id>
void checkText(const char* argument, const Id& id) {
  checkText(argument, id.wire());
}
template <TypedId Id>
void checkText(const char* argument, const std::optional<Id>& id) {
  if (id) checkText(argument, id->wire());
}
template <TypedId Id>
void checkText(const char* argument, const QList<Id>& ids) {
  for (const Id& id : ids) checkText(argument, id.wire());
}
template <TypedId Id>
Id cutText(const char* argument, const Id& id) {
  return Id(cutText(argument, id.wire()));
}
template <TypedId Id>
std::optional<Id> cutText(const char* argument, const std::optional<Id>& id) {
  if (!id) return std::nullopt;
  return Id(cutText(argument, id->wire()));
}
template <TypedId Id>
QList<Id> cutText(const char* argument, const QList<Id>& ids) {
  QList<Id> out;
  out.reserve(ids.size());
  for (const Id& id : ids) out.append(Id(cutText(argument, id.wire())));
  return out;
}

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
// A fraction (a tax or service-charge rate) within 0 and the whole; one that is no number is none.
double clampRate(double rate);
// A quantity with a fraction (a receipt line's), within the cart's ceiling; one that is no number is none.
double clampQuantity(double quantity);
// Any other number with a fraction: one that is no number (NaN, an infinity) is none.
double finiteNumber(double value);
std::optional<double> clampRate(const std::optional<double>& rate);
std::optional<double> clampQuantity(const std::optional<double>& quantity);
std::optional<double> finiteNumber(const std::optional<double>& value);
template <typename N>
  requires std::is_integral_v<N>
N clampQuantity(N count) {
  const qint64 lowest = std::is_signed_v<N> ? -kMaxQuantity : 0;
  return static_cast<N>(std::clamp<qint64>(static_cast<qint64>(count), lowest, kMaxQuantity));
}
template <typename N>
  requires std::is_integral_v<N>
std::optional<N> clampQuantity(const std::optional<N>& count) {
  if (!count) return std::nullopt;
  return clampQuantity(*count);
}

// What an operation without an error answers for a subject that is not there (a cart that names no
// table, an item not on the menu): nothing, where it cannot answer the validation error. Other errors
// go on (to a panic).
template <typename Read>
auto orNothing(Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const kavro::KavroError& error) {
    if (error.asValidation() == nullptr) throw;
    return {};
  }
}

// The value of the static operation: the new instance's address and the memory it holds.
void answerNewInstance(Call& call, std::unique_ptr<Instance> instance);

}  // namespace glue
}  // namespace simcore
