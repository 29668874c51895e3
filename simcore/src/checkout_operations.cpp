/*
 * Answers the charge sheet, receipt and discount calls by looking up the session and store through
 * the instance, building a short-lived area over them and handing the work on. Nothing is kept
 * here between calls. A cart discount passes through up to three calls: one decides whether the
 * person may give it, one trades a manager's PIN for an approval, and one checks it all again and
 * writes it. The three share askDiscount and shareOf, so they judge the same request by the same
 * rules. A bill discount has only the first two steps here, as its approval is used up by the
 * charge of the bill.
 */
#include "checkout_operations.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <variant>

#include "approval_area.h"
#include "cart_area.h"
#include "checkout_area.h"
#include "core_bridge/generated/api/all.h"
#include "keys.h"
#include "money.h"
#include "sim_instance.h"
#include "ticket_area.h"
#include "simcore/demo_data.h"
#include "simcore/session_core.h"
#include "simcore/store.h"

namespace simcore {

namespace {

using namespace decision;

// Throws instead of returning nothing, so callers can use the person's id and role without a
// check. The two decide calls read the session themselves, because they answer a denial where this
// would throw.
SessionInfo signedInPerson(Instance& instance) {
  const std::optional<SessionInfo> session = simInstance(instance).session.current();
  if (!session) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  return *session;
}

// The area is built for one call and holds a lambda that refers to `sim`, so it must not outlive
// the instance. Texts are looked up when they are needed, in the language the session has at that
// moment.
CartArea cartsOf(Instance& instance, const SessionInfo& session) {
  SimInstance& sim = simInstance(instance);
  return CartArea(sim.store(), session.userId, [&sim](const QString& key) { return sim.session.tr(key); });
}

// Changing a cart's discount is changing the cart: a role that takes orders.
CartArea changingCart(Instance& instance, const SessionInfo& session) {
  // Only a right of one's own counts: there is no approval to ask for here, so a role that lacks
  // the permission is refused outright, before the cart is touched.
  if (!simInstance(instance).session.can(permission::kOrdersCreate))
    throw KavroError::forbidden(QStringLiteral("ORDERS_CREATE"), QString());
  return cartsOf(instance, session);
}

// The id handed over is that of the signed-in person, who asks for the approval. The manager is
// not signed in and is known only by the PIN given to approve.
ApprovalArea approvalsOf(Instance& instance, const SessionInfo& session) {
  SimInstance& sim = simInstance(instance);
  return ApprovalArea(sim.store(), session.userId, [&sim](const QString& key) { return sim.session.tr(key); });
}

// `withApproval` means the act may go ahead only together with a manager's approval. discountGrant
// can lower `allowed` to it but leaves `refused` as it is.
enum class Grant { allowed, withApproval, refused };

// The own right is tested first, so a person who holds it is not sent to a manager even if the
// role could ask one as well.
Grant grantOf(const SessionCore& session, const QString& key) {
  if (session.can(key)) return Grant::allowed;
  if (session.canAskManager(key)) return Grant::withApproval;
  return Grant::refused;
}

// The preset of this id, if it is active.
std::optional<DiscountView> activePreset(Store& store, const QString& id) {
  // The presets listed include inactive ones, so the test of `active` is what keeps a withdrawn
  // preset off a cart. To the callers it looks the same as an id that does not exist.
  for (const DiscountView& d : CheckoutArea::presets(store))
    if (d.id() == id && d.active()) return d;
  return std::nullopt;
}

// A discount asked for a cart, checked: what it is, who may give it and what an approval of it covers.
struct AskedDiscount {
  // Holds only the value that belongs to its kind; askDiscount leaves the other fields unset even
  // when the caller sent them.
  CartDiscount discount;
  QString permission;
  QString details;
};

// The asked discount, or why it is no discount: an English detail of KavroError.validation.
std::variant<AskedDiscount, std::pair<QString, QString>> askDiscount(Store& store, const QString& cartRow,
                                                                     const QString& kind,
                                                                     const std::optional<QString>& presetId,
                                                                     const std::optional<qint64>& amountMinor,
                                                                     const std::optional<qint64>& percentBps) {
  using Why = std::pair<QString, QString>;
  // Bad input is returned as a pair of field name and detail, not thrown, because decideDiscount
  // must turn it into a denial while requireDiscount turns the same pair into an exception.
  AskedDiscount asked;
  asked.discount.kind = kind;
  if (kind == CartDiscountKind::preset) {
    if (!presetId) return Why{QStringLiteral("preset_id"), QStringLiteral("is required")};
    if (!activePreset(store, *presetId))
      return Why{QStringLiteral("preset_id"), QStringLiteral("names no discount")};
    asked.discount.presetId = presetId;
  } else if (kind == CartDiscountKind::manualAmount) {
    // Refused here, before anyone is asked to approve it: an approval of an amount the cart then refuses
    // would be a manager's PIN spent for nothing.
    if (!amountMinor || *amountMinor < 1) return Why{QStringLiteral("amountMinor"), QStringLiteral("must be greater than zero")};
    // The bound is inclusive: the maximum itself still passes.
    if (*amountMinor > money::kMaxAmountMinor) return Why{QStringLiteral("amountMinor"), QStringLiteral("amount is out of range")};
    asked.discount.amountMinor = amountMinor;
  } else if (kind == CartDiscountKind::manualPercent) {
    if (!percentBps || *percentBps < 1) return Why{QStringLiteral("percentBps"), QStringLiteral("must be greater than zero")};
    // 10000 basis points are the whole price, so 1 to 10000 is accepted: 1250 is 12.5 percent,
    // while 10001 would take off more than there is to pay.
    if (*percentBps > 10000) return Why{QStringLiteral("percentBps"), QStringLiteral("amount is out of range")};
    asked.discount.percentBps = percentBps;
  } else {
    // The kind arrives as free text, so an unknown one has to stop here, before a permission is
    // looked up for it.
    return Why{QStringLiteral("kind"), QStringLiteral("is not a discount kind")};
  }
  // The permission follows from the kind alone. How large a manual discount may be is weighed
  // later, in discountGrant.
  asked.permission = permission::discountOf(kind);
  // This text ties an approval to one request, so approveDiscount and applyDiscount must arrive at
  // the same one. QJsonObject orders its keys by name, so the order of the inserts does not
  // matter: 500 off gives "amount" 500, then "cart", then "kind". A new input that changes what is
  // given off belongs in here too.
  QJsonObject details{{"cart", cartRow}, {"kind", kind}};
  // Written as sent, for a manual kind as well, so the call that applies the discount must repeat
  // the preset id of the call that had it approved.
  if (presetId) details.insert(QStringLiteral("preset"), *presetId);
  if (asked.discount.amountMinor) details.insert(QStringLiteral("amount"), *asked.discount.amountMinor);
  if (asked.discount.percentBps) details.insert(QStringLiteral("bps"), *asked.discount.percentBps);
  asked.details = QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact));
  return asked;
}

