#include "operation_glue.h"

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
    if (call.replied()) throw;
    kavro::codec::encodeKavroError(call.error(), error);
  }
}

qsizetype textBound(const char* argument) {
  const QLatin1StringView name(argument);
  const auto endsWith = [&name](const char* tail) { return name.endsWith(QLatin1StringView(tail), Qt::CaseInsensitive); };
  if (endsWith("name") || endsWith("label")) return kNameLength;
  if (endsWith("note") || endsWith("text")) return kNoteLength;
  if (endsWith("reason")) return kReasonLength;
  return kOtherTextLength;
}

qsizetype characterCount(QStringView text) {
  qsizetype count = text.size();
  // A pair of surrogates is one character (an emoji, a rare letter); the decoder lets no lone half in.
  for (const QChar c : text)
    if (c.isLowSurrogate()) --count;
  return count;
}

QString tooLongMessage(qsizetype bound) {
  return QStringLiteral("%1 (at most %2 characters)").arg(QLatin1StringView(kTextTooLong)).arg(bound);
}

void checkText(const char* argument, const QString& text) {
  const qsizetype bound = textBound(argument);
  // Cheap first: a text of no more UTF-16 units than the bound has no more characters either.
  if (text.size() <= bound) return;
  const qsizetype count = characterCount(text);
  if (count <= bound) return;
  qWarning("simcore: %s refused: %lld characters, at most %lld", argument, qlonglong(count), qlonglong(bound));
  throw kavro::KavroError::validation(QString::fromLatin1(argument), tooLongMessage(bound));
}

void checkText(const char* argument, const std::optional<QString>& text) {
  if (text) checkText(argument, *text);
}

void checkText(const char* argument, const QStringList& texts) {
  for (const QString& text : texts) checkText(argument, text);
}

void checkAmount(const char* argument, qint64 amountMinor) {
  money::check(argument, amountMinor);
}

void checkAmount(const char* argument, const std::optional<qint64>& amountMinor) {
  money::check(argument, amountMinor);
}

void answerNewInstance(Call& call, std::unique_ptr<Instance> instance) {
  Instance* adopted = Runtime::instance().adoptInstance(std::move(instance));
  kavro::WireWriter& w = call.value();
  w.writeU64(static_cast<quint64>(reinterpret_cast<quintptr>(adopted)));
  w.writeI32(adopted->externalSize());
}

}  // namespace simcore::glue
