/*
 * Picks a text's plural form by count, falling back to the general form where a language or key
 * has no special one. Reading asks the lookup once per form and keeps the locale beside the texts,
 * so counting later needs no lookup.
 */
#include "core_bridge/counted_text.h"

namespace kavro {

QString pluralCategory(QStringView locale, qint64 count) {
  const bool arabic = locale.startsWith(QLatin1String("ar"));
  if (count == 1) return QStringLiteral("one");
  if (!arabic) return QStringLiteral("other");
  if (count == 2) return QStringLiteral("two");
  // Goes by the last two digits: 103 leaves 3 and is few, 111 leaves 11 and is other.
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
    // A lookup that returns the key itself counts as no text; the empty form then makes counted
    // use other.
    return text == formKey ? QString() : text;
  };
  t.one = form("one");
  // Only a language with those forms is asked for them.
  if (pluralCategory(locale, 2) == QLatin1String("two")) t.two = form("two");
  // 3 is only a sample count that tests whether the language has this form.
  if (pluralCategory(locale, 3) == QLatin1String("few")) t.few = form("few");
  return t;
}

QString PluralText::counted(qint64 count) const {
  const QString category = pluralCategory(locale, count);
  const QString* form = category == QLatin1String("one")   ? &one
                        : category == QLatin1String("two") ? &two
                        : category == QLatin1String("few") ? &few
                                                           : &other;
  QString text = form->isEmpty() ? other : *form;
  // Left-to-right isolate … pop isolate: the digits keep their order beside Arabic words.
  return text.replace(QStringLiteral("{count}"),
                      QChar(0x2066) + QString::number(count) + QChar(0x2069));
}

}  // namespace kavro