// The throwing form of askDiscount, for the calls that act on the discount instead of only judging
// it.
AskedDiscount requireDiscount(Store& store, const QString& cartRow, const QString& kind,
                              const std::optional<QString>& presetId, const std::optional<qint64>& amountMinor,
                              const std::optional<qint64>& percentBps) {
  auto asked = askDiscount(store, cartRow, kind, presetId, amountMinor, percentBps);
  if (auto* why = std::get_if<std::pair<QString, QString>>(&asked)) throw KavroError::validation(why->first, why->second);
  return std::get<AskedDiscount>(asked);
}

// A bill discount asked before a ticket is charged: none (nothing to approve) or a preset as listed.
struct AskedBillDiscount {
  // False when no discount was asked for; `details` is then empty, as there is nothing an approval
  // could cover.
  bool preset = false;
  QString details;
};

std::variant<AskedBillDiscount, std::pair<QString, QString>> askBillDiscount(
    Store& store, const QString& ticketId, const std::optional<QString>& discountId, const std::optional<QString>& kind,
    const std::optional<double>& value) {
  using Why = std::pair<QString, QString>;
  // Tested before the discount, so an unknown ticket is refused even when no discount is asked
  // for.
  if (!TicketArea::exists(store, ticketId))
    return Why{QStringLiteral("ticket_id"), QStringLiteral("names no ticket")};
  if (!discountId) return AskedBillDiscount{};
  // The value is compared exactly further down, so the caller must send back the number as it was
  // listed: for a preset of 0.1 that is 0.1, not 10.
  const std::optional<DiscountView> listed = activePreset(store, *discountId);
  if (!listed) return Why{QStringLiteral("discount_id"), QStringLiteral("names no discount")};
  // The kind and value sent must be the preset's own: they are what the bill is charged with.
  if (kind != listed->kind() || value != listed->value())
    return Why{QStringLiteral("discount_id"), QStringLiteral("does not match the discount")};
  // A call that left out the kind or the value does not get this far, since an empty optional is
  // unequal to the preset's own value; that is why both can be dereferenced.
  return AskedBillDiscount{true, billDiscountRef(ticketId, *discountId, *kind, *value)};
}

