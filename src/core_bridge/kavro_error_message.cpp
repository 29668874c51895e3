/*
 * Turns a core error into the text a user reads, in the language the bridge's lookup serves. The
 * error's tag picks a rule for its kind, and most rules end in one shared path that tries an exact
 * message table, then patterns with a number in them, and finally shows the message as it came.
 * Some kinds skip that path because their fields already decide the text. The tables are built on
 * first use and kept for the life of the process.
 */
#include "core_bridge/kavro_error_message.h"

#include <QHash>
#include <QRegularExpression>

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

namespace {

// The core's messages that have a translation, in the core's own words.
const QHash<QString, QString>& messageMap() {
  // Lookup needs the whole message, with the same case and punctuation, so a reworded core message
  // loses its translation until its entry here is changed too. Several wordings may share one key,
  // as the two for a PIN that is not unique do. If one wording were listed twice, the later entry
  // would win.
  static const QHash<QString, QString> map = [] {
    static const char* const kEntries[][2] = {
        {"This item works out to less than nothing. Check its price and its extras.",
         "checkout.negative_line"},
        {"This order works out to less than nothing, so it can't be rung up. Check the prices and the "
         "extras.",
         "checkout.negative_order"},
        {"not signed in", "err.not_signed_in"},
        {"token expired", "err.session_expired"},
        {"wrong pin", "err.wrong_pin"},
        {"wrong e-mail or password", "err.wrong_credentials"},
        {"activation code not valid", "err.activation_code_invalid"},
        {"this PIN belongs to more than one person", "err.pin_not_unique"},
        {"This PIN belongs to more than one person. Ask a manager for a new PIN.", "err.pin_not_unique"},
        {"PIN not recognized.", "err.wrong_pin"},
        {"blocked before reaching the Kavro server (403 without a Kavro answer)", "err.blocked_upstream"},
        {"no offline bundle cached \u2014 sign in online once first", "err.no_offline_bundle"},
        {"cart is empty", "err.cart_empty"},
        {"no open shift", "err.no_shift"},
        {"no shift", "err.no_shift"},
        {"a till is open on this device", "err.device_code_till_open"},
        {"held order is being edited on another till", "err.held_elsewhere"},
        {"held order not found", "err.parked_gone"},
        {"no such parked order", "err.parked_gone"},
        {"that line is no longer in the cart", "err.line_gone"},
        {"unknown payment method", "err.unknown_payment"},
        {"payment method not available here", "err.payment_method_unavailable"},
        {"scan a card or type a phone number", "err.scan_or_phone"},
        {"a reward can only be redeemed online", "loyalty.reward_offline"},
        {"a staff drink cannot also be taken as a reward", "staff_pool.not_a_reward"},
        {"Rewards can't be used inside a combo.", "combo.reward"},
        {"This item is in a deal, so it can't also be a reward.", "deal.reward"},
        {"A staff drink can't be part of a combo.", "combo.staff_drink"},
        {"This item is in a deal. Remove the deal before making it a staff drink.", "deal.staff_drink"},
        {"no order to add points to", "err.no_order_points"},
        {"table is taken", "err.table_taken"},
        {"both tables are empty", "err.move_both_empty"},
        {"table needs clearing first", "err.move_dirty"},
        {"table is held for a booking", "err.move_booked"},
        {"pick two different tables", "err.move_same"},
        {"this party already has a waiting transfer", "err.transfer_waiting"},
        {"no printer configured for this device", "printing.no_printer"},
        {"a note is required for cash movements", "err.cash_note"},
        {"amount cannot be zero", "err.amount_zero"},
        {"must be greater than zero", "err.amount_zero"},
        {"amount is out of range", "err.amount_range"},
        // A write the device's storage has no room for: nothing of it was kept.
        {"database: database or disk is full", "err.disk_full"},
        // A write (or the opening) where the application may not write: nothing of it was kept.
        {"database: the storage is read-only", "err.storage_read_only"},
        // An argument the core refuses whichever operation takes it.
        {"text is too long", "err.text_too_long"},
        {"text has a character that cannot be used", "err.text_refused"},
        {"a refund is cash leaving a drawer; open a shift first", "history.refund_needs_shift"},
        {"a refund names a SYNCED sale; a queued one has no server id yet", "err.refund_queued"},
        {"required \u2014 an override with no reason is indistinguishable from a mistake",
         "till.opening_reason_required"},
    };
    QHash<QString, QString> out;
    // Decoded as UTF-8 because some messages hold a dash that Latin-1 lacks.
    for (const auto& entry : kEntries) out.insert(QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]));
    return out;
  }();
  return map;
}

// The core's messages that carry a number, with the placeholder their text fills with it.
struct NumberedMessage {
  const char* pattern;  // the whole message; its one group is the number
  const char* key;
  const char* placeholder;
};

// For "text is too long (at most 500 characters)" the group captures 500, which replaces {max} in
// the translated text. A number of ten digits or more does not match, and the same message without
// a number is served by the exact table instead.
constexpr NumberedMessage kNumbered[] = {
    {R"(text is too long \(at most (\d{1,9}) characters\))", "err.text_too_long_max", "{max}"},
};

