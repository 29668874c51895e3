/*
 * Draws the customer search and creation sheet, a customer's card, and the row that shows a linked
 * customer. These three hold a WidgetRef and skip their rebuild until a container is found above
 * them, because texts and data come from the core. CustomerSheet leaves searching, saving and
 * picking to its CustomerController, which calls back into rebuild; the card loads its addresses
 * itself and is laid out again when they arrive. Result tiles and the linked row paint their
 * content in inner Body classes that mirror the text boxes for right-to-left layouts.
 */
#include "feature_checkout/customer_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/fallback.h"
#include "core_bridge/kavro_error_message.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/field.h"
#include "design_system/focus.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/sheet.h"
#include "design_system/skeleton.h"
#include "design_system/tokens/kavro_controls.h"
#include "feature_checkout/checkout_provider.h"
#include "records/customer_rules.h"
#include "toolkit/async.h"
#include "toolkit/direction.h"
#include "toolkit/empty_layout.h"

namespace kavro {

namespace {

const SheetOptions kCustomerSheetOptions{.size = SheetSize::hug, .maxWidth = 540};

// The core's texts for the customer rules; kept by the caller while the rules read it.
auto lookupIn(KavroBridge& core) {
  return [&core](const QString& key) { return trKey(core, key); };
}

}  // namespace

// Decides which form field the search text seeds. It needs at least three digits, and they must
// make up at least half of the trimmed text, inner blanks included. "+1 555" has 4 digits in 6
// characters, and 8 >= 6 makes it a phone; "Room 1234 B" has 4 in 11, and 8 < 11 makes it a name.
// Only the digits 0 to 9 count, not those of other scripts.
bool searchLooksLikePhone(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype digits = 0;
  for (const QChar c : trimmed)
    if (c >= u'0' && c <= u'9') ++digits;
  return digits >= 3 && digits * 2 >= trimmed.size();
}

QCoro::Task<> showCustomerSheet(QWidget* context, std::optional<QString> title, QString initialQuery,
                                CustomerPick onPick) {
  // The builder holds copies and copies them again into each sheet, so it refers to nothing in
  // this coroutine's frame.
  SheetBuilder build = [title, initialQuery, onPick] { return new CustomerSheet(title, initialQuery, onPick); };
  co_await showKavroSheet<bool>(context, std::move(build), kCustomerSheetOptions);
}

QCoro::Task<> showCustomerCard(QWidget* context, CustomerView customer) {
  SheetBuilder build = [customer] { return new CustomerCardSheet(customer); };
  co_await showKavroSheet<bool>(context, std::move(build), kCustomerSheetOptions);
}

// ---- the result tile -----------------------------------------------------------------------------

// The name with the member tag over the contact line, tappable as a whole.
class CustomerTile::Body : public PaintedControl {
 public:
  Body(QString name, bool member, QString memberLabel, QString line, QWidget* parent)
      : PaintedControl(parent), name_(this), tag_(this), line_(this), member_(member), hasLine_(!line.isEmpty()) {
    name_.setText(name);
    name_.setStyle(styleWith(KavroType::body(), {.weight = QFont::DemiBold}));
    // The label is set for non-members as well; member_ alone decides whether the tag takes up
    // room and is painted.
    tag_.setText(KavroTag::shownFor(memberLabel));
    tag_.setStyle(tagSpec().labelStyle);
    line_.setText(line);
    line_.setStyle(KavroType::bodySm());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // The contact line's box ends at 34 + 20 = 54, and 8 below it gives 62. Without that line the
  // name's row needs 8 + 24 + 8 = 40. A change to the boxes in paintContent has to be repeated
  // here.
  QSize sizeHint() const override { return QSize(240, hasLine_ ? 62 : 40); }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    const qreal w = width();
    const qreal tagWidth = member_ ? KavroTag::naturalWidth(tag_) : 0;
    // The tag and a gap of 8 are taken off first, so a long name is clipped while the tag stays
    // whole. With a width of 300 and a tag of 60 the name has 232: a name 100 wide puts the tag at
    // 108, and one 400 wide is cut to 232 with the tag from 240 to 300. The max keeps the room
    // from going negative in a narrow tile.
    const qreal nameRoom = std::max<qreal>(0, w - (member_ ? tagWidth + 8 : 0));
    const qreal nameWidth = std::min(nameRoom, name_.measure(nameRoom).size.width());
    const QRectF nameBox(0, 8, nameWidth, 24);
    p.setPen(colors.text);
    // Given at each paint, so a changed layout direction takes effect with the next one.
    name_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = layoutDirection()});
    name_.paint(p, mirrorRect(this, nameBox));
    if (member_) {
      // The tag follows the name at a gap of 8 and is centred in the name's row, which is 24 high.
      const QRectF tagBox(nameWidth + 8, 8 + (24 - tagSpec().height) / 2, tagWidth, tagSpec().height);
      KavroTag::paintTag(p, this, tagBox, tag_, KavroTone::neutral);
    }
    if (hasLine_) {
      p.setPen(colors.textSecondary);
      line_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = layoutDirection()});
      line_.paint(p, mirrorRect(this, QRectF(0, 34, w, 20)));
    }
  }

 private:
  ClippedLabel name_;
  ClippedLabel tag_;
  ClippedLabel line_;
  bool member_;
  bool hasLine_;
};

