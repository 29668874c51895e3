// Customers as the front-end reads them: the contact, the search tile's line, the member mark, the
// address request, the loyalty offer, whether a scanned card stays, and an address's rows.
#include <gtest/gtest.h>

#include "records/customer_rules.h"
#include "toolkit/bidi_text.h"

namespace kavro::customers {
namespace {

// Returns the key unchanged, so the expected texts show which key was looked up and don't depend
// on a language.
const auto keys = [](const QString& key) { return key; };

// The defaults let a case name just what it needs. member and memberId are separate because a
// customer can be marked as a member without an id being known, which the loyalty test uses.
struct Who {
  std::optional<QString> phone{};
  std::optional<QString> alt{};
  std::optional<QString> memberId{};
  bool pending = false;
  bool member = false;
  std::optional<QString> detail{};
};

CustomerView customer(const Who& w) {
  return CustomerView({.customerId = QStringLiteral("cus-1"),
                       .name = QStringLiteral("Huda Salem"),
                       .phone = w.phone,
                       .altContact = w.alt,
                       .memberId = w.memberId,
                       .pending = w.pending,
                       .member = w.member,
                       .detail = w.detail});
}

const QString kPhone = QStringLiteral("+966500000101");
const QString kMail = QStringLiteral("huda@example.com");

struct CustomerCase {
  const char* name;
  Who who;
  // The card and the tile treat a missing contact differently: the card says that there is no
  // phone, the tile leaves the part out.
  QString card;
  QString tile;
  QString row;
  QString readOut;
};

class CustomerText : public ::testing::TestWithParam<CustomerCase> {};

TEST_P(CustomerText, CardTileAndRows) {
  const CustomerView c = customer(GetParam().who);
  EXPECT_EQ(cardContact(keys, c), GetParam().card);
  EXPECT_EQ(tileLine(keys, c), GetParam().tile);
  EXPECT_EQ(rowTitle(keys, c), GetParam().row);
  EXPECT_EQ(tileReadOut(keys, c), GetParam().readOut);
}

// A phone number comes before the other contact, and both are wrapped as left-to-right text so
// that they keep their order inside a right-to-left line. The tile joins the parts that exist with
// a dot, so a pending customer without a contact gets no leading separator. For a member, the row
// title isolates the name before adding the mark, while the read-out uses the bare name and a
// comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomerText,
    ::testing::Values(
        CustomerCase{"PhoneFirst", Who{kPhone, kMail}, bidi::ltr(kPhone), bidi::ltr(kPhone), "Huda Salem",
                     "Huda Salem"},
        CustomerCase{"OtherContactWithoutAPhone", Who{std::nullopt, kMail}, bidi::ltr(kMail), bidi::ltr(kMail),
                     "Huda Salem", "Huda Salem"},
        CustomerCase{"NoContactAtAll", Who{}, "customers.no_phone", "", "Huda Salem", "Huda Salem"},
        CustomerCase{"DetailAndPendingFollowTheContact",
                     Who{kPhone, std::nullopt, std::nullopt, true, false, QStringLiteral("Regular")},
                     bidi::ltr(kPhone), bidi::ltr(kPhone) + QStringLiteral(" · Regular · customers.pending"),
                     "Huda Salem", "Huda Salem"},
        CustomerCase{"PendingWithoutContact", Who{std::nullopt, std::nullopt, std::nullopt, true},
                     "customers.no_phone", "customers.pending", "Huda Salem", "Huda Salem"},
        CustomerCase{"AMember", Who{kPhone, std::nullopt, QStringLiteral("lm-1"), false, true}, bidi::ltr(kPhone),
                     bidi::ltr(kPhone), bidi::isolate(u"Huda Salem") + " · customers.member",
                     "Huda Salem, customers.member"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both conditions are needed: the permission, and a customer who isn't pending. A pending one is
// refused even with the permission.
TEST(CustomerCard, AsksForAddressesOnlyWhenAllowedAndKnownToTheService) {
  EXPECT_TRUE(asksAddresses(customer(Who{}), true));
  EXPECT_FALSE(asksAddresses(customer(Who{}), false));
  EXPECT_FALSE(asksAddresses(customer(Who{.pending = true}), true));
}

// Takes one condition away at a time from a customer who would get the offer. The third argument
// tells that a card was already scanned.
TEST(CustomerLoyalty, OfferNeedsAMemberIdTheProgrammeAndNoScannedCard) {
  const CustomerView withId = customer(Who{.memberId = QStringLiteral("lm-1"), .member = true});
  EXPECT_TRUE(offersLoyalty(withId, true, false));
  EXPECT_FALSE(offersLoyalty(withId, false, false));
  EXPECT_FALSE(offersLoyalty(withId, true, true));
  // Marked a member but without the member id: nothing to look up.
  EXPECT_FALSE(offersLoyalty(customer(Who{.member = true}), true, false));
}

// The scanned value may match either the member id or the customer id. lm-1 therefore stays with
// the member lm-1, and cus-1 with a customer who has no member id.
TEST(CustomerLoyalty, AScannedCardStaysWithTheCustomerItBelongsTo) {
  EXPECT_TRUE(keepsScannedCard(customer(Who{.memberId = QStringLiteral("lm-1")}), QStringLiteral("lm-1")));
  EXPECT_TRUE(keepsScannedCard(customer(Who{}), QStringLiteral("cus-1")));
  EXPECT_FALSE(keepsScannedCard(customer(Who{.memberId = QStringLiteral("lm-2")}), QStringLiteral("lm-1")));
  EXPECT_FALSE(keepsScannedCard(customer(Who{}), QStringLiteral("lm-1")));
}

struct AddressCase {
  const char* name;
  CustomerAddressView address;
  // The label and the number of uses, joined by a dot. nullopt means that the row is left out, not
  // that it is empty.
  std::optional<QString> first{};
  std::optional<QString> line{};
  std::optional<QString> note{};
};

class AddressText : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressText, Rows) {
  // Label and uses are held apart in the result, and firstLine() joins them. line and note are
  // read directly.
  const AddressRows rows = addressRows(keys, GetParam().address);
  EXPECT_EQ(rows.firstLine(), GetParam().first);
  EXPECT_EQ(rows.line, GetParam().line);
  EXPECT_EQ(rows.note, GetParam().note);
}

CustomerAddressView address(std::optional<QString> label, QString line, std::optional<QString> note, qint32 uses) {
  return CustomerAddressView(
      {.auxRef = QStringLiteral("adr-1"), .label = label, .line = line, .note = note, .uses = uses});
}

const QString kOffice = QStringLiteral("Office");
const QString kTower = QStringLiteral("Tower B, floor 7");

// The count appears from two uses on: 3 and 2 show it, 1 and 0 don't. With neither a label nor a
// count there is no first line, and an empty address text counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressText,
    ::testing::Values(
        AddressCase{"LabelAndUses", address(kOffice, kTower, QStringLiteral("Ask for reception"), 3),
                    QStringLiteral("Office · customers.address_uses"), kTower, QStringLiteral("Ask for reception")},
        AddressCase{"OneUseShowsNoCount", address(kOffice, kTower, std::nullopt, 1), kOffice, kTower, std::nullopt},
        AddressCase{"NoLabelOneUseHasNoFirstLine", address(std::nullopt, kTower, std::nullopt, 1), std::nullopt,
                    kTower, std::nullopt},
        AddressCase{"NoLabelTwoUsesIsTheUsesAlone", address(std::nullopt, kTower, std::nullopt, 2),
                    QStringLiteral("customers.address_uses"), kTower, std::nullopt},
        AddressCase{"AnEmptyLineIsLeftOut", address(kOffice, QString(), QStringLiteral("Gate 2"), 0), kOffice,
                    std::nullopt, QStringLiteral("Gate 2")}),
    [](const auto& info) { return std::string(info.param.name); });

// The other cases use a translator without a placeholder, so the number would never show there.
// This one returns a text with {count}, which has to become 4.
TEST(AddressText, TheUsesCountFillsItsPlaceholder) {
  const auto uses = [](const QString&) { return QStringLiteral("Used {count} times"); };
  EXPECT_EQ(addressRows(uses, address(std::nullopt, kTower, std::nullopt, 4)).uses, QStringLiteral("Used 4 times"));
}

}  // namespace
}  // namespace kavro::customers
