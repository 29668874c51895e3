#pragma once
// The sentence shown for a core error. The core's known English messages map to translation keys
// (a message that carries a number, to a text that says it);
// anything else the core says is shown as it stands, except where showing it would leak a technical
// detail (offline and transient errors).
//
// The rules are written over a text lookup (`tr` of the core) so they do not depend on the bridge.

#include <QString>

#include <optional>

#include "core_bridge/function_ref.h"

namespace kavro {

class KavroBridge;
class KavroError;

class KavroErrorMessage {
 public:
  // The sentence shown for `error`, in the core's current language. Calls only the core's `tr`.
  static QString humanMessage(KavroBridge& bridge, const KavroError& error);

  using TextLookup = FunctionRef<QString(const QString& key)>;

  // The translation key of a core message, compared exactly (same case, no trimming).
  static std::optional<QString> mappedKey(const QString& message);
  // Whether the message has a sentence of its own: mapped, or one of the messages that carry a number
  // ("text is too long (at most 1000 characters)"), whose sentence says the number.
  static bool isKnown(const QString& message);
  // A machine code: an upper-case letter, then one or more upper-case letters, digits or underscores.
  static bool isCoded(const QString& text);

  // A core message as shown: "err.generic" when blank, its key's text when mapped, else unchanged.
  static QString orText(TextLookup tr, const QString& message);

  // One rule per variant of the core's error.
  static QString offline(TextLookup tr, const QString& detail);
  static QString forbidden(TextLookup tr, const QString& resource, const QString& action);
  static QString validation(TextLookup tr, const QString& field, const QString& detail);
  static QString server(TextLookup tr, const QString& code, const QString& detail);
  static QString transient(TextLookup tr);
};

// Replaces every occurrence of `placeholder` ("{seconds}") in a translated text.
QString fillPlaceholder(QString text, const QString& placeholder, const QString& value);

}  // namespace kavro