// The share of the cart a manual discount takes, in basis points (an amount off an empty cart takes
// more than all of it); none for a preset, which its permission alone decides.
std::optional<qint64> shareOf(const CartArea& carts, const std::optional<QString>& cartId, const CartDiscount& d) {
  // A percentage is in basis points already, so it needs no look at the cart.
  if (d.kind == CartDiscountKind::manualPercent) return d.percentBps;
  if (d.kind != CartDiscountKind::manualAmount) return std::nullopt;
  const qint64 subtotal = carts.bill(cartId).totals.subtotalMinor();
  // Widened to 128 bits so that the multiplication by 10000 cannot overflow, whatever amount is
  // passed.
  const __int128 amount = d.amountMinor.value_or(0);
  // Besides exceeding any lower limit, this keeps the division below from a divisor of zero.
  if (subtotal <= 0) return std::numeric_limits<qint64>::max();
  // 500 off a subtotal of 3000 is 1666.67 basis points: (5000000 + 2999) / 3000 gives 1667, so a
  // role limited to 1666 does not cover it.
  const __int128 share = (amount * 10000 + subtotal - 1) / subtotal;  // rounded up: a limit is not passed by rounding
  // Capped before the conversion, as a share too large for 64 bits would otherwise turn into some
  // other number and might pass a limit.
  return share > std::numeric_limits<qint64>::max() ? std::numeric_limits<qint64>::max() : qint64(share);
}

// Who may give this discount: the permission by role, and a manual discount above the role's own
// limit only with a manager whose limit covers it.
Grant discountGrant(const SessionCore& session, const QString& role, const QString& permission,
                    const std::optional<qint64>& share) {
  const Grant grant = grantOf(session, permission);
  // With a role limit of 1000, a discount of 15 percent has a share of 1500 and turns `allowed`
  // into `withApproval`. A preset has no share and skips the test, and a person who already needs
  // a manager stays at that answer.
  if (grant == Grant::allowed && share && !DemoData::get().coversDiscount(role, *share)) return Grant::withApproval;
  return grant;
}

// Turns a grant into the answer for the screen: no text when allowed, the given prompt when a
// manager is needed, a plain refusal otherwise.
ActDecisionView decisionOf(const SessionCore& session, Grant grant, const QString& promptKey) {
  switch (grant) {
    case Grant::allowed:
      return ActDecisionView(kAllow, QString());
    case Grant::withApproval:
      return ActDecisionView(kNeedsApproval, session.tr(promptKey));
    // Leaves the switch for the denial at the end, which a grant without a case of its own would
    // reach too.
    case Grant::refused:
      break;
  }
  return ActDecisionView(kDeny, session.tr(QStringLiteral("err.not_allowed")));
}

// The name of a person of the branch, if any.
std::optional<QString> staffName(Store& store, const std::optional<QString>& staffId) {
  // An unknown id gives none, like a missing one. applyDiscount puts the name found here, not the
  // id, into the discount's `approvedBy`.
  if (!staffId) return std::nullopt;
  for (const StaffMember& member : BranchArea(store).staff())
    if (member.id == *staffId) return member.displayName;
  return std::nullopt;
}

// One translated text for a bad cart, ticket, preset or amount alike: the reasons of askDiscount
// are English details for the exceptions and are dropped here.
ActDecisionView invalidDecision(const SessionCore& session) {
  return ActDecisionView(kDeny, session.tr(QStringLiteral("discount.invalid")));
}

}  // namespace

// signedInPerson is called for its exception only; the person makes no difference to the list.
QList<PaymentMethodView> CheckoutOperations::availablePaymentMethods(Instance& instance) {
  signedInPerson(instance);
  SimInstance& sim = simInstance(instance);
  return CheckoutArea(sim.site(), [&sim](const QString& key) { return sim.session.tr(key); }).paymentMethods();
}

// Inactive presets are in the list as well, so whoever offers them for choice has to look at
// `active`.
QList<DiscountView> CheckoutOperations::listDiscounts(Instance& instance) {
  signedInPerson(instance);
  return CheckoutArea::presets(simInstance(instance).store());
}

// Only a direct right counts: a role that could ask a manager for such a discount still gets
// false.
bool CheckoutOperations::canWaiveServiceCharge(Instance& instance) {
  // Waiving the service charge takes money off the bill: whoever may give any amount off.
  return simInstance(instance).session.can(permission::kOrdersDiscountManualAmount);
}

