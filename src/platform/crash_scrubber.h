#pragma once
// Crash events as the reporting client builds them, and the scrubbing every event and breadcrumb goes
// through before it leaves the device: personal values become "[redacted]", the user is dropped.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace kavro {

// The marker that replaces every scrubbed value.
inline const QString kRedacted = QStringLiteral("[redacted]");

// The "source" tag of events whose error came from the native core.
inline const QString kNativeCoreSource = QStringLiteral("native_core");

struct CrashBreadcrumb {
  QDateTime timestamp;  // UTC
  QString category;
  QString level;
  std::optional<QString> message;
  QJsonObject data;
};

struct CrashException {
  QString type;
  QString value;
  QString stacktrace;  // one frame per line
};

struct CrashEvent {
  QString level;  // "fatal", "error"
  QString logger;
  std::optional<QString> message;
  QList<CrashException> exceptions;
  QStringList fingerprint;  // empty: the service groups the event itself
  QMap<QString, QString> tags;
  QJsonObject extras;
  QList<CrashBreadcrumb> breadcrumbs;
  std::optional<QJsonObject> request;
  std::optional<QJsonObject> user;
  // The error the event was made from, for the hooks; never sent.
  std::exception_ptr error;
};

// Whether a key holds personal data; `parent` is the key one level up, when there is one.
bool isPiiPath(const std::optional<QString>& parent, const QString& key);
bool isPiiKey(const QString& key);

// Phone-number rule for a candidate run of digits, spaces, dashes and brackets.
bool looksLikePhoneNumber(const QString& text);

// The text with labelled personal values, auth credentials, e-mail addresses and phone numbers replaced.
QString scrubText(const QString& text);

// Structured data: values under personal keys replaced, every other text scrubbed, nested maps and
// lists followed. Numbers, booleans and null pass unchanged.
QJsonObject scrubMap(const QJsonObject& map, const std::optional<QString>& path = std::nullopt);
QJsonValue scrubValue(const QJsonValue& value, const std::optional<QString>& path = std::nullopt);

CrashBreadcrumb scrubBreadcrumb(CrashBreadcrumb crumb);

// The client's hooks. beforeSend scrubs every text of the event, tags errors of the native core and
// drops the user and everything of a request but its address.
CrashBreadcrumb beforeBreadcrumb(CrashBreadcrumb crumb);
CrashEvent beforeSend(CrashEvent event);

}  // namespace kavro
