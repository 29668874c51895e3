#include "migrations.h"

namespace simcore {

namespace {

// Version 1: the branch, its people, this device and what the core keeps for itself (sign-in
// throttling, the outbox, the log).
constexpr const char* kFoundation = R"sql(
CREATE TABLE branch (
  id                        TEXT PRIMARY KEY,
  name                      TEXT NOT NULL,
  currency                  TEXT NOT NULL,
  tax_rate                  REAL NOT NULL,
  tax_inclusive             INTEGER NOT NULL,
  require_table_for_orders  INTEGER NOT NULL DEFAULT 0,
  kitchen_routing_mode      TEXT,
  utc_offset_minutes        INTEGER NOT NULL DEFAULT 0,
  service_charge_rate       REAL NOT NULL DEFAULT 0
);
CREATE TABLE branch_list (
  id    TEXT PRIMARY KEY,
  name  TEXT NOT NULL
);
CREATE TABLE activation_codes (
  code       TEXT PRIMARY KEY COLLATE NOCASE,
  branch_id  TEXT NOT NULL REFERENCES branch_list(id)
);
CREATE TABLE roles (
  role  TEXT PRIMARY KEY
);
CREATE TABLE role_permissions (
  role     TEXT NOT NULL REFERENCES roles(role) ON DELETE CASCADE,
  key      TEXT NOT NULL,
  grant_kind TEXT NOT NULL CHECK (grant_kind IN ('can', 'ask_manager')),
  PRIMARY KEY (role, key, grant_kind)
);
CREATE TABLE staff (
  id              TEXT PRIMARY KEY,
  display_name    TEXT NOT NULL,
  role            TEXT NOT NULL REFERENCES roles(role),
  email           TEXT COLLATE NOCASE,
  pin_salt        BLOB NOT NULL,
  pin_hash        BLOB NOT NULL,
  password_salt   BLOB,
  password_hash   BLOB,
  active          INTEGER NOT NULL DEFAULT 1
);
-- This device: one row.
CREATE TABLE device (
  id                  INTEGER PRIMARY KEY CHECK (id = 1),
  branch_id           TEXT,
  branch_name         TEXT,
  device_code         TEXT NOT NULL DEFAULT '',
  printer_host        TEXT,
  printer_port        INTEGER,
  printer_brand       TEXT,
  printer_transport   TEXT,
  printer_bt_address  TEXT,
  printer_bt_name     TEXT,
  paper_dots          INTEGER,
  reconfiguring       INTEGER NOT NULL DEFAULT 0,
  lan_hub             TEXT,
  receipt_stub        INTEGER NOT NULL DEFAULT 1,
  receipt_get_kavro   INTEGER NOT NULL DEFAULT 0
);
-- Wrong secrets in a row per sign-in channel ("pin", "email").
CREATE TABLE auth_throttle (
  channel           TEXT PRIMARY KEY,
  failures          INTEGER NOT NULL DEFAULT 0,
  blocked_until_ms  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE outbox (
  seq         INTEGER PRIMARY KEY AUTOINCREMENT,
  kind        TEXT NOT NULL,
  payload     TEXT NOT NULL DEFAULT '{}',
  state       TEXT NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'inflight', 'failed', 'dead')),
  attempts    INTEGER NOT NULL DEFAULT 0,
  last_error  TEXT,
  queued_at   TEXT NOT NULL,
  held        INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE sync_counters (
  id      INTEGER PRIMARY KEY CHECK (id = 1),
  synced  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE logs (
  seq      INTEGER PRIMARY KEY AUTOINCREMENT,
  at       TEXT NOT NULL,
  level    TEXT NOT NULL,
  message  TEXT NOT NULL
);
)sql";

// Version 2: what the branch sells and how it is paid for.
constexpr const char* kMenu = R"sql(
CREATE TABLE categories (
  id          TEXT PRIMARY KEY,
  name        TEXT NOT NULL,
  alt_name    TEXT,
  visible     INTEGER NOT NULL DEFAULT 1,
  sort_order  INTEGER NOT NULL DEFAULT 0,
  color       TEXT
);
CREATE TABLE addons (
  id           TEXT PRIMARY KEY,
  name         TEXT NOT NULL,
  alt_name     TEXT,
  addon_type   TEXT NOT NULL,
  price_minor  INTEGER NOT NULL DEFAULT 0,
  active       INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE items (
  id               TEXT PRIMARY KEY,
  name             TEXT NOT NULL,
  alt_name         TEXT,
  category_id      TEXT REFERENCES categories(id),
  price_minor      INTEGER NOT NULL,
  image_path       TEXT,
  active           INTEGER NOT NULL DEFAULT 1,
  default_milk_id  TEXT REFERENCES addons(id),
  kind             TEXT NOT NULL DEFAULT 'item',
  sort_order       INTEGER NOT NULL DEFAULT 0,
  station_id       TEXT
);
CREATE TABLE item_sizes (
  id           TEXT PRIMARY KEY,
  item_id      TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  label        TEXT NOT NULL,
  price_minor  INTEGER NOT NULL,
  active       INTEGER NOT NULL DEFAULT 1,
  sort_order   INTEGER NOT NULL DEFAULT 0,
  UNIQUE (item_id, label)
);
CREATE TABLE modifier_groups (
  id                 TEXT PRIMARY KEY,
  name               TEXT NOT NULL,
  alt_name           TEXT,
  kind               TEXT NOT NULL CHECK (kind IN ('addon', 'optional')),
  addon_type         TEXT,
  required           INTEGER NOT NULL DEFAULT 0,
  min_picks          INTEGER NOT NULL DEFAULT 0,
  max_picks          INTEGER,
  default_option_id  TEXT
);
CREATE TABLE modifier_options (
  group_id     TEXT NOT NULL REFERENCES modifier_groups(id) ON DELETE CASCADE,
  addon_id     TEXT NOT NULL REFERENCES addons(id),
  sort_order   INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (group_id, addon_id)
);
CREATE TABLE item_modifier_groups (
  item_id     TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  group_id    TEXT NOT NULL REFERENCES modifier_groups(id),
  sort_order  INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (item_id, group_id)
);
CREATE TABLE optionals (
  id           TEXT PRIMARY KEY,
  item_id      TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  name         TEXT NOT NULL,
  alt_name     TEXT,
  price_minor  INTEGER NOT NULL DEFAULT 0,
  active       INTEGER NOT NULL DEFAULT 1,
  sort_order   INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE ingredients (
  id            TEXT PRIMARY KEY,
  name          TEXT NOT NULL,
  default_unit  TEXT NOT NULL,
  cost_minor_per_unit INTEGER
);
CREATE TABLE recipe_lines (
  item_id        TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  size_label     TEXT,
  ingredient_id  TEXT NOT NULL REFERENCES ingredients(id),
  quantity       REAL NOT NULL,
  unit           TEXT NOT NULL,
  tag            TEXT,
  sort_order     INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE recipe_steps (
  item_id         TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  step            INTEGER NOT NULL,
  text            TEXT NOT NULL,
  detail          TEXT,
  animation_path  TEXT,
  PRIMARY KEY (item_id, step)
);
-- Meals and combos: a priced bundle of slots, each filled from its choices.
CREATE TABLE combos (
  id           TEXT PRIMARY KEY,
  item_id      TEXT NOT NULL UNIQUE REFERENCES items(id) ON DELETE CASCADE,
  kind         TEXT NOT NULL CHECK (kind IN ('meal', 'combo')),
  price_minor  INTEGER NOT NULL
);
CREATE TABLE combo_slots (
  id         TEXT PRIMARY KEY,
  combo_id   TEXT NOT NULL REFERENCES combos(id) ON DELETE CASCADE,
  label      TEXT NOT NULL,
  alt_label  TEXT,
  qty        INTEGER NOT NULL DEFAULT 1,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE combo_choices (
  slot_id         TEXT NOT NULL REFERENCES combo_slots(id) ON DELETE CASCADE,
  item_id         TEXT NOT NULL REFERENCES items(id),
  size_label      TEXT,
  upcharge_minor  INTEGER NOT NULL DEFAULT 0,
  is_default      INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (slot_id, item_id)
);
CREATE TABLE deals (
  id              TEXT PRIMARY KEY,
  name            TEXT NOT NULL,
  alt_name        TEXT,
  kind            TEXT NOT NULL CHECK (kind IN ('bundle_price', 'percent_off', 'amount_off')),
  buy_count       INTEGER NOT NULL DEFAULT 1,
  price_minor     INTEGER,
  percent         REAL,
  amount_minor    INTEGER,
  active          INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE deal_items (
  deal_id  TEXT NOT NULL REFERENCES deals(id) ON DELETE CASCADE,
  item_id  TEXT NOT NULL REFERENCES items(id),
  PRIMARY KEY (deal_id, item_id)
);
CREATE TABLE payment_methods (
  id          TEXT PRIMARY KEY,
  name        TEXT NOT NULL,
  is_cash     INTEGER NOT NULL DEFAULT 0,
  icon        TEXT NOT NULL,
  color       TEXT NOT NULL,
  sort_order  INTEGER NOT NULL DEFAULT 0,
  active      INTEGER NOT NULL DEFAULT 1
);
-- Preset discounts: a fraction for "percent", minor units for "amount".
CREATE TABLE discounts (
  id      TEXT PRIMARY KEY,
  name    TEXT NOT NULL,
  kind    TEXT NOT NULL CHECK (kind IN ('percent', 'amount')),
  value   REAL NOT NULL,
  active  INTEGER NOT NULL DEFAULT 1
);
)sql";

// Version 3: the floor, the people served, and everything a shift writes: carts, held orders,
// tickets, orders with their payments and refunds, tills and cash, the kitchen, online orders,
// waste and the acts a manager approves.
constexpr const char* kService = R"sql(
CREATE TABLE customers (
  id           TEXT PRIMARY KEY,
  name         TEXT NOT NULL,
  phone        TEXT,
  alt_contact  TEXT,
  created_at   TEXT NOT NULL,
  pending      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX customers_phone ON customers(phone);
CREATE TABLE customer_addresses (
  id           TEXT PRIMARY KEY,
  customer_id  TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  label        TEXT,
  line         TEXT NOT NULL,
  note         TEXT,
  uses         INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE loyalty_programme (
  id         INTEGER PRIMARY KEY CHECK (id = 1),
  enabled    INTEGER NOT NULL,
  name       TEXT NOT NULL,
  unit_kind  TEXT NOT NULL CHECK (unit_kind IN ('stamps', 'points')),
  goal       INTEGER NOT NULL,
  earn_every_minor INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE loyalty_members (
  id           TEXT PRIMARY KEY,
  customer_id  TEXT REFERENCES customers(id),
  name         TEXT NOT NULL,
  card_code    TEXT UNIQUE,
  phone        TEXT,
  balance      INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE loyalty_rewards (
  id          TEXT PRIMARY KEY,
  name        TEXT NOT NULL,
  cost_units  INTEGER NOT NULL,
  item_id     TEXT REFERENCES items(id),
  active      INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE loyalty_ledger (
  id          TEXT PRIMARY KEY,
  member_id   TEXT NOT NULL REFERENCES loyalty_members(id),
  units       INTEGER NOT NULL,
  kind        TEXT NOT NULL,
  order_id    TEXT,
  note        TEXT,
  at          TEXT NOT NULL
);
CREATE TABLE sections (
  id          TEXT PRIMARY KEY,
  name        TEXT NOT NULL,
  sort_order  INTEGER NOT NULL DEFAULT 0,
  width       INTEGER NOT NULL,
  height      INTEGER NOT NULL
);
CREATE TABLE floor_tables (
  id          TEXT PRIMARY KEY,
  section_id  TEXT REFERENCES sections(id),
  label       TEXT NOT NULL,
  seats       INTEGER NOT NULL,
  shape       TEXT NOT NULL,
  x           REAL NOT NULL,
  y           REAL NOT NULL,
  width       REAL NOT NULL,
  height      REAL NOT NULL,
  rotation    REAL NOT NULL DEFAULT 0
);
CREATE TABLE bookings (
  id          TEXT PRIMARY KEY,
  code        TEXT NOT NULL UNIQUE,
  party_size  INTEGER NOT NULL,
  time        TEXT NOT NULL,
  ends_at     TEXT NOT NULL,
  status      TEXT NOT NULL,
  guest_name  TEXT NOT NULL,
  phone       TEXT NOT NULL,
  note        TEXT,
  customer_id TEXT REFERENCES customers(id),
  source      TEXT NOT NULL,
  marked      INTEGER NOT NULL DEFAULT 0,
  seated_at   TEXT
);
CREATE TABLE booking_tables (
  booking_id  TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE,
  table_id    TEXT NOT NULL REFERENCES floor_tables(id),
  PRIMARY KEY (booking_id, table_id)
);
CREATE TABLE waitlist (
  id                TEXT PRIMARY KEY,
  source            TEXT NOT NULL,
  guest_name        TEXT,
  contact           TEXT,
  party_size        INTEGER,
  wish_section_id   TEXT REFERENCES sections(id),
  wish_table_id     TEXT REFERENCES floor_tables(id),
  from_table_id     TEXT REFERENCES floor_tables(id),
  note              TEXT,
  status            TEXT NOT NULL,
  requested_at      TEXT NOT NULL
);
CREATE TABLE tills (
  id                   TEXT PRIMARY KEY,
  staff_id             TEXT NOT NULL REFERENCES staff(id),
  device_code          TEXT,
  label                TEXT,
  opening_float_minor  INTEGER NOT NULL,
  opened_at            TEXT NOT NULL,
  closed_at            TEXT,
  status               TEXT NOT NULL,
  declared_minor       INTEGER,
  difference_minor     INTEGER,
  note                 TEXT
);
CREATE INDEX tills_open ON tills(status, staff_id);
CREATE TABLE till_reconciliation (
  till_id       TEXT NOT NULL REFERENCES tills(id) ON DELETE CASCADE,
  method_id     TEXT NOT NULL REFERENCES payment_methods(id),
  system_minor  INTEGER NOT NULL,
  status        TEXT NOT NULL,
  amount_minor  INTEGER,
  note          TEXT,
  PRIMARY KEY (till_id, method_id)
);
CREATE TABLE cash_movements (
  id            TEXT PRIMARY KEY,
  till_id       TEXT NOT NULL REFERENCES tills(id),
  kind          TEXT NOT NULL,
  amount_minor  INTEGER NOT NULL,
  note          TEXT NOT NULL DEFAULT '',
  staff_id      TEXT NOT NULL REFERENCES staff(id),
  at            TEXT NOT NULL
);
CREATE TABLE spot_checks (
  id             TEXT PRIMARY KEY,
  till_id        TEXT NOT NULL REFERENCES tills(id),
  counted_minor  INTEGER NOT NULL,
  expected_minor INTEGER NOT NULL,
  staff_id       TEXT NOT NULL REFERENCES staff(id),
  note           TEXT,
  at             TEXT NOT NULL
);
-- The cart being built: the counter cart (table_id NULL) or a table's. A line's size, add-ons,
-- optionals and combo parts are kept as JSON in `config`.
CREATE TABLE carts (
  id           TEXT PRIMARY KEY,
  table_id     TEXT UNIQUE REFERENCES floor_tables(id),
  name         TEXT NOT NULL DEFAULT '',
  draft_id     TEXT,
  booking_id   TEXT REFERENCES bookings(id),
  guest_name   TEXT,
  customer_id  TEXT REFERENCES customers(id),
  covers       INTEGER,
  started_at   TEXT,
  started_by   TEXT REFERENCES staff(id),
  discount     TEXT,
  service_waived INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE cart_lines (
  cart_id          TEXT NOT NULL REFERENCES carts(id) ON DELETE CASCADE,
  line_key         TEXT NOT NULL,
  position         INTEGER NOT NULL,
  item_id          TEXT NOT NULL REFERENCES items(id),
  kind             TEXT NOT NULL DEFAULT 'item',
  qty              INTEGER NOT NULL CHECK (qty > 0),
  unit_minor       INTEGER NOT NULL,
  config           TEXT NOT NULL DEFAULT '{}',
  note             TEXT,
  kitchen_note     TEXT,
  staff_drink      TEXT,
  PRIMARY KEY (cart_id, line_key)
);
CREATE TABLE held_orders (
  id          TEXT PRIMARY KEY,
  name        TEXT NOT NULL,
  table_id    TEXT REFERENCES floor_tables(id),
  started_at  TEXT NOT NULL,
  started_by  TEXT REFERENCES staff(id),
  till_id     TEXT REFERENCES tills(id),
  locked_by   TEXT,
  meta        TEXT NOT NULL DEFAULT '{}',
  held_at     TEXT NOT NULL
);
CREATE TABLE held_order_lines (
  held_id   TEXT NOT NULL REFERENCES held_orders(id) ON DELETE CASCADE,
  position  INTEGER NOT NULL,
  line      TEXT NOT NULL,
  PRIMARY KEY (held_id, position)
);
CREATE TABLE staff_drinks (
  id          TEXT PRIMARY KEY,
  staff_id    TEXT NOT NULL REFERENCES staff(id),
  item_id     TEXT NOT NULL REFERENCES items(id),
  day         TEXT NOT NULL,
  qty         INTEGER NOT NULL,
  charged_minor INTEGER NOT NULL DEFAULT 0,
  note        TEXT NOT NULL DEFAULT '',
  at          TEXT NOT NULL
);
CREATE TABLE tickets (
  id           TEXT PRIMARY KEY,
  ref          TEXT,
  table_id     TEXT REFERENCES floor_tables(id),
  status       TEXT NOT NULL,
  guest_name   TEXT,
  customer_id  TEXT REFERENCES customers(id),
  waiter_id    TEXT REFERENCES staff(id),
  covers       INTEGER,
  note         TEXT,
  opened_at    TEXT NOT NULL,
  closed_at    TEXT,
  service_waived INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE ticket_lines (
  id           TEXT PRIMARY KEY,
  ticket_id    TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  round        INTEGER NOT NULL,
  item_id      TEXT REFERENCES items(id),
  name         TEXT NOT NULL,
  qty          INTEGER NOT NULL,
  variant      TEXT,
  config       TEXT NOT NULL DEFAULT '{}',
  total_minor  INTEGER NOT NULL,
  voided       INTEGER NOT NULL DEFAULT 0,
  fired_at     TEXT NOT NULL,
  ready        INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE orders (
  id                   TEXT PRIMARY KEY,
  number               INTEGER,
  display_ref          TEXT NOT NULL,
  order_type           TEXT NOT NULL,
  status               TEXT NOT NULL,
  till_id              TEXT REFERENCES tills(id),
  staff_id             TEXT REFERENCES staff(id),
  ticket_id            TEXT REFERENCES tickets(id),
  table_id             TEXT REFERENCES floor_tables(id),
  customer_id          TEXT REFERENCES customers(id),
  loyalty_member_id    TEXT REFERENCES loyalty_members(id),
  customer_name        TEXT,
  subtotal_minor       INTEGER NOT NULL,
  discount_minor       INTEGER NOT NULL DEFAULT 0,
  tax_minor            INTEGER NOT NULL,
  service_charge_minor INTEGER NOT NULL DEFAULT 0,
  delivery_fee_minor   INTEGER NOT NULL DEFAULT 0,
  tip_minor            INTEGER NOT NULL DEFAULT 0,
  total_minor          INTEGER NOT NULL,
  tax_rate             REAL NOT NULL,
  tax_inclusive        INTEGER NOT NULL,
  dine_in              INTEGER NOT NULL DEFAULT 0,
  created_at           TEXT NOT NULL,
  voided_at            TEXT,
  void_reason          TEXT
);
CREATE INDEX orders_created ON orders(created_at);
CREATE INDEX orders_till ON orders(till_id);
CREATE TABLE order_lines (
  id               TEXT PRIMARY KEY,
  order_id         TEXT NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  position         INTEGER NOT NULL,
  item_id          TEXT REFERENCES items(id),
  name             TEXT NOT NULL,
  kind             TEXT NOT NULL DEFAULT 'item',
  qty              INTEGER NOT NULL,
  unit_minor       INTEGER NOT NULL,
  line_total_minor INTEGER NOT NULL,
  config           TEXT NOT NULL DEFAULT '{}',
  note             TEXT
);
CREATE TABLE order_deals (
  order_id      TEXT NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  deal_id       TEXT REFERENCES deals(id),
  name          TEXT NOT NULL,
  amount_minor  INTEGER NOT NULL
);
CREATE TABLE payments (
  id             TEXT PRIMARY KEY,
  order_id       TEXT NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  method_id      TEXT NOT NULL REFERENCES payment_methods(id),
  amount_minor   INTEGER NOT NULL,
  tendered_minor INTEGER,
  change_minor   INTEGER NOT NULL DEFAULT 0,
  at             TEXT NOT NULL
);
CREATE TABLE refunds (
  id            TEXT PRIMARY KEY,
  order_id      TEXT NOT NULL REFERENCES orders(id),
  till_id       TEXT REFERENCES tills(id),
  method_id     TEXT NOT NULL REFERENCES payment_methods(id),
  amount_minor  INTEGER NOT NULL CHECK (amount_minor > 0),
  reason        TEXT NOT NULL,
  note          TEXT,
  staff_id      TEXT REFERENCES staff(id),
  approved_by   TEXT REFERENCES staff(id),
  at            TEXT NOT NULL
);
CREATE TABLE refund_lines (
  refund_id     TEXT NOT NULL REFERENCES refunds(id) ON DELETE CASCADE,
  line_id       TEXT NOT NULL REFERENCES order_lines(id),
  qty           INTEGER NOT NULL CHECK (qty > 0),
  amount_minor  INTEGER NOT NULL,
  PRIMARY KEY (refund_id, line_id)
);
CREATE TABLE kitchen_stations (
  id             TEXT PRIMARY KEY,
  name           TEXT NOT NULL,
  active         INTEGER NOT NULL DEFAULT 1,
  is_default     INTEGER NOT NULL DEFAULT 0,
  printer_host   TEXT,
  printer_label  TEXT,
  printer_port   INTEGER
);
CREATE TABLE kitchen_tickets (
  id          TEXT PRIMARY KEY,
  number      INTEGER NOT NULL,
  ref         TEXT,
  source      TEXT NOT NULL,
  order_id    TEXT REFERENCES orders(id),
  ticket_id   TEXT REFERENCES tickets(id),
  online_order_id TEXT,
  table_label TEXT,
  station_id  TEXT REFERENCES kitchen_stations(id),
  status      TEXT NOT NULL,
  created_at  TEXT NOT NULL,
  bumped_at   TEXT
);
CREATE TABLE kitchen_lines (
  id          TEXT PRIMARY KEY,
  kitchen_ticket_id TEXT NOT NULL REFERENCES kitchen_tickets(id) ON DELETE CASCADE,
  name        TEXT NOT NULL,
  qty         INTEGER NOT NULL,
  variant     TEXT,
  modifiers   TEXT NOT NULL DEFAULT '[]',
  note        TEXT,
  course      TEXT,
  combo_id    TEXT,
  combo_name  TEXT,
  bumped      INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE online_orders (
  id                 TEXT PRIMARY KEY,
  ref                TEXT,
  fulfilment         TEXT NOT NULL,
  status             TEXT NOT NULL,
  channel            TEXT,
  customer_name      TEXT NOT NULL,
  customer_phone     TEXT NOT NULL,
  address            TEXT,
  note               TEXT,
  payment_label      TEXT,
  subtotal_minor     INTEGER NOT NULL,
  discount_minor     INTEGER NOT NULL DEFAULT 0,
  delivery_fee_minor INTEGER NOT NULL DEFAULT 0,
  tax_minor          INTEGER NOT NULL,
  total_minor        INTEGER NOT NULL,
  lines              TEXT NOT NULL DEFAULT '[]',
  placed_at          TEXT NOT NULL,
  courier            TEXT,
  prep_minutes       INTEGER NOT NULL DEFAULT 0,
  ready_by           TEXT,
  ready_at           TEXT,
  closed             INTEGER NOT NULL DEFAULT 0,
  order_id           TEXT REFERENCES orders(id)
);
CREATE TABLE delivery_settings (
  id                     INTEGER PRIMARY KEY CHECK (id = 1),
  in_mall_enabled        INTEGER NOT NULL,
  in_mall_mode           TEXT NOT NULL,
  in_mall_prep_minutes   INTEGER NOT NULL,
  outside_enabled        INTEGER NOT NULL,
  outside_mode           TEXT NOT NULL,
  outside_prep_minutes   INTEGER NOT NULL
);
CREATE TABLE waste_reasons (
  code   TEXT PRIMARY KEY,
  label  TEXT NOT NULL
);
CREATE TABLE waste (
  id           TEXT PRIMARY KEY,
  kind         TEXT NOT NULL CHECK (kind IN ('item', 'ingredient')),
  target_id    TEXT NOT NULL,
  size_label   TEXT,
  quantity     REAL NOT NULL CHECK (quantity > 0),
  unit         TEXT NOT NULL,
  reason       TEXT NOT NULL REFERENCES waste_reasons(code),
  note         TEXT,
  value_minor  INTEGER,
  staff_id     TEXT REFERENCES staff(id),
  till_id      TEXT REFERENCES tills(id),
  at           TEXT NOT NULL
);
-- Guarded acts done with a manager's approval, or waiting for one.
CREATE TABLE manager_actions (
  id            TEXT PRIMARY KEY,
  act           TEXT NOT NULL,
  status        TEXT NOT NULL,
  title         TEXT NOT NULL,
  subtitle      TEXT NOT NULL DEFAULT '',
  ref_text      TEXT NOT NULL DEFAULT '',
  staff_id      TEXT REFERENCES staff(id),
  approved_by   TEXT REFERENCES staff(id),
  amount_minor  INTEGER,
  created_at    TEXT NOT NULL,
  decided_at    TEXT
);
)sql";

// Version 4: what a cart keeps besides its lines: its order note, the table label it was given, the
// deals applied to it, what its last removal took away (for the undo) and the notices about deals it
// lost that the front-end has not taken yet.
constexpr const char* kCartExtras = R"sql(
ALTER TABLE carts ADD COLUMN note TEXT;
ALTER TABLE carts ADD COLUMN table_label TEXT;
CREATE TABLE cart_deals (
  cart_id   TEXT NOT NULL REFERENCES carts(id) ON DELETE CASCADE,
  deal_id   TEXT NOT NULL REFERENCES deals(id),
  position  INTEGER NOT NULL,
  PRIMARY KEY (cart_id, deal_id)
);
-- The line the last removal took (the whole cart_lines row as JSON) and the deals it dropped.
CREATE TABLE cart_removed (
  cart_id  TEXT PRIMARY KEY REFERENCES carts(id) ON DELETE CASCADE,
  line     TEXT NOT NULL,
  deals    TEXT NOT NULL DEFAULT '[]'
);
CREATE TABLE cart_deal_notices (
  seq      INTEGER PRIMARY KEY AUTOINCREMENT,
  cart_id  TEXT NOT NULL REFERENCES carts(id) ON DELETE CASCADE,
  text     TEXT NOT NULL
);
)sql";

// Version 6: who may discard a held order alone, the staff pool (the drinks each person may take a
// day and the items that count) and the notices about staff-drink marks a cart lost.
constexpr const char* kStaffPool = R"sql(
CREATE TABLE staff_pool (
  id             INTEGER PRIMARY KEY CHECK (id = 1),
  enabled        INTEGER NOT NULL,
  daily_drinks   INTEGER NOT NULL CHECK (daily_drinks >= 0),
  note_required  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE staff_pool_items (
  item_id  TEXT PRIMARY KEY REFERENCES items(id) ON DELETE CASCADE
);
CREATE INDEX staff_drinks_day ON staff_drinks(staff_id, day);
CREATE TABLE cart_staff_notices (
  seq      INTEGER PRIMARY KEY AUTOINCREMENT,
  cart_id  TEXT NOT NULL REFERENCES carts(id) ON DELETE CASCADE,
  text     TEXT NOT NULL
);
)sql";

// Version 7: what a sale's receipt shows that the orders did not keep (the method it was paid with,
// the order's note), and the last sale a cart was charged into with what that charge sent, so that
// the same charge sent again (a retried call) answers that sale instead of making another.
constexpr const char* kCheckout = R"sql(
ALTER TABLE orders ADD COLUMN method_id TEXT REFERENCES payment_methods(id);
ALTER TABLE orders ADD COLUMN note TEXT;
ALTER TABLE carts ADD COLUMN last_order_id TEXT REFERENCES orders(id);
ALTER TABLE carts ADD COLUMN last_checkout TEXT;
)sql";

// Version 8: the kitchen note of a whole cart (each line has its own already).
constexpr const char* kCartKitchenNote = R"sql(
ALTER TABLE carts ADD COLUMN kitchen_note TEXT;
)sql";

// Version 9: a table's own state (free, seated, dirty or held) with the party at it, the order of a
// ticket's lines, and why a ticket or a line was voided.
constexpr const char* kTableService = R"sql(
ALTER TABLE floor_tables ADD COLUMN status TEXT NOT NULL DEFAULT 'free'
  CHECK (status IN ('free', 'seated', 'dirty', 'held'));
ALTER TABLE floor_tables ADD COLUMN seated_at TEXT;
ALTER TABLE floor_tables ADD COLUMN covers INTEGER;
ALTER TABLE floor_tables ADD COLUMN party_name TEXT;
ALTER TABLE tickets ADD COLUMN void_reason TEXT;
ALTER TABLE ticket_lines ADD COLUMN position INTEGER NOT NULL DEFAULT 0;
ALTER TABLE ticket_lines ADD COLUMN void_reason TEXT;
CREATE INDEX tickets_table ON tickets(table_id, closed_at);
CREATE INDEX ticket_lines_ticket ON ticket_lines(ticket_id, position);
)sql";

// Version 10: what opening a till and moving its cash keep besides the version-3 tables: the branch's
// standard float and whether it punches attendance, the suggestion and reason a till was opened
// with, who closed it by force and when its opening reached the service, the person an advance went
// to, the notices of cash taken beyond the drawer's, and the punches.
constexpr const char* kTillDay = R"sql(
ALTER TABLE branch ADD COLUMN opening_float_minor INTEGER NOT NULL DEFAULT 0;
ALTER TABLE branch ADD COLUMN attendance_punch INTEGER NOT NULL DEFAULT 1;
ALTER TABLE tills ADD COLUMN suggested_minor INTEGER;
ALTER TABLE tills ADD COLUMN opening_reason TEXT;
ALTER TABLE tills ADD COLUMN closed_by TEXT REFERENCES staff(id);
ALTER TABLE tills ADD COLUMN synced_at TEXT;
ALTER TABLE cash_movements ADD COLUMN person_id TEXT REFERENCES staff(id);
ALTER TABLE cash_movements ADD COLUMN reference TEXT;
CREATE INDEX cash_movements_till ON cash_movements(till_id);
CREATE TABLE till_notices (
  seq      INTEGER PRIMARY KEY AUTOINCREMENT,
  till_id  TEXT NOT NULL REFERENCES tills(id),
  text     TEXT NOT NULL
);
CREATE TABLE punches (
  id           TEXT PRIMARY KEY,
  staff_id     TEXT NOT NULL REFERENCES staff(id),
  kind         TEXT NOT NULL CHECK (kind IN ('in', 'out')),
  device_code  TEXT,
  at           TEXT NOT NULL
);
CREATE INDEX punches_staff ON punches(staff_id, at);
)sql";

// Version 11: cash spot checks as they are taken now (a till's report looked at during the shift,
// with no count, so not a row of spot_checks): who looked, which manager approved it, and whether it
// was printed.
constexpr const char* kSpotViews = R"sql(
CREATE TABLE spot_views (
  id              TEXT PRIMARY KEY,
  till_id         TEXT NOT NULL REFERENCES tills(id),
  expected_minor  INTEGER NOT NULL,
  staff_id        TEXT NOT NULL REFERENCES staff(id),
  approved_by     TEXT REFERENCES staff(id),
  at              TEXT NOT NULL,
  printed_at      TEXT,
  printed_by      TEXT REFERENCES staff(id)
);
CREATE INDEX spot_views_till ON spot_views(till_id, at);
)sql";

// A sale's lines, payments, deals and refunds, a till's refunds and the next order number: looked up
// by sale or till, so their cost does not grow with every sale ever stored.
constexpr const char* kSaleLookups = R"sql(
CREATE INDEX order_lines_order ON order_lines(order_id, position);
CREATE INDEX order_deals_order ON order_deals(order_id);
CREATE INDEX payments_order ON payments(order_id);
CREATE INDEX refunds_order ON refunds(order_id);
CREATE INDEX refunds_till ON refunds(till_id);
CREATE INDEX refund_lines_line ON refund_lines(line_id);
CREATE INDEX orders_number ON orders(number);
CREATE INDEX kitchen_tickets_order ON kitchen_tickets(order_id);
)sql";

// Version 13: the tender of orders the customer paid on the ordering platform (no money at the till),
// and whether an online order was paid there. The demo orders of older databases said so only in
// their payment label.
constexpr const char* kOnlineTender = R"sql(
ALTER TABLE payment_methods ADD COLUMN online INTEGER NOT NULL DEFAULT 0;
ALTER TABLE online_orders ADD COLUMN paid_online INTEGER NOT NULL DEFAULT 0;
UPDATE online_orders SET paid_online = 1 WHERE payment_label = 'Paid online';
)sql";

// Version 14: what a page of the branch's history reads without walking every sale: the order count,
// all and voided, kept beside the orders by triggers (every page tells it); the voided orders newest
// first, so the voided filter's pages read only voided rows; and the outbox's entries by the sale they
// carry, so a sale's place in the outbox is one lookup. A step that rebuilds `orders` makes the triggers again.
constexpr const char* kOrderTally = R"sql(
CREATE TABLE order_tally (
  id      INTEGER PRIMARY KEY CHECK (id = 1),
  orders  INTEGER NOT NULL,
  voided  INTEGER NOT NULL
);
INSERT INTO order_tally (id, orders, voided)
  SELECT 1, COUNT(*), COUNT(*) FILTER (WHERE voided_at IS NOT NULL OR status = 'voided') FROM orders;
CREATE TRIGGER order_tally_insert AFTER INSERT ON orders BEGIN
  UPDATE order_tally SET orders = orders + 1,
    voided = voided + (NEW.voided_at IS NOT NULL OR NEW.status = 'voided') WHERE id = 1;
END;
CREATE TRIGGER order_tally_delete AFTER DELETE ON orders BEGIN
  UPDATE order_tally SET orders = orders - 1,
    voided = voided - (OLD.voided_at IS NOT NULL OR OLD.status = 'voided') WHERE id = 1;
END;
CREATE TRIGGER order_tally_void AFTER UPDATE OF voided_at, status ON orders BEGIN
  UPDATE order_tally SET voided = voided - (OLD.voided_at IS NOT NULL OR OLD.status = 'voided')
    + (NEW.voided_at IS NOT NULL OR NEW.status = 'voided') WHERE id = 1;
END;
CREATE INDEX orders_voided ON orders(created_at) WHERE voided_at IS NOT NULL OR status = 'voided';
CREATE INDEX outbox_sale ON outbox(json_extract(payload, '$.orderId'))
  WHERE kind IN ('create_order', 'settle_open_ticket');
)sql";

// Version 15: how each verifier is kept (the record names its form) and the branch's PIN index: a PIN
// is found by its key, one memory-hard derivation of the typed PIN under the index's salt and cost,
// and no two active people share one. Every older verifier is made memory-hard at the upgrade.
constexpr const char* kSecretForms = R"sql(
ALTER TABLE staff ADD COLUMN pin_form TEXT NOT NULL DEFAULT 'pbkdf2'
  CHECK (pin_form IN ('pbkdf2', 'argon2id', 'argon2id-pbkdf2', 'key'));
ALTER TABLE staff ADD COLUMN password_form TEXT
  CHECK (password_form IN ('pbkdf2', 'argon2id', 'argon2id-pbkdf2'));
CREATE TABLE pin_index (
  id          INTEGER PRIMARY KEY CHECK (id = 1),
  salt        BLOB NOT NULL,
  passes      INTEGER NOT NULL,
  memory_kib  INTEGER NOT NULL
);
CREATE UNIQUE INDEX staff_pin_key ON staff(pin_hash) WHERE pin_form = 'key' AND active = 1;
)sql";

// Version 16: the kitchen board's lines by their ticket, and its tickets by status: the board reads
// the lines of each ticket it shows, which walked every line the kitchen ever had (every sale's).
constexpr const char* kKitchenLookups = R"sql(
CREATE INDEX kitchen_lines_ticket ON kitchen_lines(kitchen_ticket_id);
CREATE INDEX kitchen_tickets_status ON kitchen_tickets(status, bumped_at);
)sql";

// Version 17: an item's sale lines by the item: the item sheet offers the item as it was last sold,
// which walked every line of every past sale, on the UI thread's synchronous call.
constexpr const char* kItemLines = R"sql(
CREATE INDEX order_lines_item ON order_lines(item_id, kind);
)sql";

// Version 18: a device's identity apart from its code, which people may change: the tills opened here and
// the held orders it has open are this device's by it.
constexpr const char* kDeviceIdentity = R"sql(
ALTER TABLE device ADD COLUMN device_id TEXT;
ALTER TABLE tills ADD COLUMN device_id TEXT;
)sql";

// Version 19: whether the PIN index's salt is this device's own (made at its activation) or still the one
// the branch's data came with, the same on every device.
constexpr const char* kOwnPinSalt = R"sql(
ALTER TABLE pin_index ADD COLUMN own INTEGER NOT NULL DEFAULT 0;
)sql";