std::optional<QString> CheckoutOperations::orgLogoLocalPath(Instance& instance) {
  // The organisation's logo is kept beside the branch database once it has been fetched.
  const QString dbPath = simInstance(instance).session.config().dbPath;
  // A database in memory has no folder. Without this test its name would be read as a relative
  // path and the logo looked for in the working directory.
  if (dbPath.isEmpty() || dbPath == QLatin1String(":memory:")) return std::nullopt;
  // For a database at /data/branch.db this is /data/org_logo.png.
  const QString path = QFileInfo(dbPath).dir().filePath(QStringLiteral("org_logo.png"));
  if (!QFileInfo::exists(path)) return std::nullopt;
  return path;
}

// The instance is not used: the answer depends on the arguments alone, so it needs neither a
// signed-in person nor a store. The same goes for the three calls after it.
TenderSummaryView CheckoutOperations::tenderSummary(Instance&, qint64 dueMinor, qint64 tipMinor, bool tipIsCash,
                                                    qint64 tenderedMinor, const QList<CheckoutSplit>& legs,
                                                    bool hasBillTotals, bool extrasOnTop) {
  return tender::summary(dueMinor, tipMinor, tipIsCash, tenderedMinor, legs, hasBillTotals, extrasOnTop);
}

// The currency is accepted but plays no part; the suggestions follow from the amount in minor
// units.
QList<CashQuickTenderView> CheckoutOperations::cashQuickTenders(Instance&, qint64 amountMinor, const QString&) {
  return tender::quickTenders(amountMinor);
}

// The legs and the methods already typed into come from the caller each time, so the sheet has to
// keep that state itself.
std::optional<CheckoutSplit> CheckoutOperations::splitAutoFill(Instance&, qint64 dueMinor,
                                                               const QList<CheckoutSplit>& legs,
                                                               const QStringList& touched, const QString& methodId) {
  return tender::autoFill(dueMinor, legs, touched, methodId);
}

qint64 CheckoutOperations::splitRestHere(Instance&, qint64 dueMinor, const QList<CheckoutSplit>& legs,
                                         const QString& methodId) {
  return tender::restHere(dueMinor, legs, methodId);
}

// The sale is booked to the open till found for the signed-in person; the caller cannot name
// another. The checks for sign-in, permission and till run before the cart is looked at, so a
// charge sent again has to pass them too before it is answered with the earlier sale.
ReceiptView CheckoutOperations::checkout(Instance& instance, const std::optional<QString>& cartId,
                                         const CheckoutInput& input) {
  const SessionInfo session = signedInPerson(instance);
  SimInstance& sim = simInstance(instance);
  if (!sim.session.can(permission::kPaymentsTake))
    throw KavroError::forbidden(QStringLiteral("PAYMENTS_TAKE"), QString());
  CheckoutArea area(sim.site(), [&sim](const QString& key) { return sim.session.tr(key); });
  const std::optional<QString> till = area.openTillOf(session.userId);
  if (!till) throw KavroError::validation(QStringLiteral("till"), QStringLiteral("no open shift"));
  return area.checkout(cartId, input, Seller{session.userId, *till});
}

// More than a plain read: the outbox may move on before the receipt is built, so an order that was
// waiting can come back as sent.
ReceiptView CheckoutOperations::orderReceiptView(Instance& instance, const QString& orderId) {
  signedInPerson(instance);
  SimInstance& sim = simInstance(instance);
  return CheckoutArea(sim.site(), [&sim](const QString& key) { return sim.session.tr(key); }).receipt(orderId);
}

// Depends on the session's language only, so nobody has to be signed in.
QString CheckoutOperations::receiptFooter(Instance& instance) {
  return simInstance(instance).session.tr(QStringLiteral("receipt.footer"));
}

// With a subtotal of 1000, a tax of 100 and no other amounts, a total of 1000 means that the tax
// was inside and a total of 1100 that it came on top.
bool CheckoutOperations::saleTaxInclusive(Instance&, qint64 subtotalMinor, qint64 discountMinor,
                                          qint64 serviceChargeMinor, qint64 deliveryFeeMinor, qint64 taxMinor,
                                          qint64 totalMinor) {
  return tender::taxInclusive(subtotalMinor, discountMinor, serviceChargeMinor, deliveryFeeMinor, taxMinor, totalMinor);
}

