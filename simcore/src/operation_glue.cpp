/*
 * Checks and converts what passes between wire calls and the operations behind them. The length
 * allowed for a text follows from the ending of its argument's name; checkText refuses a longer
 * one and cutText shortens it, both measuring through cutAfter so that they agree on where the
 * limit falls. Numbers are brought into range or made finite, and answer() turns a KavroError into
 * the call's error reply.
 */
#include "operation_glue.h"

#include <QTextBoundaryFinder>

#include <cmath>

#include "core_bridge/generated/codec/error.h"
#include "core_bridge/wire/failure.h"
#include "money.h"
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
    // Once a reply has gone out no error can take its place, so the exception goes on to the
    // caller. Exceptions of other types are not caught here at all.
    if (call.replied()) throw;
    kavro::codec::encodeKavroError(call.error(), error);
  }
}

// Only the ending counts, whatever its case: "customerName" gets the name length, "reason" its
// own, and "address" the general one. Renaming an argument can therefore change its limit.
qsizetype textBound(const char* argument) {
  const QLatin1StringView name(argument);
  const auto endsWith = [&name](const char* tail) { return name.endsWith(QLatin1StringView(tail), Qt::CaseInsensitive); };
  if (endsWith("name") || endsWith("label")) return kNameLength;
  if (endsWith("note") || endsWith("text")) return kNoteLength;
  if (endsWith("reason")) return kReasonLength;
  return kOtherTextLength;
}

namespace {

qsizetype codePoints(QStringView text) {
  qsizetype count = text.size();
  // A pair of surrogates is one code point; the decoder lets no lone half in.
  for (const QChar c : text)
    if (c.isLowSurrogate()) --count;
  return count;
}

// Where the text's characters first exceed `bound` (its length when they never do), and how many
// characters it holds up to `bound` + 1.
struct Cut {
  qsizetype at;
  qsizetype count;
};

Cut cutAfter(QStringView text, qsizetype bound) {
  // Every character takes at least one UTF-16 unit. Reading stops at the first character past the
  // bound, so a long text costs no more than its first `bound` characters (and one cluster).
  if (text.size() <= bound) return {text.size(), text.size()};
  // Graphemes are what a reader sees as single characters, so a letter with its combining accent
  // counts once and is never cut apart.
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.data(), text.size());
  qsizetype count = 0;
  qsizetype start = 0;
  for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
    const qsizetype points = codePoints(text.sliced(start, end - start));
    // Rounds up, so a cluster stuffed with code points cannot pass as one character: if
    // kClusterCodePoints were 10, a cluster of 11 would count as 2.
    const qsizetype counted = (points + kClusterCodePoints - 1) / kClusterCodePoints;
    // Returns the start of the cluster that goes over, so a cut there keeps only whole clusters.
    if (count + counted > bound) return {start, count + counted};
    count += counted;
    start = end;
  }
  return {text.size(), count};
}

}  // namespace

// Meant for comparing with `limit`: a result above it means too long. A text with no more UTF-16
// units than `limit` returns that unit count, which may exceed its visible characters.
qsizetype characterCount(QStringView text, qsizetype limit) {
  return cutAfter(text, limit).count;
}

QString tooLongMessage(qsizetype bound) {
  return QStringLiteral("%1 (at most %2 characters)").arg(QLatin1StringView(kTextTooLong)).arg(bound);
}

void checkText(const char* argument, const QString& text) {
  const qsizetype bound = textBound(argument);
  // Cheap first: a text of no more UTF-16 units than the bound has no more characters either.
  if (text.size() <= bound) return;
  if (cutAfter(text, bound).at == text.size()) return;
  // Logs the argument's name and the bound, but not the text itself.
  qWarning("simcore: %s refused: more than %lld characters", argument, qlonglong(bound));
  throw kavro::KavroError::validation(QString::fromLatin1(argument), tooLongMessage(bound));
}

void checkText(const char* argument, const std::optional<QString>& text) {
  if (text) checkText(argument, *text);
}

void checkText(const char* argument, const QStringList& texts) {
  for (const QString& text : texts) checkText(argument, text);
}

QString cutText(const char* argument, const QString& text) {
  const qsizetype bound = textBound(argument);
  if (text.size() <= bound) return text;
  const Cut cut = cutAfter(text, bound);
  // Reaching the end means the text had more units than the bound but not more characters, so it
  // is returned whole.
  return cut.at == text.size() ? text : text.first(cut.at);
}

std::optional<QString> cutText(const char* argument, const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return cutText(argument, *text);
}

QStringList cutText(const char* argument, const QStringList& texts) {
  QStringList out;
  out.reserve(texts.size());
  // Each entry is cut on its own; the number of entries is not limited.
  for (const QString& text : texts) out.append(cutText(argument, text));
  return out;
}

double clampRate(double rate) {
  // Must come before the clamp, which would let NaN through. Infinity also becomes 0, not 1.
  if (!std::isfinite(rate)) return 0;
  return std::clamp(rate, 0.0, 1.0);
}

double clampQuantity(double quantity) {
  if (!std::isfinite(quantity)) return 0;
  // The range is symmetric, so negative quantities are kept.
  return std::clamp(quantity, -double(kMaxQuantity), double(kMaxQuantity));
}

double finiteNumber(double value) {
  return std::isfinite(value) ? value : 0;
}

std::optional<double> clampRate(const std::optional<double>& rate) {
  if (!rate) return std::nullopt;
  return clampRate(*rate);
}

std::optional<double> clampQuantity(const std::optional<double>& quantity) {
  if (!quantity) return std::nullopt;
  return clampQuantity(*quantity);
}

std::optional<double> finiteNumber(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return finiteNumber(*value);
}

void checkAmount(const char* argument, qint64 amountMinor) {
  money::check(argument, amountMinor);
}

void checkAmount(const char* argument, const std::optional<qint64>& amountMinor) {
  money::check(argument, amountMinor);
}

void answerNewInstance(Call& call, std::unique_ptr<Instance> instance) {
  // The runtime takes ownership here; the raw pointer is used only to write the reply, its address
  // first and then its size.
  Instance* adopted = Runtime::instance().adoptInstance(std::move(instance));
  kavro::WireWriter& w = call.value();
  w.writeU64(static_cast<quint64>(reinterpret_cast<quintptr>(adopted)));
  w.writeI32(adopted->externalSize());
}

}  // namespace simcore::glue