CustomerTile::CustomerTile(KavroBridge& core, CustomerView customer, std::function<void()> onPick,
                           std::function<void()> onCard, QWidget* parent)
    : QWidget(parent), customer_(std::move(customer)) {
  setObjectName(QStringLiteral("customers.tile.") + customer_.customerId());
  const auto tr = lookupIn(core);
  body_ = new Body(customer_.name(), customer_.member(), trKey(core, QStringLiteral("customers.member")),
                   customers::tileLine(tr, customer_), this);
  body_->setOnTap(std::move(onPick));
  markAccessibleButton(body_, customers::tileReadOut(tr, customer_), true);
  // The line it shows (the phone, whether it is synced) is said after the name.
  body_->setAccessibleDescription(customers::tileLine(tr, customer_));
  card_ = new KavroGlyphTile(KavroGlyph::user, std::move(onCard), KavroButtonSize::compact, this);
  // The name is part of the tooltip so that the card buttons of several tiles can be told apart.
  card_->setTooltip(trKey(core, QStringLiteral("customers.view_card")) + QStringLiteral(": ") + customer_.name());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(body_, 1);
  row->addWidget(card_, 0, Qt::AlignVCenter);
}

QWidget* CustomerTile::body() const { return body_; }

// ---- the sheet -----------------------------------------------------------------------------------

CustomerSheet::CustomerSheet(std::optional<QString> title, QString initialQuery, CustomerPick onPick, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      title_(std::move(title)),
      acts_(ref_, std::move(onPick), [this] { KavroSheet::close(this); }, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("customer-sheet"));
  // The query is trimmed before the first search, which showEvent runs with this text.
  query_ = new KavroTextController(initialQuery.trimmed(), this);
  name_ = new KavroTextController(QString(), this);
  phone_ = new KavroTextController(QString(), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  // The texts are empty at this point, since the core cannot be asked before the sheet sits in a
  // container; rebuild fills them in.
  titleText_ = new KavroRoleText(QString(), styleWith(KavroType::h3(), {.weight = QFont::Bold}), &KavroColors::text, 2, this);
  column->addWidget(titleText_);
  searchField_ = new KavroField(query_, KavroFieldOptions{.kind = KavroFieldKind::search,
                                                           .onChanged = [this](const QString& text) { search(text); }},
                                this);
  searchField_->setObjectName(QStringLiteral("customers.search"));
  column->addWidget(searchField_);
  none_ = new KavroRoleText(QString(), KavroType::body(), &KavroColors::textSecondary, 3, this);
  none_->setObjectName(QStringLiteral("customers.none_found"));
  none_->setContentsMargins(0, 12, 0, 12);
  column->addWidget(none_);
  resultsBox_ = new QWidget(this);
  resultsColumn_ = new QVBoxLayout(resultsBox_);
  resultsColumn_->setContentsMargins(0, 0, 0, 0);
  resultsColumn_->setSpacing(0);
  column->addWidget(resultsBox_);
  add_ = new KavroButton(QString(), [this] { startCreating(); }, KavroButtonVariant::secondary);
  add_->setObjectName(QStringLiteral("customers.add_new"));
  column->addWidget(add_);
  // Created before the name field, which needs it as its next focus. In the column the name still
  // comes first.
  phoneField_ = new KavroField(phone_, KavroFieldOptions{.kind = KavroFieldKind::phone}, this);
  phoneField_->setObjectName(QStringLiteral("customers.phone"));
  nameField_ = new KavroField(name_, KavroFieldOptions{.kind = KavroFieldKind::name, .nextFocus = phoneField_}, this);
  nameField_->setObjectName(QStringLiteral("customers.name"));
  column->addWidget(nameField_);
  column->addWidget(phoneField_);
  save_ = new KavroButton(QString(), [this] { save(); }, KavroButtonVariant::primary);
  save_->setObjectName(QStringLiteral("customers.save"));
  column->addWidget(save_);
  errorText_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::danger, 1000, this);
  errorText_->setObjectName(QStringLiteral("customers.error"));
  column->addWidget(errorText_);
}