// Version 20: each item's last sale kept beside the sales by triggers, so the item sheet reads one row
// in place of sorting every past line of the item. "Last" is the newest order not voided (its time, then
// the order written later), the item's last line in it. A void, or a line or order taken away, finds it
// again from the history; a step that rebuilds `orders` or `order_lines` makes the triggers again.
constexpr const char* kItemLastSold = R"sql(
CREATE TABLE item_last_sold (
  item_id  TEXT PRIMARY KEY,
  line_id  TEXT NOT NULL
) WITHOUT ROWID;
CREATE TRIGGER item_last_sold_line AFTER INSERT ON order_lines
WHEN NEW.kind = 'item' AND NEW.item_id IS NOT NULL BEGIN
  INSERT INTO item_last_sold (item_id, line_id)
    SELECT NEW.item_id, NEW.id FROM orders o
    WHERE o.id = NEW.order_id AND o.voided_at IS NULL
      AND NOT EXISTS (SELECT 1 FROM item_last_sold s JOIN order_lines l ON l.id = s.line_id
                      JOIN orders k ON k.id = l.order_id
                      WHERE s.item_id = NEW.item_id
                        AND (k.created_at, k.rowid, l.position) > (o.created_at, o.rowid, NEW.position))
  ON CONFLICT (item_id) DO UPDATE SET line_id = excluded.line_id;