CartDiscountView CheckoutOperations::cartDiscount(Instance& instance, const std::optional<QString>& cartId) {
  const CartArea carts = cartsOf(instance, signedInPerson(instance));
  const std::optional<CartDiscount> d = carts.discount(cartId);
  // A view with no field set stands for a cart without a discount; it is not an error.
  if (!d) return CartDiscountView({});
  // `auxMinor` is what the discount takes off, read from the cart's present bill and not from the
  // discount itself. `auxText` names who approved it, if a manager had to.
  return CartDiscountView({.kind = d->kind,
                           .presetId = d->presetId,
                           .amountMinor = d->amountMinor,
                           .percentBps = d->percentBps,
                           .auxMinor = carts.bill(cartId).cartDiscountMinor,
                           .auxText = d->approvedBy});
}

// None stands for a manual discount as well as for no discount; cartDiscount tells the two apart.
std::optional<QString> CheckoutOperations::cartDiscountId(Instance& instance, const std::optional<QString>& cartId) {
  const std::optional<CartDiscount> d = cartsOf(instance, signedInPerson(instance)).discount(cartId);
  if (!d || d->kind != CartDiscountKind::preset) return std::nullopt;
  return d->presetId;
}

void CheckoutOperations::cartSetDiscount(Instance& instance, const std::optional<QString>& cartId,
                                         const QString& discountId) {
  // No approval travels with this call: only who may give a preset without one.
  applyDiscount(instance, cartId, QStringLiteral("preset"), discountId, std::nullopt, std::nullopt, std::nullopt);
}

// Needs the right to change the cart but no discount permission and no approval, since taking a
// discount off gives nothing away.
void CheckoutOperations::cartClearDiscount(Instance& instance, const std::optional<QString>& cartId) {
  changingCart(instance, signedInPerson(instance)).setDiscount(cartId, std::nullopt);
}

// Changes nothing, and answers a missing sign-in, an unusable cart or a bad discount with a denial
// instead of an exception. An allow is no promise: applyDiscount judges again and also asks for
// the right to change the cart, which is not looked at here.
ActDecisionView CheckoutOperations::decideDiscount(Instance& instance, const std::optional<QString>& cartId,
                                                   const QString& kind, const std::optional<QString>& presetId,
                                                   const std::optional<qint64>& amountMinor,
                                                   const std::optional<qint64>& percentBps) {
  SimInstance& sim = simInstance(instance);
  const std::optional<SessionInfo> session = sim.session.current();
  if (!session) return ActDecisionView(kDeny, sim.session.tr(QStringLiteral("err.not_signed_in")));
  const CartArea carts = cartsOf(instance, *session);
  QString row;
  try {
    // Stands in a try of its own because rowId reports a cart it cannot use by throwing.
    row = carts.rowId(cartId);
  } catch (const KavroError&) {
    return invalidDecision(sim.session);
  }
  const auto asked = askDiscount(sim.store(), row, kind, presetId, amountMinor, percentBps);
  if (!std::holds_alternative<AskedDiscount>(asked)) return invalidDecision(sim.session);
  const AskedDiscount& discount = std::get<AskedDiscount>(asked);
  return decisionOf(sim.session,
                    discountGrant(sim.session, session->role, discount.permission,
                                  shareOf(carts, cartId, discount.discount)),
                    QStringLiteral("discount.approval_prompt"));
}

ApprovalView CheckoutOperations::approveDiscount(Instance& instance, const QString& pin,
                                                 const std::optional<QString>& cartId, const QString& kind,
                                                 const std::optional<QString>& presetId,
                                                 const std::optional<qint64>& amountMinor,
                                                 const std::optional<qint64>& percentBps) {
  const SessionInfo session = signedInPerson(instance);
  SimInstance& sim = simInstance(instance);
  const CartArea carts = cartsOf(instance, session);
  // The discount is checked before the PIN is used, so a bad request fails without involving the
  // manager's approval at all.
  const AskedDiscount asked = requireDiscount(sim.store(), carts.rowId(cartId), kind, presetId, amountMinor, percentBps);
  // Measured against the cart as it is now; applyDiscount measures again.
  const std::optional<qint64> share = shareOf(carts, cartId, asked.discount);
  return approvalsOf(instance, session)
      .approve(pin, GuardedAct{QStringLiteral("discount"), asked.permission, asked.details},
               sim.session.tr(QStringLiteral("discount.action_title")), [&share](const StaffMember& manager) {
                 // The manager's own limit has to cover the share as well: one limited to 2500
                 // cannot approve 3000. A preset has no share and passes, leaving the permission
                 // to decide.
                 return !share || DemoData::get().coversDiscount(manager.role, *share);
               });
}