CustomerSheet::~CustomerSheet() = default;

void CustomerSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The opening steps run once. If the sheet is shown without a container, opened_ stays false and
  // the next show event tries again.
  if (opened_ || !containerFor(this)) return;
  opened_ = true;
  // Besides finding the first results this gives the sheet its texts, because the controller ends
  // each search by calling rebuild.
  search(query_->text());
  EntranceFocus::focusAfterEntrance(this, searchField_);
}

void CustomerSheet::search(const QString& text) { acts_.search(text); }

void CustomerSheet::startCreating() {
  // With the form open already the call ends here, so a name or phone typed there is not
  // overwritten by the search text.
  if (!acts_.startCreating()) return;
  // What was typed into the search is carried over, so "Anna" lands in the name field and "+1 555"
  // in the phone field.
  const QString seed = query_->text().trimmed();
  (searchLooksLikePhone(seed) ? phone_ : name_)->setText(seed);
  // The form's fields are hidden until this rebuild, so it has to come before the focus is set.
  rebuild();
  nameField_->setFocus();
}

// On success the controller picks the new customer and closes the sheet. On a refusal it stores
// the error and calls rebuild, which leaves the typed name and phone in their fields.
void CustomerSheet::save() { acts_.save(name_->text(), phone_->text()); }

void CustomerSheet::pick(const CustomerView& customer) { acts_.pick(customer); }

void CustomerSheet::rebuild() {
  // The WidgetRef or the controller may ask for a rebuild while no container is above the sheet,
  // and then there is no core to read from.
  if (!containerFor(this)) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  titleText_->setText(title_.value_or(trKey(*core, QStringLiteral("customers.sheet_title"))));
  searchField_->setHint(trKey(*core, QStringLiteral("customers.search_hint")));
  none_->setText(trKey(*core, QStringLiteral("customers.none_found")));
  add_->setLabel(trKey(*core, QStringLiteral("customers.add_new")));
  nameField_->setHint(trKey(*core, QStringLiteral("customers.name")));
  phoneField_->setHint(trKey(*core, QStringLiteral("customers.phone")));
  save_->setLabel(trKey(*core, QStringLiteral("customers.save")));

  // The sheet has two faces, switched by creating(): the search with its results and the add
  // button, or the form with name, phone and save. While searching, either the "none found" text
  // or the results box is visible, depending on whether the list is empty.
  searchField_->setVisible(!acts_.creating());
  none_->setVisible(!acts_.creating() && acts_.results().isEmpty());
  resultsBox_->setVisible(!acts_.creating() && !acts_.results().isEmpty());
  // Without the right to create customers the button stays hidden, and with it the only way into
  // the form.
  add_->setVisible(!acts_.creating() && core->can(QStringLiteral("customers.create")));
  nameField_->setVisible(acts_.creating());
  phoneField_->setVisible(acts_.creating());
  save_->setVisible(acts_.creating());
  // The error belongs to both faces, as a search and a save can each be refused.
  errorText_->setVisible(acts_.error().has_value());
  errorText_->setText(acts_.error().value_or(QString()));
  // While the form is open the results box is hidden, so its tiles are left alone.
  if (!acts_.creating()) rebuildResults();
}

