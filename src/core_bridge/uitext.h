#pragma once
// (Named uitext, not ui_text: Qt's build step takes every include of "ui_*.h" for a generated form.)
// Texts that a state holder keeps and a screen shows: a translation key, a caught core error or a
// text already in the user's language. They resolve only when shown (`of`), so a change of language
// reaches them without the holder doing anything.
//
// `trKey(bridge, "key")` fetches one text; it is named apart from `tr` so that QObject::tr inside a
// widget cannot shadow it.

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/error.h"

namespace kavro {

class KavroBridge;

QString trKey(KavroBridge& bridge, const QString& key);

// The plural form a count takes in a language: "one", "two" or "few" where the language has that
// form, else "other". Arabic: 1 one, 2 two, 3 to 10 (and their hundreds) few; English: 1 one.
QString pluralCategory(const QString& locale, qint64 count);

// A word or text in its plural forms, read once and then chosen by count without asking again (a
// plan paints one for every table). One text alone serves every count.
struct PluralText {
  QString other;  // the key's own text
  QString one;    // empty: `other`
  QString two;
  QString few;
  QString locale;

  PluralText() = default;
  PluralText(QString text) : other(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  // "key.one", "key.two", "key.few" where they have a text of their own, read through `tr`.
  static PluralText read(const QString& locale, const std::function<QString(const QString& key)>& tr,
                         const QString& key);
  static PluralText read(KavroBridge& bridge, const QString& key);
  // The form for `count`.
  QString of(qint64 count) const;
  // The form for `count` with "{count}" replaced by the number, kept left to right.
  QString counted(qint64 count) const;
  // The number, a blank and the form for it: "1 seat", "4 seats" (a key that holds the word alone).
  QString numbered(qint64 count) const;
  friend bool operator==(const PluralText&, const PluralText&) = default;
};

// A text that holds a count: the key's form for `count` in the current language ("key.one",
// "key.two", "key.few"; the key's own text is the other form), with "{count}" replaced by the number
// in left-to-right isolate marks, so it reads the same way round in Arabic.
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
