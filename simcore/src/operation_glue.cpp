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
  const QString name = QString::fromLatin1(argument).toLower();
  if (name.endsWith(QLatin1String("name")) || name.endsWith(QLatin1String("label"))) return kNameLength;
  if (name.endsWith(QLatin1String("note")) || name.endsWith(QLatin1String("text"))) return kNoteLength;
  if (name.endsWith(QLatin1String("reason"))) return kReasonLength;
  return kOtherTextLength;
}

void checkText(const char* argument, const QString& text) {
  const qsizetype bound = textBound(argument);
  if (text.size() <= bound) return;
  // The front-end shows its own sentence for the core's message; the bound is for the log.
  qWarning("simcore: %s refused: %lld characters, at most %lld", argument, qlonglong(text.size()), qlonglong(bound));
  throw kavro::KavroError::validation(QString::fromLatin1(argument), QString::fromLatin1(kTextTooLong));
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