void CustomerSheet::rebuildResults() {
  for (CustomerTile* tile : tiles_) {
    // Hiding takes the old tile off the screen at once, while deleteLater keeps the object until
    // control is back in the event loop, in case one of its own handlers is still running.
    tile->hide();
    tile->deleteLater();
  }
  tiles_.clear();
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // At most kMaxResults tiles are made; a shorter list is taken whole, since mid stops at its end.
  for (const CustomerView& c : acts_.results().mid(0, kMaxResults)) {
    // Both handlers capture the customer by value, because the cut list ends with the loop and the
    // results can be replaced by the next search.
    auto* tile = new CustomerTile(*core, c, [this, c] { pick(c); }, [this, c] { launch(showCustomerCard(this, c)); },
                                  resultsBox_);
    resultsColumn_->addWidget(tile);
    tile->show();
    tiles_.append(tile);
  }
}

// ---- the card ------------------------------------------------------------------------------------

namespace {

// One saved address: the label and how often it was used, the address, the note.
QWidget* addressRow(KavroBridge& core, const CustomerAddressView& address, QWidget* parent) {
  const auto tr = lookupIn(core);
  const customers::AddressRows rows = customers::addressRows(tr, address);
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("customers.address.") + address.auxRef());
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(2);
  // Each part of an address is optional, and a missing one adds no widget, so it leaves no gap in
  // the row.
  if (const std::optional<QString> first = rows.firstLine())
    column->addWidget(new KavroRoleText(*first, styleWith(KavroType::bodySm(), {.weight = QFont::DemiBold}),
                                        &KavroColors::text, 2, box));
  if (rows.line) column->addWidget(new KavroRoleText(*rows.line, KavroType::body(), &KavroColors::text, 4, box));
  if (rows.note)
    column->addWidget(new KavroRoleText(*rows.note, KavroType::bodySm(), &KavroColors::textSecondary, 4, box));
  return box;
}

}  // namespace

