/*
 * Loads JSON files from the Qt resources into one DemoData: key-derivation costs, demo PINs,
 * throttle settings, discount limits by role, and texts by language. get() loads on first use and
 * then returns the same object, so later changes to the source data are not picked up. A file that
 * is missing or does not parse throws.
 */
#include "simcore/demo_data.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace simcore {

namespace {

QJsonObject readJson(const QString& name) {
  QFile file(QStringLiteral(":/simcore/data/") + name);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("simcore data missing: " + name.toStdString());
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  // A top-level array is refused too, since callers look up members by name. Past this check, a
  // missing member just yields its default.
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw std::runtime_error("simcore data does not parse: " + name.toStdString());
  return doc.object();
}

DemoData load() {
  DemoData d;
  const QJsonObject branchFile = readJson(QStringLiteral("branch.json"));
  const QJsonObject kdf = branchFile.value(QLatin1String("kdf")).toObject();
  const QJsonObject older = kdf.value(QLatin1String("older")).toObject();
  d.kdfIterations = older.value(QLatin1String("iterations")).toInt();
  d.olderKeyLength = older.value(QLatin1String("length")).toInt(32);
  const QJsonObject current = kdf.value(QLatin1String("current")).toObject();
  d.secretCost.passes = quint64(current.value(QLatin1String("passes")).toInteger(3));
  d.secretCost.memoryKiB = std::size_t(current.value(QLatin1String("memoryKiB")).toInteger(32768));
  const QJsonObject index = kdf.value(QLatin1String("pinIndex")).toObject();
  d.pinIndex.cost.passes = quint64(index.value(QLatin1String("passes")).toInteger(3));
  d.pinIndex.cost.memoryKiB = std::size_t(index.value(QLatin1String("memoryKiB")).toInteger(32768));
  for (const QJsonValue& v : branchFile.value(QLatin1String("staff")).toArray()) {
    const QJsonObject person = v.toObject();
    const QString pin = person.value(QLatin1String("pin")).toObject().value(QLatin1String("demo")).toString();
    // Staff without a demo PIN get no entry, so a lookup by their id finds nothing rather than an
    // empty PIN.
    if (!pin.isEmpty()) d.demoPins.insert(person.value(QLatin1String("id")).toString(), pin);
  }
  const QJsonObject throttle = branchFile.value(QLatin1String("throttle")).toObject();
  d.throttle.freeAttempts = throttle.value(QLatin1String("freeAttempts")).toInt(5);
  d.throttle.firstWaitSeconds = throttle.value(QLatin1String("firstWaitSeconds")).toInt(30);
  d.throttle.maxWaitSeconds = throttle.value(QLatin1String("maxWaitSeconds")).toInt(300);
  const QJsonObject roles = readJson(QStringLiteral("roles.json")).value(QLatin1String("roles")).toObject();
  for (auto it = roles.begin(); it != roles.end(); ++it) {
    const QJsonValue limit = it.value().toObject().value(QLatin1String("discountLimitBps"));
    // A role whose limit is absent or not a number gets no entry, which keeps it distinct from a
    // limit of 0.
    if (limit.isDouble()) d.discountLimitBps.insert(it.key(), limit.toInteger());
  }
  for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
    const QJsonObject texts = readJson(QStringLiteral("texts.%1.json").arg(locale));
    QHash<QString, QString>& table = d.texts[locale];
    for (auto it = texts.begin(); it != texts.end(); ++it) table.insert(it.key(), it.value().toString());
  }
  const QHash<QString, QString>& english = d.texts.value(QStringLiteral("en"));
  for (auto it = d.texts.cbegin(); it != d.texts.cend(); ++it) {
    DemoData::Language& language = d.languages[it.key()];
    language.code = it.key();
    language.rtl = it.key() == QLatin1String("ar");
    // English goes in first and the language's own texts then replace equal keys, so a key missing
    // from ar still reads in English.
    language.texts = english;
    language.texts.insert(it.value());
    // Built after the merge, so the UTF-8 table covers the English fallbacks too.
    for (auto text = language.texts.cbegin(); text != language.texts.cend(); ++text)
      language.utf8.insert(text.key().toUtf8(), text.value().toUtf8());
  }
  return d;
}

}  // namespace

const DemoData& DemoData::get() {
  // A function-local static is initialised once even with several threads; if load() throws, the
  // next call tries again.
  static const DemoData data = load();
  return data;
}

const DemoData::Language* DemoData::language(const QString& code) const {
  const auto it = languages.constFind(code);
  // The pointer leads into this object's own table, so it must not outlive it; an unknown code
  // gives null.
  return it == languages.cend() ? nullptr : &*it;
}

}  // namespace simcore