END;
CREATE TRIGGER item_last_sold_order AFTER UPDATE OF voided_at, created_at ON orders
WHEN OLD.voided_at IS NOT NEW.voided_at OR OLD.created_at IS NOT NEW.created_at BEGIN
  DELETE FROM item_last_sold
    WHERE item_id IN (SELECT item_id FROM order_lines WHERE order_id = NEW.id AND kind = 'item');
  INSERT INTO item_last_sold (item_id, line_id)
    SELECT item_id, line_id FROM (
      SELECT i.item_id,
             (SELECT l.id FROM order_lines l JOIN orders o ON o.id = l.order_id
              WHERE l.item_id = i.item_id AND l.kind = 'item' AND o.voided_at IS NULL
              ORDER BY o.created_at DESC, o.rowid DESC, l.position DESC LIMIT 1) AS line_id
      FROM (SELECT DISTINCT item_id FROM order_lines
            WHERE order_id = NEW.id AND kind = 'item' AND item_id IS NOT NULL) i)
    WHERE line_id IS NOT NULL;
END;
CREATE TRIGGER item_last_sold_gone AFTER DELETE ON order_lines
WHEN OLD.id = (SELECT line_id FROM item_last_sold WHERE item_id = OLD.item_id) BEGIN
  DELETE FROM item_last_sold WHERE item_id = OLD.item_id;
  INSERT INTO item_last_sold (item_id, line_id)
    SELECT OLD.item_id, l.id FROM order_lines l JOIN orders o ON o.id = l.order_id
    WHERE l.item_id = OLD.item_id AND l.kind = 'item' AND o.voided_at IS NULL
    ORDER BY o.created_at DESC, o.rowid DESC, l.position DESC LIMIT 1;