CustomerCardSheet::CustomerCardSheet(CustomerView customer, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), customer_(std::move(customer)) {
  setObjectName(QStringLiteral("customer-card"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(24, 24, 24, 24);
  column_->setSpacing(12);
}

void CustomerCardSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (opened_ || !containerFor(this)) return;
  opened_ = true;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Read once when the card opens and kept, so later rebuilds decide by the same answer.
  mayViewAddresses_ = core->can(QStringLiteral("customers.addresses.view"));
  // An unset addresses_ means "still loading" to rebuild. When nothing is going to be asked, an
  // empty list is stored instead, or the placeholder rows would stay for good.
  if (customers::asksAddresses(customer_, mayViewAddresses_))
    launch(loadAddresses(), "customer addresses");
  else
    addresses_ = QList<CustomerAddressView>{};
  // Shows the name and contact straight away; the addresses follow through the rebuild at the end
  // of loadAddresses.
  rebuild();
}

QCoro::Task<> CustomerCardSheet::loadAddresses() {
  const AliveToken alive = ref_.alive();
  QCoro::Task<CustomerAddresses> reading = readCustomerAddresses(bridge(ref_), customer_.customerId());
  CustomerAddresses read = co_await std::move(reading);
  // The card can be closed during the read. Its members are gone then, so nothing below this test
  // may run.
  if (!alive) co_return;
  // After a failed read addresses_ stays unset and error_ holds the reason, which rebuild tests
  // first.
  if (read.addresses) addresses_ = std::move(read.addresses);
  error_ = std::move(read.error);
  rebuild();
}

void CustomerCardSheet::rebuild() {
  if (!containerFor(this)) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Built afresh: the card holds no input, and it changes only when the addresses arrive.
  emptyLayout(column_, Emptying::deleteLater);
  auto* caption = new KavroRoleText(trKey(*core, QStringLiteral("customers.card_title")), KavroType::bodySm(),
                                    &KavroColors::textSecondary, 1, this);
  caption->label().setOptions({.maxLines = 1, .alignment = Qt::AlignCenter});
  column_->addWidget(caption);
  auto* name = new KavroRoleText(customer_.name(), styleWith(KavroType::h3(), {.weight = QFont::Bold}),
                                 &KavroColors::text, 3, this);
  name->setObjectName(QStringLiteral("customers.card.name"));
  name->label().setOptions({.maxLines = 3, .alignment = Qt::AlignCenter});
  name->setAccessibleName(customer_.name());
  column_->addWidget(name);

  auto* facts = new QWidget(this);
  auto* flow = new QHBoxLayout(facts);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->setSpacing(8);
  // Together with the stretch added after the last fact this centres the facts in the row.
  flow->addStretch(1);
  auto* contact = new KavroRoleText(customers::cardContact(lookupIn(*core), customer_), KavroType::body(),
                                    &KavroColors::text, 1, facts);
  // A contact is laid out from left to right even in a right-to-left layout, so the groups of a
  // phone number keep their order. Without a contact the text follows the layout's direction.
  contact->setLayoutDirection(customers::contact(customer_) ? Qt::LeftToRight : layoutDirection());
  flow->addWidget(contact);
  if (customer_.member())
    flow->addWidget(new KavroTag(trKey(*core, QStringLiteral("customers.member")), KavroTone::accent, facts));
  if (customer_.detail())
    flow->addWidget(new KavroRoleText(*customer_.detail(), styleWith(KavroType::body(), {.weight = QFont::DemiBold}),
                                      &KavroColors::text, 1, facts));
  if (customer_.pending())
    flow->addWidget(new KavroTag(trKey(*core, QStringLiteral("customers.pending")), KavroTone::neutral, facts));
  flow->addStretch(1);
  column_->addWidget(facts);

  // Without the right to view addresses the whole section is left out, its line and header
  // included.
  if (mayViewAddresses_) {
    column_->addWidget(new KavroHairline(true, this));
    column_->addWidget(new KavroSectionHeader(trKey(*core, QStringLiteral("customers.addresses")), this));
    // The order of these tests matters. A failed read leaves addresses_ unset, so testing for that
    // first would show the loading rows instead of the error.
    if (error_) {
      auto* text = new KavroRoleText(*error_, KavroType::bodySm(), &KavroColors::textSecondary, 4, this);
      text->setObjectName(QStringLiteral("customers.addresses.error"));
      column_->addWidget(text);
    } else if (!addresses_) {
      auto* rows = new QWidget;
      auto* list = new QVBoxLayout(rows);
      list->setContentsMargins(0, 0, 0, 0);
      list->addWidget(new SkeletonRow);
      list->addWidget(new SkeletonRow);
      auto* scope = new SkeletonScope(rows, this);
      scope->setObjectName(QStringLiteral("customers.addresses.loading"));
      column_->addWidget(scope);
    } else if (addresses_->isEmpty()) {
      auto* text = new KavroRoleText(trKey(*core, QStringLiteral("customers.addresses_empty")), KavroType::bodySm(),
                                     &KavroColors::textSecondary, 2, this);
      text->setObjectName(QStringLiteral("customers.addresses.empty"));
      column_->addWidget(text);
    } else {
      for (const CustomerAddressView& a : *addresses_) column_->addWidget(addressRow(*core, a, this));
    }
  }
  // Made after the card was shown: shown here.
  for (int i = 0; i < column_->count(); ++i)
    if (QWidget* w = column_->itemAt(i)->widget()) w->show();
}

// ---- the linked row ------------------------------------------------------------------------------

// The card row's painted face: the person icon, the caption over the text, the member tag, a chevron.
class LinkedCustomerRow::Body : public PaintedControl {
 public:
  explicit Body(QWidget* parent) : PaintedControl(parent), caption_(this), text_(this), tag_(this) {
    caption_.setStyle(KavroType::bodySm());
    text_.setStyle(KavroType::body());
    tag_.setStyle(tagSpec().labelStyle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // An unset memberTag means no member, so the flag and its label arrive in one value. The style
  // is set in both cases, since the same Body is filled again at each rebuild and may have been
  // bold before.
  void set(const QString& caption, const QString& text, bool strong, std::optional<QString> memberTag) {
    caption_.setText(caption);
    text_.setText(text);
    text_.setStyle(strong ? styleWith(KavroType::body(), {.weight = QFont::DemiBold}) : KavroType::body());
    member_ = memberTag.has_value();
    tag_.setText(KavroTag::shownFor(memberTag.value_or(QString())));
    update();
  }
  QSize sizeHint() const override { return QSize(280, 64); }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    const qreal w = width();
    const qreal h = height();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors.line, 1));
    p.setBrush(colors.surface);
    // Moving the edge in by half a unit puts the line, 1 wide, fully inside the widget instead of
    // half outside it.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    paintGlyphFor(this, p, mirrorRect(this, QRectF(16, (h - 20) / 2, 20, 20)), KavroGlyph::user, colors.accent, false);
    const qreal tagWidth = member_ ? KavroTag::naturalWidth(tag_) : 0;
    const qreal textLeft = 16 + 20 + 8;
    // Room is kept on the right for the margin, the chevron, a gap and, for a member, the tag with
    // another gap. With a width of 300 and a tag of 60 the texts run from 44 to 188, the tag from
    // 196 to 256 and the chevron from 264 to 284.
    const qreal textRight = w - 16 - 20 - 8 - (member_ ? tagWidth + 8 : 0);
    const TextOptions options{.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = layoutDirection()};
    caption_.setOptions(options);
    text_.setOptions(options);
    p.setPen(colors.textSecondary);
    // The two lines meet around the middle: at a height of 64 the caption takes 12 to 30 and the
    // text 32 to 54.
    caption_.paint(p, mirrorRect(this, QRectF(textLeft, h / 2 - 20, textRight - textLeft, 18)));
    p.setPen(colors.text);
    text_.paint(p, mirrorRect(this, QRectF(textLeft, h / 2, textRight - textLeft, 22)));
    if (member_)
      KavroTag::paintTag(p, this, QRectF(textRight + 8, (h - tagSpec().height) / 2, tagWidth, tagSpec().height), tag_,
                         KavroTone::accent);
    paintGlyphFor(this, p, mirrorRect(this, QRectF(w - 16 - 20, (h - 20) / 2, 20, 20)), KavroGlyph::chevronForward,
                  colors.textSecondary, false);
  }

 private:
  ClippedLabel caption_;
  ClippedLabel text_;
  ClippedLabel tag_;
  bool member_ = false;
};

