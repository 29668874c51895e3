#include "simcore/demo_data.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>

#include <stdexcept>

namespace simcore {

namespace {

QJsonObject readJson(const QString& name) {
  QFile file(QStringLiteral(":/simcore/data/") + name);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("simcore data missing: " + name.toStdString());
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw std::runtime_error("simcore data does not parse: " + name.toStdString());
  return doc.object();
}

DemoData load() {
  DemoData d;
  const QJsonObject branchFile = readJson(QStringLiteral("branch.json"));
  d.kdfIterations =
      branchFile.value(QLatin1String("kdf")).toObject().value(QLatin1String("iterations")).toInt();
  const QJsonObject throttle = branchFile.value(QLatin1String("throttle")).toObject();
  d.throttle.freeAttempts = throttle.value(QLatin1String("freeAttempts")).toInt(5);
  d.throttle.firstWaitSeconds = throttle.value(QLatin1String("firstWaitSeconds")).toInt(30);
  d.throttle.maxWaitSeconds = throttle.value(QLatin1String("maxWaitSeconds")).toInt(300);
  const QJsonObject roles = readJson(QStringLiteral("roles.json")).value(QLatin1String("roles")).toObject();
  for (auto it = roles.begin(); it != roles.end(); ++it) {
    const QJsonValue limit = it.value().toObject().value(QLatin1String("discountLimitBps"));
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
    language.texts = english;
    language.texts.insert(it.value());
    for (auto text = language.texts.cbegin(); text != language.texts.cend(); ++text)
      language.utf8.insert(text.key().toUtf8(), text.value().toUtf8());
  }
  return d;
}

}  // namespace

const DemoData& DemoData::get() {
  static const DemoData data = load();
  return data;
}

const DemoData::Language* DemoData::language(const QString& code) const {
  const auto it = languages.constFind(code);
  return it == languages.cend() ? nullptr : &*it;
}

bool DemoData::matches(const SecretHash& stored, const QString& secret) const {
  if (stored.salt.isEmpty() || stored.hash.isEmpty() || kdfIterations <= 0) return false;
  const QByteArray utf8 = secret.toUtf8();
  QByteArray derived(stored.hash.size(), '\0');
  if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                        reinterpret_cast<const unsigned char*>(stored.salt.constData()),
                        int(stored.salt.size()), kdfIterations, EVP_sha256(), int(derived.size()),
                        reinterpret_cast<unsigned char*>(derived.data())) != 1)
    return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < derived.size(); ++i)
    diff |= static_cast<unsigned char>(derived[i] ^ stored.hash[i]);
  return diff == 0;
}

}  // namespace simcore