END;
-- Every past line once, newest first: the first an item meets is its last sale (a tenth of the time of a
-- sort per item on a branch of 100,000 sales).
INSERT OR IGNORE INTO item_last_sold (item_id, line_id)
  SELECT l.item_id, l.id FROM orders o JOIN order_lines l ON l.order_id = o.id
  WHERE o.voided_at IS NULL AND l.kind = 'item' AND l.item_id IS NOT NULL
  ORDER BY o.created_at DESC, o.rowid DESC, l.position DESC;
)sql";

// Version 21: a customer's loyalty member and its entry waiting in the outbox, found by the customer: the
// customer search reads both for every customer it matches, which walked every member and every entry.
constexpr const char* kCustomerLookups = R"sql(
CREATE INDEX loyalty_members_customer ON loyalty_members(customer_id);
CREATE INDEX outbox_customer ON outbox(json_extract(payload, '$.customerId')) WHERE kind = 'create_customer';
)sql";

// Version 22: the open bills and the online orders still open, found by when they were opened: the
// Queue lists both in that order, which walked every bill and order the branch ever had.
constexpr const char* kOpenLists = R"sql(
CREATE INDEX tickets_open ON tickets(opened_at) WHERE closed_at IS NULL;
CREATE INDEX online_orders_open ON online_orders(placed_at) WHERE closed = 0;
)sql";