LinkedCustomerRow::LinkedCustomerRow(QString customerId, std::optional<QString> contact, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), customerId_(std::move(customerId)), contact_(std::move(contact)) {
  setObjectName(QStringLiteral("customers.linked"));
  body_ = new Body(this);
  // The card gets its own copy of the customer, so a rebuild of this row does not touch a card
  // that is open.
  body_->setOnTap([this] {
    if (customer_) launch(showCustomerCard(this, *customer_));
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body_);
  body_->hide();  // no room until a customer is known
}

void LinkedCustomerRow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs at every show and not just the first, so the customer is read from the core again each
  // time the row appears.
  rebuild();
}

void LinkedCustomerRow::rebuild() {
  if (!containerFor(this)) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // A read that fails and an id that finds nobody end the same way: value_or turns the missing
  // result into no customer, and the row hides.
  customer_ = tried([&] { return core->customerById(customerId_); }).value_or(std::nullopt);
  if (!customer_) {
    body_->hide();
    return;
  }
  const QString linked = trKey(*core, QStringLiteral("customers.linked"));
  // Stays unset without a contact. The row then shows the customer's name in bold, and its
  // accessible name puts the caption before it. With a contact, one sentence names both the
  // customer and the contact, in normal weight, and serves as the accessible name as it is.
  std::optional<QString> text;
  if (contact_)
    text = trKey(*core, QStringLiteral("customers.ordered_by_for"))
               .replace(QStringLiteral("{customer}"), customer_->name())
               .replace(QStringLiteral("{contact}"), *contact_);
  body_->set(linked, text.value_or(customer_->name()), !text,
             customer_->member() ? std::optional(trKey(*core, QStringLiteral("customers.member"))) : std::nullopt);
  markAccessibleButton(body_, text.value_or(linked + QStringLiteral(": ") + customer_->name()), true);
  body_->setAccessibleDescription(trKey(*core, QStringLiteral("customers.view_card")));
  // Undoes the hiding done in the constructor or by an earlier rebuild that found no customer; it
  // comes last, when the texts are in place.
  body_->show();
}

}  // namespace kavro
