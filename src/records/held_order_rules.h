#pragma once
// How the front-end reads held orders and staff drinks: titles, the numbering of the held-order strip,
// the park details sent for a cart, a line's staff-drink question, and the one text a staff-drink
// failure shows. Pure functions shared by the held-order strip, the cart and the staff-drink sheet.

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/staff_pool.h"

namespace kavro {

class KavroBridge;
class KavroError;

namespace held {

// The held order's own title: its trimmed name, unless that is empty or a clock time.
std::optional<QString> draftTitle(const DraftView& draft);

// A held order's chip title: the name alone without a table label, the label without a name, else
// name " · " label; none with neither.
std::optional<QString> chipTitle(const std::optional<QString>& name, const std::optional<QString>& tableLabel);

// How the discard question names the order: its chip title (its own title and its table), else
// "drafts.this_order".
QString discardName(KavroBridge& core, const DraftView& draft);

// The strip numbers its tabs 1, 2, 3 ... in the text order of their start stamps; `stamps` are the
// orders' stamps (the live cart's start stamp, or "", among them). Equal stamps keep their order.
QList<int> tabNumbers(const QList<QString>& stamps);

// What parking sends of a cart's order details.
HeldParkInput parkInputOf(const CartMeta& meta);

// The staff-drink question for a line with the note typed so far ("" when deciding whether to offer).
StaffDrinkInput staffDrinkInputOf(const CartLineView& line, const QString& note);

// What the staff-drink sheet shows for a failure: a forbidden error's action, a validation error's
// detail (a known core message in the user's language), otherwise the error's human message; never
// the error's text form.
QString staffDrinkErrorText(KavroBridge& core, const KavroError& error);

}  // namespace held
}  // namespace kavro