// Version 24: how many of an unsent line the kitchen already has on paper from a chit printed ahead of the
// round: kept with the line, so the round after a restart, a park or on another device sends only the rest.
constexpr const char* kLinesOnPaper = R"sql(
ALTER TABLE cart_lines ADD COLUMN printed_qty INTEGER NOT NULL DEFAULT 0 CHECK (printed_qty >= 0);
)sql";

// Version 25: online pickups were stored as counter takeaways, and the lists named them so.
constexpr const char* kOnlineSales = R"sql(
UPDATE orders SET order_type = 'delivery'
  WHERE id IN (SELECT order_id FROM online_orders WHERE order_id IS NOT NULL);
)sql";

}  // namespace

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> list = {
      {1, "foundation", kFoundation, &seed::foundation},
      {2, "menu and payment", kMenu, &seed::menu},
      {3, "floor, selling, tills, kitchen and history", kService, &seed::service},
      {4, "cart notes, deals and undo", kCartExtras, nullptr},
      // No schema change: the branch list and codes again from the one list, for databases seeded
      // from the older, separate list.
      {5, "one branch list", "", &seed::oneBranchList},
      {6, "held-order discards and the staff pool", kStaffPool, &seed::staffPool},
      {7, "sale method, order note and checkout replay", kCheckout, nullptr},
      {8, "cart kitchen note", kCartKitchenNote, nullptr},
      {9, "table state, ticket line order and void reasons", kTableService, &seed::tableService},
      {10, "till opening, advances, notices and punches", kTillDay, &seed::tillDay},
      {11, "cash spot checks taken without a count", kSpotViews, &seed::newGrants},
      {12, "indexes of what one sale or till looks up", kSaleLookups, nullptr},
      {13, "the online tender and online orders paid there", kOnlineTender, &seed::onlineTender},
      {14, "the order tally and the history's indexes", kOrderTally, nullptr},
      {15, "verifier forms and the PIN index", kSecretForms, &seed::secretForms},
      {16, "the kitchen board's indexes", kKitchenLookups, nullptr},
      {17, "an item's sale lines by the item", kItemLines, nullptr},
      {18, "a device identity apart from its code", kDeviceIdentity, &seed::deviceIdentity},
      {19, "a PIN salt of the device's own", kOwnPinSalt, &seed::ownPinSaltOnceBound},
      {20, "each item's last sale", kItemLastSold, nullptr},
      {21, "a customer's member and waiting entry by the customer", kCustomerLookups, nullptr},
      {22, "open bills and online orders by their opening", kOpenLists, nullptr},
      // No schema change.
      {23, "every seeded PIN key under the device's own salt", "", &seed::seededKeysUnderOwnSalt},
      {24, "what of an unsent line the kitchen has on paper", kLinesOnPaper, nullptr},
      {25, "online sales named online whatever their fulfilment", kOnlineSales, nullptr},
  };
  return list;
}

}  // namespace simcore