// The text of a numbered message with its number filled in.
std::optional<QString> numberedText(KavroErrorMessage::TextLookup tr, const QString& message) {
  // Compiled once, in the order of kNumbered, because the loop below uses one index for both
  // lists.
  static const QList<QRegularExpression> patterns = [] {
    QList<QRegularExpression> out;
    // Anchoring makes the pattern cover the whole message, so a longer one that merely contains
    // these words is not replaced by the shorter translation.
    for (const NumberedMessage& m : kNumbered)
      out << QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(m.pattern)));
    return out;
  }();
  for (qsizetype i = 0; i < patterns.size(); ++i) {
    const QRegularExpressionMatch match = patterns[i].match(message);
    if (!match.hasMatch()) continue;
    return fillPlaceholder(tr(QString::fromLatin1(kNumbered[i].key)), QString::fromLatin1(kNumbered[i].placeholder),
                           match.captured(1));
  }
  return std::nullopt;
}

bool isBlank(const QString& text) {
  return text.trimmed().isEmpty();
}

}  // namespace

// An empty result means only that the exact table has no entry; a numbered pattern may still
// match.
std::optional<QString> KavroErrorMessage::mappedKey(const QString& message) {
  const auto& map = messageMap();
  auto it = map.constFind(message);
  if (it == map.constEnd()) return std::nullopt;
  return *it;
}

// Needs a capital followed by at least one more capital, digit or underscore: PIN_THROTTLED
// passes, while "deal" and a lone "A" do not.
bool KavroErrorMessage::isCoded(const QString& text) {
  // Anchored to the whole text: a plain `$` would also match before a final line break.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[A-Z][A-Z0-9_]+")));
  return pattern.match(text).hasMatch();
}

bool KavroErrorMessage::isKnown(const QString& message) {
  if (mappedKey(message)) return true;
  // Only the match matters here, so no real lookup is needed. The empty text it yields still
  // counts as a value, which is why has_value is tested and not the text.
  const auto none = [](const QString&) { return QString(); };
  return numberedText(none, message).has_value();
}

// The order matters: a blank message gets the generic text first, since it would otherwise fall
// through and be shown as nothing. A message that neither table knows is returned untranslated.
QString KavroErrorMessage::orText(TextLookup tr, const QString& message) {
  if (isBlank(message)) return tr(QStringLiteral("err.generic"));
  if (auto key = mappedKey(message)) return tr(*key);
  if (auto text = numberedText(tr, message)) return *text;
  return message;
}

QString KavroErrorMessage::offline(TextLookup tr, const QString& detail) {
  // Only a known detail is shown. Any other, a blank one included, gets the offline text, whereas
  // orText alone would show the raw detail or the generic text.
  if (isKnown(detail)) return orText(tr, detail);
  return tr(QStringLiteral("err.offline_no_setup"));
}

QString KavroErrorMessage::forbidden(TextLookup tr, const QString& resource, const QString& action) {
  // For these resources the action holds the sentence to show, and it is returned without a
  // lookup. With any other resource, or a blank action, the user gets the general refusal.
  if ((resource == QLatin1String("deal") || isCoded(resource)) && !isBlank(action)) return action;
  return tr(QStringLiteral("err.not_allowed"));
}

QString KavroErrorMessage::validation(TextLookup tr, const QString& field, const QString& detail) {
  // A known detail is translated alone, because a field name in front would stop the exact match.
  // Otherwise the two are joined and looked up again: field "text" with detail "is too long" gives
  // "text is too long", which has a translation. An unknown pair such as "opening_note" and "is
  // missing" reads "opening note is missing".
  if (!isBlank(field) && !isKnown(detail)) {
    QString prefix = field;
    prefix.replace(QLatin1Char('_'), QLatin1Char(' '));
    return orText(tr, prefix + QLatin1Char(' ') + detail);
  }
  return orText(tr, detail);
}

QString KavroErrorMessage::server(TextLookup tr, const QString& code, const QString& detail) {
  // With this code the detail is the value for {seconds}, inserted as it stands, so it must not go
  // through the message lookup.
  if (code == QLatin1String("PIN_THROTTLED"))
    return fillPlaceholder(tr(QStringLiteral("login.pin_wait")), QStringLiteral("{seconds}"), detail);
  return orText(tr, detail);
}

QString KavroErrorMessage::transient(TextLookup tr) {
  return tr(QStringLiteral("err.network"));
}

QString KavroErrorMessage::humanMessage(KavroBridge& bridge, const KavroError& error) {
  const auto tr = [&bridge](const QString& key) { return bridge.tr(key); };
  // Each case but internal returns, so only internal reaches the last line, where asInternal fits
  // the tag. A new tag needs a returning case of its own, or it would arrive there with the wrong
  // kind.
  switch (error.tag()) {
    case KavroError::Tag::offline:
      return offline(tr, error.asOffline()->detail);
    case KavroError::Tag::unauthenticated:
      return orText(tr, error.asUnauthenticated()->detail);
    case KavroError::Tag::forbidden:
      return forbidden(tr, error.asForbidden()->resource, error.asForbidden()->action);
    case KavroError::Tag::validation:
      return validation(tr, error.asValidation()->field, error.asValidation()->detail);
    case KavroError::Tag::server:
      return server(tr, error.asServer()->code, error.asServer()->detail);
    case KavroError::Tag::transient:
      return transient(tr);
    case KavroError::Tag::internal:
      break;
  }
  return orText(tr, error.asInternal()->detail);
}

// Takes the text by value, so the replacement works on its own copy. Each occurrence of the
// placeholder is filled, and a text without it comes back unchanged.
QString fillPlaceholder(QString text, const QString& placeholder, const QString& value) {
  return text.replace(placeholder, value);
}

}  // namespace kavro