// Judges the request afresh instead of relying on an earlier decision, as the cart may have
// changed since: 500 off 5000 is a share of 1000, but once lines are removed and 2000 is left it
// is 2500, which may now need a manager.
void CheckoutOperations::applyDiscount(Instance& instance, const std::optional<QString>& cartId, const QString& kind,
                                       const std::optional<QString>& presetId,
                                       const std::optional<qint64>& amountMinor,
                                       const std::optional<qint64>& percentBps,
                                       const std::optional<ApprovalView>& approval) {
  const SessionInfo session = signedInPerson(instance);
  SimInstance& sim = simInstance(instance);
  CartArea carts = changingCart(instance, session);
  AskedDiscount asked = requireDiscount(sim.store(), carts.rowId(cartId), kind, presetId, amountMinor, percentBps);
  const Grant grant = discountGrant(sim.session, session.role, asked.permission, shareOf(carts, cartId, asked.discount));
  // Comes before the approval is looked at, so an approval does not help a role that may not even
  // ask for one.
  if (grant == Grant::refused)
    throw KavroError::forbidden(ApprovalArea::resourceOf(asked.permission),
                                sim.session.tr(QStringLiteral("err.not_allowed")));
  // The approval is used up only together with the discount it was given for.
  sim.store().write({}, [&](SQLite::Database&) {
    // An approval sent by someone who turns out not to need it is left alone and not used up.
    if (grant == Grant::withApproval) {
      ApprovalArea approvals = approvalsOf(instance, session);
      // The act's name, permission and details must be the ones approveDiscount passed. consume
      // has to throw on a missing approval, since the next line dereferences it; a throw also ends
      // the write before the cart is changed.
      approvals.consume(approval, GuardedAct{QStringLiteral("discount"), asked.permission, asked.details});
      // Set only on this path, so a discount given on one's own right names no approver.
      asked.discount.approvedBy = staffName(sim.store(), approvals.approvedBy(*approval));
    }
    carts.setDiscount(cartId, asked.discount);
  });
}

ActDecisionView CheckoutOperations::decideBillDiscount(Instance& instance, const QString& ticketId,
                                                       const std::optional<QString>& discountId,
                                                       const std::optional<QString>& kind,
                                                       const std::optional<double>& value) {
  SimInstance& sim = simInstance(instance);
  if (!sim.session.current()) return ActDecisionView(kDeny, sim.session.tr(QStringLiteral("err.not_signed_in")));
  const auto asked = askBillDiscount(sim.store(), ticketId, discountId, kind, value);
  if (!std::holds_alternative<AskedBillDiscount>(asked)) return invalidDecision(sim.session);
  // Charging the bill without a discount, or with the discount taken off, needs nobody's leave.
  if (!std::get<AskedBillDiscount>(asked).preset) return ActDecisionView(kAllow, QString());
  // No share is weighed, unlike for a cart: a bill takes presets only, so the preset permission
  // decides alone.
  return decisionOf(sim.session, grantOf(sim.session, permission::kOrdersDiscountPreset),
                    QStringLiteral("discount.approval_prompt"));
}

ApprovalView CheckoutOperations::approveBillDiscount(Instance& instance, const QString& pin, const QString& ticketId,
                                                     const std::optional<QString>& discountId,
                                                     const std::optional<QString>& kind,
                                                     const std::optional<double>& value) {
  const SessionInfo session = signedInPerson(instance);
  SimInstance& sim = simInstance(instance);
  const auto asked = askBillDiscount(sim.store(), ticketId, discountId, kind, value);
  if (const auto* why = std::get_if<std::pair<QString, QString>>(&asked))
    throw KavroError::validation(why->first, why->second);
  const AskedBillDiscount& bill = std::get<AskedBillDiscount>(asked);
  // A bill without a discount needs no leave, so there is nothing to approve and the call is
  // refused.
  if (!bill.preset) throw KavroError::validation(QStringLiteral("discount_id"), QStringLiteral("is required"));
  // The act's name differs from that of a cart discount, which keeps the two sorts of approval
  // apart. The details come from billDiscountRef, and the charge of the bill has to build them the
  // same way.
  return approvalsOf(instance, session)
      .approve(pin,
               GuardedAct{QStringLiteral("bill_discount"), permission::kOrdersDiscountPreset, bill.details},
               sim.session.tr(QStringLiteral("discount.action_title")));
}

}  // namespace simcore
