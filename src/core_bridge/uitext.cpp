#include "core_bridge/uitext.h"

#include <QHash>

#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "toolkit/bidi_text.h"

namespace kavro {

QString trKey(KavroBridge& bridge, const QString& key) {
  return bridge.tr(key);
}

QString pluralCategory(const QString& locale, qint64 count) {
  const bool arabic = locale.startsWith(QLatin1String("ar"));
  if (count == 1) return QStringLiteral("one");
  if (!arabic) return QStringLiteral("other");
  if (count == 2) return QStringLiteral("two");
  const qint64 hundreds = count % 100;
  if (hundreds >= 3 && hundreds <= 10) return QStringLiteral("few");
  return QStringLiteral("other");
}

PluralText PluralText::read(const QString& locale, const std::function<QString(const QString& key)>& tr,
                           const QString& key) {
  PluralText t(tr(key));
  t.locale = locale;
  const auto form = [&](const char* category) {
    const QString formKey = key + QLatin1Char('.') + QLatin1String(category);
    const QString text = tr(formKey);
    return text == formKey ? QString() : text;
  };
  t.one = form("one");
  // Only a language with those forms is asked for them.
  if (pluralCategory(locale, 2) == QLatin1String("two")) t.two = form("two");
  if (pluralCategory(locale, 3) == QLatin1String("few")) t.few = form("few");
  return t;
}

PluralText PluralText::read(KavroBridge& bridge, const QString& key) {
  // Without a language (a core that cannot say), English rules: the other form stays the key's own.
  const QString locale = readOr(QString(), [&] { return bridge.locale(); }, "plural locale");
  return read(locale, [&](const QString& k) { return bridge.tr(k); }, key);
}

QString PluralText::of(qint64 count) const {
  const QString category = pluralCategory(locale, count);
  const QString* form = category == QLatin1String("one")   ? &one
                        : category == QLatin1String("two") ? &two
                        : category == QLatin1String("few") ? &few
                                                           : &other;
  return form->isEmpty() ? other : *form;
}

QString PluralText::counted(qint64 count) const {
  return of(count).replace(QStringLiteral("{count}"), bidi::ltr(QString::number(count)));
}

QString PluralText::numbered(qint64 count) const {
  return QString::number(count) + QLatin1Char(' ') + of(count);
}

QString trCount(KavroBridge& bridge, const QString& key, qint64 count) {
  return PluralText::read(bridge, key).counted(count);
}

UiText UiText::fromKey(QString key) {
  UiText t;
  t.key_ = std::move(key);
  return t;
}

UiText UiText::fromError(KavroError error) {
  UiText t;
  t.error_ = std::move(error);
  return t;
}

UiText UiText::fromText(QString text) {
  UiText t;
  t.text_ = std::move(text);
  return t;
}

QString UiText::of(KavroBridge& bridge) const {
  if (key_) return bridge.tr(*key_);
  if (error_) return KavroErrorMessage::humanMessage(bridge, *error_);
  return text_.value_or(QString());
}

QString UiText::toString() const {
  QString inner = QStringLiteral("null");
  if (key_) {
    inner = *key_;
  } else if (error_) {
    inner = error_->toString();
  } else if (text_) {
    inner = *text_;
  }
  return QStringLiteral("UiText(") + inner + QLatin1Char(')');
}

size_t qHash(const UiText& value, size_t seed) noexcept {
  size_t h = seed;
  if (value.key()) h ^= qHash(*value.key());
  if (value.error()) h ^= qHash(*value.error());
  if (value.text()) h ^= qHash(*value.text()) * 31u;
  return h;
}

}  // namespace kavro
