// Where each role goes: every tab, the pages its screens push and the sheets they open, reached by the
// taps a person makes. On the demo branch the teller (Sara) has her till open with today's sales and
// bills; the waiter (Omar) works the floor; the manager (Layla) finds the device held by Sara's till.
#include "layout_audit/tour.h"

namespace kavro::audit {

const QList<Role>& roles() {
  static const QList<Role> all = {
      {"teller",
       "1111",
       {
           // Sell: the menu, the item and combo sheets, the cart (a sheet on a phone) and the charge.
           {"sell", ""},
           {"sell search", "tap:sell-search-toggle ; tap:sell-search-toggle"},
           {"item sheet", "tap:sell-tile.it-latte"},
           {"combo sheet", "tap:category-chip-cat-meals tap:sell-tile.it-coffee-croissant ; back tap:category-chip-all"},
           {"cart with a combo",
            "tap:category-chip-cat-meals tap:sell-tile.it-coffee-croissant tap:combo-save tap:sell-bar-body|none ; back "
            "tap:category-chip-all"},
           {"cart with lines",
            "tap:category-chip-cat-bakery tap:sell-tile.it-croissant tap:category-chip-cat-tea tap:sell-tile.it-karak "
            "tap:sell-bar-body|none ; back tap:category-chip-all"},
           // The menu with a cart: on a phone the bar with the cart's total and its action at the foot.
           {"sell with a cart", ""},
           {"cart more sheet", "tap:sell-bar-body|none tap:cart-more"},
           {"order note", "tap:sell-bar-body|none tap:cart-order-note"},
           {"parked order", "first:held-tab-|tap:sell-parked"},
           {"charge sheet", "tap:sell-bar-action|tap:cart-charge"},
           {"charge by cash", "tap:sell-bar-action|tap:cart-charge tap:method.cash"},
           {"charge split", "tap:sell-bar-action|tap:cart-charge tap:split.split"},
           {"charge customer", "tap:sell-bar-action|tap:cart-charge tap:quiet.customer"},
           // The sale charged: the done card, until the next sale.
           {"done card", "tap:sell-bar-action|tap:cart-charge tap:method.cash tap:cash.exact tap:charge.button|none ; tap:done-new-sale"},
           // Floor and queue.
           {"floor", "tab:1"},
           {"floor list", "tab:1 tap:floor.view.list ; tap:floor.view.plan"},
           {"table", "tab:1 tap:floor.view.list first:floor.row. ; back tap:floor.view.plan"},
           {"arrivals", "tab:1 tap:floor.arrivals"},
           {"waitlist", "tab:1 tap:floor.waitlist"},
           {"queue bills", "tab:2"},
           {"queue online", "tab:2 tap:segment.online ; tap:segment.bills"},
           // An order from the demo channel, which sends one two minutes after the feed opened: its
           // toast's action opens it.
           {"online order waiting", "later:2 tap:toastAction ; tap:segment.bills"},
           {"queue kitchen", "tab:2 tap:segment.kitchen ; tap:segment.bills"},
           {"bill charge", "tab:2 first:charge-tk-"},
           {"open bill", "tab:2 tap:bills.open|tap:bills.table"},
           // Orders and till.
           {"orders", "tab:3"},
           {"sale", "tab:3 tap:orders-table"},
           {"till", "tab:4"},
           {"close till", "tab:4 tap:till.header.close|tap:till.close_button"},
           {"spot check", "tab:4 tap:till.header.spot_check|tap:till.hidden_spot_check"},
           {"cash", "tab:4 tap:cash.title"},
           {"clock in or out", "tab:4 tap:staff.till_punch"},
           {"past tills", "tab:4 tap:tills.title"},
           {"waste", "tab:4 tap:waste.title"},
           {"review", "tab:4 tap:review.banner"},
           // The person, the settings and their sheets, the sync page.
           {"person sheet", "person"},
           {"settings", "person tap:person.settings"},
           {"printer", "person tap:person.settings tap:settings.row.printer"},
           {"device", "person tap:person.settings tap:settings.row.device"},
           {"diagnostics", "person tap:person.settings tap:settings.row.diagnostics"},
           {"legal", "person tap:person.settings tap:settings.row.legal"},
           {"sync", "tap:kavro.outboxPill"},
           // Last: the till closed, its report over the till tab's opening form.
           {"closed till",
            "tab:4 tap:till.header.close|tap:till.close_button type:close.count=500 tap:close.button "
            "tap:held-close.continue|none tap:modal-primary|none"},
       }},
      {"waiter",
       "2222",
       {
           {"floor", ""},
           {"floor list", "tap:floor.view.list ; tap:floor.view.plan"},
           {"table", "tap:floor.view.list first:floor.row. ; back tap:floor.view.plan"},
           {"arrivals", "tap:floor.arrivals"},
           {"bills", "tab:1"},
           {"bill", "tab:1 first:bills.row.|first:bills.card."},
           {"me", "tab:2"},
           {"person", "person"},
           {"printer", "tab:2 tap:me.row.printer"},
           {"sync", "tap:kavro.outboxPill"},
       }},
      {"manager",
       "9999",
       {
           {"till", ""},
           {"waste", "tap:till.waste_card"},
           {"till report", "first:drawer.print"},
           {"review", "tap:review.banner"},
           {"person sheet", "person"},
           {"settings", "person tap:person.settings"},
           {"metrics", "person tap:person.settings tap:settings.row.metrics"},
           {"sync", "tap:kavro.outboxPill"},
       }},
  };
  return all;
}

}  // namespace kavro::audit
