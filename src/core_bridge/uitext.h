#pragma once
// (Named uitext, not ui_text: Qt's build step takes every include of "ui_*.h" for a generated form.)
// Texts that a state holder keeps and a screen shows: a translation key, a caught core error or a
// text already in the user's language. They resolve only when shown (`of`), so a change of language
// reaches them without the holder doing anything.
//
// `trKey(bridge, "key")` fetches one text; it is named apart from `tr` so that QObject::tr inside a
// widget cannot shadow it.

#include <QString>

#include <optional>

#include "core_bridge/counted_text.h"
#include "core_bridge/generated/api/error.h"

namespace kavro {

class KavroBridge;

QString trKey(KavroBridge& bridge, const QString& key);

// A text that holds a count: the key's form for `count` in the current language ("key.one",
// "key.two", "key.few"; the key's own text is the other form), with "{count}" replaced by the number
// in left-to-right isolate marks, so it reads the same way round in Arabic.
// A counted text's forms read through the bridge, in its language.
PluralText readPlural(KavroBridge& bridge, const QString& key);
QString trCount(KavroBridge& bridge, const QString& key, qint64 count);

class UiText {
 public:
  UiText() = default;
  static UiText fromKey(QString key);
  static UiText fromError(KavroError error);
  static UiText fromText(QString text);

  const std::optional<QString>& key() const noexcept { return key_; }
  const std::optional<KavroError>& error() const noexcept { return error_; }
  const std::optional<QString>& text() const noexcept { return text_; }

  // The text to show now: the key's text, else the error's sentence, else the text (empty when none).
  QString of(KavroBridge& bridge) const;
  // "UiText(" + the first field that is set, or "null" + ")", for logs.
  QString toString() const;

  friend bool operator==(const UiText&, const UiText&) = default;

 private:
  std::optional<QString> key_;
  std::optional<KavroError> error_;
  std::optional<QString> text_;
};
size_t qHash(const UiText& value, size_t seed = 0) noexcept;

}  // namespace kavro
