#pragma once
// How the front-end reads the cart's and the ticket's records: titles, detail texts, order details
// and rounds. Pure functions shared by the cart column, the bill screen and the cart state.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/tickets.h"

namespace kavro::cart {

// One or two ASCII digits, ":", two ASCII digits: the name a cart gets from its start time.
bool looksLikeClockTime(const QString& text);

// The cart's title: the trimmed order name, unless that is empty or a clock time.
std::optional<QString> cartTitle(const CartMeta& meta);

// The guest count the meta gives: none below 1.
std::optional<qint32> metaCovers(const CartMeta& meta);

// No name, draft, customer or start stamp.
bool isBlankMeta(const CartMeta& meta);

// The meta of a cart that has become empty: no name, draft, start stamp or customer; the rest kept.
CartMeta emptiedMeta(const CartMeta& meta);

// "Latte ×2": an add-on's name, with its quantity when 2 or more.
QString addonText(const CartAddonView& addon);

// The line's details: its size (not for combos), its add-ons, then its optionals, joined with " · ".
QString lineDetailText(const CartLineView& line);

bool isComboLine(const CartLineView& line);

// A combo part's first row without its up-charge: "2× Latte · Small".
QString partText(const CartPartView& part);

// A combo part's second row: "+ Oat milk  + Extra hot" (empty when it has neither).
QString partExtrasText(const CartPartView& part);

// The sum of the quantities of the lines of one menu item (the tile's count).
qint64 itemQuantity(const QList<CartLineView>& lines, const QString& itemId);

// The lines of a round as its chits carry them: the order's kitchen note (trimmed, when it says
// something) before each line's own, joined with " · ", so each chit the kitchen reads has it.
QList<CartLineView> withOrderKitchenNote(const QList<CartLineView>& lines, const std::optional<QString>& note);

// The round's lines less what the kitchen already has on paper (`printedQty`, from a chit printed before
// the round): a line printed whole is left out, one that grew since keeps only what was added.
QList<CartLineView> linesStillToSend(const QList<CartLineView>& round);

// A ticket line's details: its variant, then its modifiers, joined with " · ".
QString ticketLineDetailText(const TicketLineView& line);

// A run of consecutive ticket lines fired with the same round number.
struct TicketRound {
  qint32 number = 0;
  QString firedAt;  // the first line's
  QList<TicketLineView> lines;
};
QList<TicketRound> groupRounds(const QList<TicketLineView>& lines);

}  // namespace kavro::cart
