#pragma once
// How the front-end reads customers and their addresses: the contact shown, the search tile's second
// line, the member mark, whether the card asks for addresses, the loyalty offer and whether a scanned
// card stays with a customer, and the rows of one address. Pure functions shared by the customer sheet,
// the customer card, the charge sheet and the order history.

#include <QString>

#include <optional>

#include "core_bridge/function_ref.h"
#include "core_bridge/generated/api/customers.h"

namespace kavro::customers {

using TextLookup = FunctionRef<QString(const QString& key)>;

// The phone, else the other contact, kept left to right; none when the customer has neither.
std::optional<QString> contact(const CustomerView& customer);
// The card's contact: `contact`, else "customers.no_phone".
QString cardContact(TextLookup tr, const CustomerView& customer);
// The search tile's second line: the contact, the detail and, while pending, "customers.pending".
QString tileLine(TextLookup tr, const CustomerView& customer);
// A customer row's title: the name, with " · " and "customers.member" for a member.
QString rowTitle(TextLookup tr, const CustomerView& customer);
// What the search tile reads out: the name, with ", " and "customers.member" for a member.
QString tileReadOut(TextLookup tr, const CustomerView& customer);

// The card asks for the addresses only when they may be viewed and the service knows the customer.
bool asksAddresses(const CustomerView& customer, bool mayViewAddresses);
// The charge sheet offers "customers.use_loyalty": the customer has a member id, the programme is on
// and no card was scanned.
bool offersLoyalty(const CustomerView& customer, bool programmeOn, bool cardScanned);
// Attaching the customer keeps the scanned card when the customer's id or member id is its member's.
bool keepsScannedCard(const CustomerView& customer, const QString& scannedMemberId);

// The rows of one address; a part that is not shown is none.
struct AddressRows {
  std::optional<QString> label;  // bold, first
  std::optional<QString> uses;   // "customers.address_uses" above 1 use, after the label
  std::optional<QString> line;   // the address, when not empty
  std::optional<QString> note;   // muted, below
  // The first line: the label and the uses joined by " · "; none when both are none.
  std::optional<QString> firstLine() const;
  friend bool operator==(const AddressRows&, const AddressRows&) = default;
};
AddressRows addressRows(TextLookup tr, const CustomerAddressView& address);

}  // namespace kavro::customers
