/*
 * Turns customer and address records into the texts and yes/no answers the screens show. `contact`
 * picks the single contact that both `cardContact` and `tileLine` build on, and wording is fetched
 * by key through the caller's lookup. Nothing is stored between calls, so the functions can be
 * called in any order.
 */
#include "records/customer_rules.h"

#include <QStringList>

#include "core_bridge/kavro_error_message.h"
#include "toolkit/bidi_text.h"

namespace kavro::customers {

namespace {

const QString kDot = QStringLiteral(" · ");

}  // namespace

std::optional<QString> contact(const CustomerView& customer) {
  if (customer.phone()) return bidi::ltr(*customer.phone());
  if (customer.altContact()) return bidi::ltr(*customer.altContact());
  return std::nullopt;
}

QString cardContact(TextLookup tr, const CustomerView& customer) {
  return contact(customer).value_or(tr(QStringLiteral("customers.no_phone")));
}

QString tileLine(TextLookup tr, const CustomerView& customer) {
  // Missing parts are never added to the list, so the join leaves no stray dot at either end or
  // doubled in the middle.
  QStringList parts;
  if (const auto c = contact(customer)) parts << *c;
  if (customer.detail()) parts << *customer.detail();
  if (customer.pending()) parts << tr(QStringLiteral("customers.pending"));
  return parts.join(kDot);
}

QString rowTitle(TextLookup tr, const CustomerView& customer) {
  if (!customer.member()) return customer.name();
  // The name is isolated so that a right-to-left name cannot reorder the dot and the member mark
  // after it.
  return bidi::isolate(customer.name()) + kDot + tr(QStringLiteral("customers.member"));
}

QString tileReadOut(TextLookup tr, const CustomerView& customer) {
  if (!customer.member()) return customer.name();
  return customer.name() + QStringLiteral(", ") + tr(QStringLiteral("customers.member"));
}

bool asksAddresses(const CustomerView& customer, bool mayViewAddresses) {
  return mayViewAddresses && !customer.pending();
}

bool offersLoyalty(const CustomerView& customer, bool programmeOn, bool cardScanned) {
  return customer.memberId().has_value() && programmeOn && !cardScanned;
}

bool keepsScannedCard(const CustomerView& customer, const QString& scannedMemberId) {
  // An empty optional equals no string, so a customer without a member id can match only by
  // customer id.
  return customer.customerId() == scannedMemberId || customer.memberId() == scannedMemberId;
}

std::optional<QString> AddressRows::firstLine() const {
  if (label && uses) return *label + kDot + *uses;
  if (label) return label;
  return uses;
}

AddressRows addressRows(TextLookup tr, const CustomerAddressView& address) {
  AddressRows rows;
  rows.label = address.label();
  // A count of 0 or 1 leaves `uses` empty, and `firstLine` then shows the label alone.
  if (address.uses() > 1)
    rows.uses = fillPlaceholder(tr(QStringLiteral("customers.address_uses")), QStringLiteral("{count}"),
                                QString::number(address.uses()));
  if (!address.line().isEmpty()) rows.line = address.line();
  rows.note = address.note();
  return rows;
}

}  // namespace kavro::customers
