#include "simcore/demo_data.h"

#include <QFile>
#include <QJsonArray>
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

SecretHash secretOf(const QJsonValue& v) {
  const QJsonObject o = v.toObject();
  return {QByteArray::fromHex(o.value(QLatin1String("salt")).toString().toLatin1()),
          QByteArray::fromHex(o.value(QLatin1String("hash")).toString().toLatin1())};
}

QSet<QString> stringSet(const QJsonValue& v) {
  QSet<QString> out;
  for (const QJsonValue& item : v.toArray()) out.insert(item.toString());
  return out;
}

DemoData load() {
  DemoData d;
  const QJsonObject branchFile = readJson(QStringLiteral("branch.json"));
  const QJsonObject branch = branchFile.value(QLatin1String("branch")).toObject();
  d.branch.id = branch.value(QLatin1String("id")).toString();
  d.branch.name = branch.value(QLatin1String("name")).toString();
  d.branch.currency = branch.value(QLatin1String("currency")).toString();
  d.branch.taxRate = branch.value(QLatin1String("taxRate")).toDouble();
  d.branch.taxInclusive = branch.value(QLatin1String("taxInclusive")).toBool(true);
  d.branch.requireTableForOrders = branch.value(QLatin1String("requireTableForOrders")).toBool();
  d.branch.kitchenRoutingMode = branch.value(QLatin1String("kitchenRoutingMode")).toString();
  d.branch.utcOffsetMinutes = branch.value(QLatin1String("utcOffsetMinutes")).toInt();
  d.kdfIterations =
      branchFile.value(QLatin1String("kdf")).toObject().value(QLatin1String("iterations")).toInt();
  const QJsonObject device = branchFile.value(QLatin1String("device")).toObject();
  d.deviceConfigured = device.value(QLatin1String("configured")).toBool(true);
  d.deviceBranchId = device.value(QLatin1String("branchId")).toString();
  const QJsonObject throttle = branchFile.value(QLatin1String("throttle")).toObject();
  d.throttle.freeAttempts = throttle.value(QLatin1String("freeAttempts")).toInt(5);
  d.throttle.firstWaitSeconds = throttle.value(QLatin1String("firstWaitSeconds")).toInt(30);
  d.throttle.maxWaitSeconds = throttle.value(QLatin1String("maxWaitSeconds")).toInt(300);
  for (const QJsonValue& v : branchFile.value(QLatin1String("staff")).toArray()) {
    const QJsonObject s = v.toObject();
    StaffMember m;
    m.id = s.value(QLatin1String("id")).toString();
    m.displayName = s.value(QLatin1String("displayName")).toString();
    m.role = s.value(QLatin1String("role")).toString();
    m.email = s.value(QLatin1String("email")).toString();
    m.pin = secretOf(s.value(QLatin1String("pin")));
    if (s.contains(QLatin1String("password"))) m.password = secretOf(s.value(QLatin1String("password")));
    d.staff.append(m);
  }
  const QJsonObject roles = readJson(QStringLiteral("roles.json")).value(QLatin1String("roles")).toObject();
  for (auto it = roles.begin(); it != roles.end(); ++it) {
    const QJsonObject r = it.value().toObject();
    d.roles.insert(it.key(), {stringSet(r.value(QLatin1String("can"))),
                              stringSet(r.value(QLatin1String("askManager")))});
  }
  for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
    const QJsonObject texts = readJson(QStringLiteral("texts.%1.json").arg(locale));
    QHash<QString, QString>& table = d.texts[locale];
    for (auto it = texts.begin(); it != texts.end(); ++it) table.insert(it.key(), it.value().toString());
  }
  return d;
}

}  // namespace

const DemoData& DemoData::get() {
  static const DemoData data = load();
  return data;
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

const RolePermissions* DemoData::permissionsOf(const QString& role) const {
  auto it = roles.constFind(role);
  return it == roles.constEnd() ? nullptr : &*it;
}

}  // namespace simcore
