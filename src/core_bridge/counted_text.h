#pragma once
// Texts that hold a count. Arabic takes a noun's form from the number (one, two, 3 to 10, 11 and
// over), so a count is never put before a word by hand: a counted key holds "{count}" in each of its
// forms ("key", "key.one", "key.two", "key.few") and `PluralText::counted` picks the form and fills in
// the number. A text that needs no agreement says "label: {count}". simcore and the front-end word
// their counts through this one rule.

#include <QString>
#include <QStringView>

#include <functional>

namespace kavro {

class KavroBridge;

// The plural form a count takes in a language: "one", "two" or "few" where the language has that
// form, else "other". Arabic: 1 one, 2 two, 3 to 10 (and their hundreds) few; English: 1 one.
QString pluralCategory(QStringView locale, qint64 count);

// A counted text in its forms, read once and then chosen by count without asking again (a plan
// paints one for every table). One text alone serves every count.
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
  // The form for `count` with "{count}" replaced by the number in left-to-right isolate marks, so
  // it reads the same way round in Arabic. A form without "{count}" holds the number in its word
  // ("two seats" is one word in Arabic).
  QString counted(qint64 count) const;
  friend bool operator==(const PluralText&, const PluralText&) = default;
};

}  // namespace kavro
