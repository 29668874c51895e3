/*
 * Turns keys, errors and counts into the words a screen shows. A UiText stores only its source,
 * and of() asks the bridge for the words at each call, so one value can follow a language change.
 * Counted texts go through readPlural, which collects a key's forms by the locale's rules before
 * the count picks one.
 */
#include "core_bridge/uitext.h"

#include <QHash>

#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"

namespace kavro {

QString trKey(KavroBridge& bridge, const QString& key) {
  return bridge.tr(key);
}

PluralText readPlural(KavroBridge& bridge, const QString& key) {
  // Without a language (a core that cannot say), English rules: the other form stays the key's own.
  const QString locale = readOr(QString(), [&] { return bridge.locale(); }, "plural locale");
  return PluralText::read(locale, [&](const QString& k) { return bridge.tr(k); }, key);
}

QString trCount(KavroBridge& bridge, const QString& key, qint64 count) {
  return readPlural(bridge, key).counted(count);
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
  // A UiText with no key, error or text gives an empty string.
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
  // The factor keeps a plain text and a key with the same characters from usually hashing alike.
  if (value.text()) h ^= qHash(*value.text()) * 31u;
  return h;
}

}  // namespace kavro
