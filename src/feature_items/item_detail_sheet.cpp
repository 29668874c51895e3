/*
 * Builds the item sheet once and then keeps it in step with the configuration. A rebuild reads the
 * watched state, works out the groups and what is still unanswered, and pushes data into header,
 * body and footer. Taps and keys go the other way, into the configuration notifier, whose new
 * state leads back to a rebuild. The groups and the first open one are kept between rebuilds,
 * because callbacks, the Return key and the guide scroll use them later. Committing and the meal
 * upgrade are coroutines, so after a wait they check that the sheet still exists and is on screen
 * before they touch it.
 */
#include "feature_items/item_detail_sheet.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/panel.h"
#include "design_system/sheet.h"
#include "feature_items/cart_anchor.h"
#include "feature_items/combo_controller.h"
#include "feature_items/extras_page.h"
#include "feature_items/item_sheet_chip.h"
#include "feature_items/item_sheet_footer.h"
#include "feature_items/item_sheet_group_card.h"
#include "feature_items/item_sheet_header_extras.h"
#include "feature_items/item_sheet_optionals.h"
#include "feature_items/item_sheet_steps.h"
#include "order_hub/floor_state.h"
#include "order_hub/kitchen_printing.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "toolkit/animated_height.h"
#include "toolkit/async.h"
#include "toolkit/keyed_children.h"
#include "toolkit/media.h"
#include "toolkit/scroll_into_view.h"
#include "state/wiring.h"

namespace kavro {

namespace {

// The highlight outlasts the scroll that brings its group into view: 1400 ms against 220 ms leaves
// more than a second to notice it.
constexpr Millis kGuideHighlight{1400};
constexpr Millis kRevealScroll{220};

// A scroll area as tall as its content, so a hugging sheet shrinks to it; a panel page stretches it.
class BodyScroll : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  // QScrollArea's own hint is capped at a multiple of the font height, which would cut a long body
  // short. The frame counts twice, for top and bottom. Without a widget the size is QSize(), that
  // is -1 by -1, which layouts read as no preference.
  QSize sizeHint() const override {
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return {content.width(), content.height() + 2 * frameWidth()};
  }
};

// The node that takes the sheet's keys. It draws nothing, so focus coming or going repaints nothing
// (a plain widget repaints its whole area on focus, here the whole sheet).
class KeyNode : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void focusInEvent(QFocusEvent*) override {}
  void focusOutEvent(QFocusEvent*) override {}
};

// The object name of a size chip. rebuildSizes sets it and the summary's size reveal searches by
// it, so both have to build it here.
QString sizeKey(const QString& label) {
  return QStringLiteral("item-size-") + label;
}

}  // namespace

// The quantity a key stands for, 1 to 9. The typed text decides first, and a typed 0 gives none at
// once, without trying the key code.
std::optional<int> quantityDigitOf(const QKeyEvent& event) {
  if (const std::optional<int> typed = KavroDigitsFormatter::typedDigit(event.text())) {
    if (*typed >= 1) return typed;
    return std::nullopt;
  }
  // Reached when the text holds no digit. The Qt codes for 1 to 9 are consecutive, so Key_7 gives
  // Key_7 - Key_1 + 1 = 7.
  if (event.key() >= Qt::Key_1 && event.key() <= Qt::Key_9) return event.key() - Qt::Key_1 + 1;
  return std::nullopt;
}

ItemDetailSheet::ItemDetailSheet(ItemSheetArgs args, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), args_(std::move(args)) {
  setObjectName(QStringLiteral("item-detail-sheet"));
  whenPlaced(this, [this] {
    // Set before build(), which ends by asking for a rebuild: rebuild() returns at once while this
    // is false, as the widgets it fills do not exist yet.
    wired_ = true;
    build();
  });
}

// Made once the sheet is placed under the container: the core's texts and facts are read here.
void ItemDetailSheet::build() {
  // None in pick or edit mode, and none when the core cannot say.
  if (!args_.pick && !args_.edit) {
    try {
      last_ = bridge(ref_)->lastItemConfig(args_.item.id());
    } catch (const std::exception&) {
      // A failed read costs no more than the repeat entry: the header gets its repeat action when
      // last_ holds a value, and the rest of the sheet does not depend on it.
      last_.reset();
    }
  }
  // A pick's note wins over an edited line's, and a new line starts empty. The text lives here,
  // outside the configuration state, and is read when committing or making a meal.
  notes_ = new KavroTextController(args_.pick   ? args_.pick->note().value_or(QString())
                                   : args_.edit ? args_.edit->note().value_or(QString())
                                                : QString(),
                                   this);
  scroller_ = new ScrollBarAnimation(this, this);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  keys_ = new KeyNode(this);
  keys_->setObjectName(QStringLiteral("item-sheet-keys"));
  keys_->setFocusPolicy(Qt::StrongFocus);
  // Header, body and footer are all children of this node, so a key that the focused child ignores
  // travels up the parents to it and meets eventFilter. Moving one of them out would cut its keys
  // off from the sheet.
  keys_->installEventFilter(this);
  outer->addWidget(keys_);
  auto* column = new QVBoxLayout(keys_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  header_ = new ItemSheetHeader(keys_);
  auto* headerBox = new QVBoxLayout;
  headerBox->setContentsMargins(16, 12, 16, 0);
  headerBox->addWidget(header_);
  column->addLayout(headerBox);

  scroll_ = new BodyScroll(keys_);
  // A tap in the body leaves the keys with the key node.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // This hides the bar but keeps its range and value, so the body can still be scrolled by wheel
  // and by code.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  // Never wider than the sheet: the chip wraps wrap instead.
  content_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* body = new QVBoxLayout(content_);
  body->setContentsMargins(16, 12, 16, 16);
  body->setSpacing(16);

  recipe_ = new AnimatedHeight(content_, Millis{300}, curves::easeInOut());
  body->addWidget(recipe_);

  sizes_ = new QWidget(content_);
  auto* sizeColumn = new QVBoxLayout(sizes_);
  sizeColumn->setContentsMargins(0, 0, 0, 0);
  sizeColumn->setSpacing(10);
  sizeHeader_ = new KavroSectionHeader(QString(), sizes_);
  sizeColumn->addWidget(sizeHeader_);
  auto* sizeScroll = new QScrollArea(sizes_);
  sizeScroll->setFocusPolicy(Qt::NoFocus);
  sizeScroll->setFrameShape(QFrame::NoFrame);
  sizeScroll->setWidgetResizable(true);
  sizeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sizeScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sizeRow_ = new QWidget;
  auto* sizeLine = new QHBoxLayout(sizeRow_);
  sizeLine->setContentsMargins(0, 0, 0, 0);
  sizeLine->setSpacing(8);
  // The stretch has to stay last. rebuildSizes inserts chip number i at layout index i, ahead of
  // it, so the chips gather at the leading edge.
  sizeLine->addStretch(1);
  sizeScroll->setWidget(sizeRow_);
  sizeScroll->viewport()->setAutoFillBackground(false);
  // setWidget switches the background fill on for the widget it receives, so switching it off has
  // to come after that call. The same holds for content_ further down.
  sizeRow_->setAutoFillBackground(false);
  sizeScroll->setFixedHeight(int(ItemSheetChip::kMinHeight) + 4);
  sizeColumn->addWidget(sizeScroll);
  body->addWidget(sizes_);

  groupColumn_ = new KeyedChildren(16, content_);
  body->addWidget(groupColumn_);
  // A fixed place in the body for the show-all toggle, which rebuild deletes and makes anew.
  // Without the slot, a new toggle would have to be inserted between groups and optionals by
  // index.
  showAllSlot_ = new QWidget(content_);
  auto* showAllBox = new QVBoxLayout(showAllSlot_);
  showAllBox->setContentsMargins(0, 0, 0, 0);
  body->addWidget(showAllSlot_);
  optionals_ = new OptionalsSection(
      QString(), [this](const QString& id) { config().toggleOptional(id); }, content_);
  body->addWidget(optionals_);

  steps_ = new QWidget(content_);
  auto* stepColumn = new QVBoxLayout(steps_);
  stepColumn->setContentsMargins(0, 0, 0, 0);
  stepColumn->setSpacing(10);
  // The steps come from the arguments and not from the state, so this section is filled once here
  // and rebuild leaves it alone.
  const bool hasSteps = !args_.item.recipeSteps().isEmpty();
  if (hasSteps) {
    stepColumn->addWidget(
        new KavroSectionHeader(trKey(*bridge(ref_), QStringLiteral("order.steps")), steps_));
    stepColumn->addWidget(new StepList(args_.item.recipeSteps(), steps_));
  }
  steps_->setVisible(hasSteps);
  body->addWidget(steps_);

  // An edited line's recipe chit, for an item with a recipe or steps.
  if (args_.edit && !args_.pick && (hasSteps || !args_.item.recipeLines().isEmpty())) {
    auto* send = new KavroButton(
        trKey(*bridge(ref_), QStringLiteral("sell.send_recipe")),
        [this] {
          // Cart, ticket and floor are read at the tap, not when the button is made, so the chit
          // carries the table and ticket of that moment. The line printed is the one the sheet was
          // opened with.
          const CartState cart = ref_.read(cartProvider(args_.place));
          const std::optional<TicketView> ticket = cartTicket(ref_.read(ticketsProvider), cart);
          launch(ref_.notifier(kitchenProvider)
                     .printRecipeChit(*args_.edit, args_.place, cartTableLabel(ref_.read(floorProvider), cart),
                                      ticket ? ticket->ref() : std::nullopt),
                 "recipe chit");
        },
        KavroButtonVariant::secondary, KavroButtonSize::compact, content_);
    send->setGlyph(KavroGlyph::list);
    send->setObjectName(QStringLiteral("item-send-recipe"));
    body->addWidget(send, 0, Qt::AlignLeading);
  }

  notesHeader_ = new KavroSectionHeader(trKey(*bridge(ref_), QStringLiteral("order.notes")), content_);
  body->addWidget(notesHeader_);
  auto* note = new KavroField(notes_,
                              {.kind = KavroFieldKind::note,
                               .hint = trKey(*bridge(ref_), QStringLiteral("sell.item_note_hint")),
                               .icon = QStringLiteral("text.bubble")},
                              content_);
  note->setObjectName(QStringLiteral("item-note"));
  body->addWidget(note);
  body->addStretch(1);
  scroll_->setWidget(content_);
  // The sheet's own surface shows through the body.
  scroll_->viewport()->setAutoFillBackground(false);
  content_->setAutoFillBackground(false);
  column->addWidget(scroll_, 1);

  footer_ = new ItemSheetFooter(keys_);
  footer_->setObjectName(QStringLiteral("item-sheet-footer"));
  column->addWidget(footer_);

  focusWatch_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { reclaimKeys(now); });
  // Fills the widgets before updateGeometry, so that the size announced to the parent is that of
  // the filled sheet.
  ref_.rebuildNow();
  // A hugging sheet measured the sheet before it had anything in it.
  updateGeometry();
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

ItemDetailSheet::~ItemDetailSheet() {
  // The connection has to end here. The base destructor deletes the child widgets, which can move
  // the focus, and by then this class's members are gone, while Qt would drop the connection only
  // later, in ~QObject.
  disconnect(focusWatch_);
}

// The arguments compare by serial, so args_ and its copies lead to the same notifier. Arguments
// made anew, even for the same item, would lead to another one with its own state.
ItemConfigNotifier& ItemDetailSheet::config() {
  return ref_.notifier(itemConfigProvider(args_));
}

bool ItemDetailSheet::inPanelPage() const {
  return KavroPanelHost::isPanelPage(this);
}

// False from the moment close() is called, even if the widget is still visible, so timers and
// resumed coroutines stop acting on a sheet that is on its way out.
bool ItemDetailSheet::onScreen() const {
  return !closing_ && isVisible();
}

QWidget* ItemDetailSheet::groupRow(const QString& groupId) const {
  return groupColumn_->childFor(groupId);
}

// Groups come first, because the open group, the action text and the readiness are derived from
// them, and the row callbacks below look groups up in groups_. Header, body and footer then
// receive plain data.
void ItemDetailSheet::rebuild() {
  if (!wired_) return;
  KavroBridge& core = *bridge(ref_);
  const auto tr = [&core](const QString& key) { return trKey(core, key); };
  const QString currency = ref_.select(orderProvider, [](const OrderState& s) { return s.currency; });
  const ItemConfigState state = ref_.watch(itemConfigProvider(args_));
  ItemConfigNotifier& notifier = config();
  const bool panel = inPanelPage();
  const bool pick = args_.pick.has_value();

  const AddonsByType byType = addonsByType(args_.itemAddons);
  groups_ = orderGroupsForSheet(buildGroups(args_, byType, state.showAll, tr));
  // This follows the sheet's order, so its first entry is the topmost open group. That one names
  // the action button and is where Return leads.
  const QList<AddonGroup> open = unanswered(groups_, state);
  firstOpen_ = open.isEmpty() ? std::nullopt : std::optional(open.first());
  // Until the first preview arrives the item's own price stands in, in the header and in the
  // footer's total.
  const qint64 unit = state.price ? state.price->unitMinor() : args_.item.priceMinor();
  const bool sizeIsOpen = sizeOpen(args_, state);
  const bool ready = !sizeIsOpen && !firstOpen_;

  QString action;
  // One missing answer is named at a time, and the size goes before the groups. With size and milk
  // both open the button asks for the size, and for the milk once a size is picked.
  if (sizeIsOpen)
    action = tr(QStringLiteral("order.select_prefix")) + QLatin1Char(' ') + tr(QStringLiteral("order.size"));
  else if (firstOpen_)
    action = tr(QStringLiteral("order.select_prefix")) + QLatin1Char(' ') + firstOpen_->label;
  else
    action = tr(args_.edit ? QStringLiteral("order.update_item") : QStringLiteral("order.add_to_cart"));
  if (pick && ready) action = tr(QStringLiteral("combo.done"));

  std::optional<MealOffer> offer;
  if (!pick) {
    // The question put to the core is remembered with its answer. A rebuild for a new quantity or
    // price finds the same size, add-ons and optionals and reuses offer_, while a changed pick
    // asks again.
    OfferAsked asked{state.size, state.selectedAddons(), state.optionals};
    if (offerAsked_ != asked) {
      try {
        offer_ = core.mealOfferFor(args_.item.id(), asked.size, asked.addons, asked.optionals);
        offerAsked_ = std::move(asked);
      } catch (const std::exception&) {
        // No offer shown; the next rebuild asks again.
        offer_.reset();
        offerAsked_.reset();
      }
    }
    offer = offer_;
  }

  ItemSheetHeaderData head;
  head.title = args_.item.name();
  head.subtitle = args_.item.altName();  // the second title line: the name in the branch's other language
  head.currency = currency;
  if (!pick) head.priceMinor = unit;
  head.recipeShown = state.showRecipe;
  if (!args_.item.recipeLines().isEmpty()) head.onToggleRecipe = [this] { config().toggleRecipe(); };
  head.recipeLabel = trKey(*bridge(ref_), QStringLiteral("order.recipe"));
  head.closeLabel = trKey(*bridge(ref_), QStringLiteral("common.close"));
  if (last_ || offer) {
    ItemSheetHeaderExtrasData extras;
    extras.currency = currency;
    extras.last = last_;
    if (last_) extras.onRepeatLast = [this] { config().applyLast(*last_); };
    extras.meal = offer;
    extras.onMakeMeal = [this] { launch(makeItAMeal(), "meal upgrade"); };
    head.extras = extras;
  }
  header_->setData(std::move(head));

  // Recipe panel.
  const bool showRecipe = state.showRecipe && !state.recipeLines.isEmpty();
  const QList<ComputedRecipeLineView> shownLines =
      showRecipe ? state.recipeLines : QList<ComputedRecipeLineView>();
  // Rebuilds the panel when its lines differ from those shown, so an unrelated change keeps the
  // rows. The first pass always makes a child. A closed panel is a child of height 0, not a
  // missing one.
  if (!recipe_->child() || shownLines != shownRecipe_) {
    shownRecipe_ = shownLines;
    auto* recipe = new QWidget;
    if (showRecipe) {
      auto* lines = new QVBoxLayout(recipe);
      lines->setContentsMargins(0, 0, 0, 0);
      lines->setSpacing(6);
      lines->addWidget(new KavroSectionHeader(tr(QStringLiteral("order.recipe")), recipe));
      for (const ComputedRecipeLineView& line : state.recipeLines)
        lines->addWidget(new RecipeRow(line, recipe));
    } else {
      recipe->setFixedHeight(0);
    }
    delete recipe_->child();
    recipe_->setChild(recipe);
    recipe_->refresh();
  }

  // Sizes.
  const bool sizeRow = !pick && hasSizeChoice(args_.item.sizes());
  sizes_->setVisible(sizeRow);
  if (sizeRow) {
    sizeHeader_->setLabel(tr(QStringLiteral("order.size")));
    rebuildSizes(state, currency);
  }

  // Groups, keyed by id so open flags and search texts survive.
  const auto chargedOf = [this](const QString& addonId) { return charged(args_, groups_, addonId); };
  QList<KeyedChild> rows;
  for (const AddonGroup& group : groups_) {
    const bool highlighted = guided_ == group.id;
    const bool stepRow = panel && group.multi && group.addonType() == AddonType::extra;
    const QString id = group.id;
    GroupCardInputs inputs{group,
                           state.single.find(id) ? std::optional(*state.single.find(id)) : std::nullopt,
                           state.multi.find(id) ? *state.multi.find(id) : OrderedMap<qint64>{},
                           {},
                           chargedOf};
    // The builder serves ids that have no row yet. In a panel page a multi-choice group of extras
    // gets a step row in place of a card.
    rows << KeyedChild{
        id, [this, group, inputs, stepRow, highlighted, currency, chargedOf]() -> QWidget* {
          if (stepRow) return new ExtrasStepRow(args_, group, currency, chargedOf, highlighted, groupColumn_);
          // A card can outlive the rebuild that made it, so its actions keep the id and fetch the
          // group at the tap. An id that is no longer there gives an empty group.
          const auto groupOf = [this](const QString& gid) {
            for (const AddonGroup& g : groups_)
              if (g.id == gid) return g;
            return AddonGroup{};
          };
          const QString gid = group.id;
          GroupCardActions actions{
              [this, gid, groupOf](const QString& addon) {
                const AddonGroup g = groupOf(gid);
                // The pick has to be stored before answered() runs, which reads the state again to
                // find the next open group. The group is a copy, so it stays valid if groups_ is
                // replaced in between.
                config().toggleSingle(g, addon);
                answered(g);
              },
              [this, gid, groupOf](const QString& addon) { config().toggleMulti(groupOf(gid), addon); },
              [this, gid, groupOf](const QString& addon) { config().incMulti(groupOf(gid), addon); },
              [this, gid, groupOf](const QString& addon) { config().decMulti(groupOf(gid), addon); }};
          return new ItemSheetGroupCard(inputs, actions, {.currency = currency, .highlighted = highlighted},
                                        groupColumn_);
        }};
  }
  groupColumn_->setChildren(rows);
  // Rows that were kept have not seen the new state, so picks and highlight are handed to them
  // here. Step rows take the highlight alone.
  for (const AddonGroup& group : groups_) {
    QWidget* row = groupColumn_->childFor(group.id);
    const bool highlighted = guided_ == group.id;
    if (auto* card = dynamic_cast<ItemSheetGroupCard*>(row)) {
      GroupCardInputs inputs{group,
                             state.single.find(group.id) ? std::optional(*state.single.find(group.id)) : std::nullopt,
                             state.multi.find(group.id) ? *state.multi.find(group.id) : OrderedMap<qint64>{},
                             {},
                             chargedOf};
      // A card whose group and picks did not change keeps its chips (a size tap changes none).
      const GroupCardInputs& shown = card->inputs();
      if (!(shown.group == inputs.group && shown.picked == inputs.picked &&
            shown.quantities.entries == inputs.quantities.entries))
        card->setInputs(std::move(inputs));
      card->setHighlighted(highlighted);
    } else if (auto* step = dynamic_cast<ExtrasStepRow*>(row)) {
      step->setFocused(highlighted);
    }
  }

  // Show-all toggle.
  const bool offered = offersShowAll(args_, byType);
  // The toggle receives its state and text when constructed, so a switch of show-all, or a toggle
  // no longer offered, removes the old one first.
  if (showAll_ && (!offered || shownShowAll_ != state.showAll)) {
    delete showAll_;
    showAll_ = nullptr;
  }
  shownShowAll_ = state.showAll;
  if (offered && !showAll_) {
    showAll_ = new ShowAllToggle(
        state.showAll, showAllText(tr, state.showAll), [this] { config().toggleShowAll(); }, showAllSlot_);
    showAll_->setObjectName(QStringLiteral("item-show-all"));
    showAllSlot_->layout()->addWidget(showAll_);
  }
  showAllSlot_->setVisible(showAll_ != nullptr);

  QList<OptionalFieldView> active;
  for (const OptionalFieldView& field : args_.item.optionals())
    if (field.active()) active << field;
  optionals_->setCurrency(currency);
  optionals_->setFields(active, state.optionals);

  // Footer.
  ItemSheetFooterData foot;
  foot.currency = currency;
  // A pick shows what its extras add, 0 before a preview. Otherwise this is the line's total, with
  // the unit price until a preview arrives.
  foot.totalMinor = pick ? (state.price ? state.price->extrasMinor() : 0)
                         : (state.price ? state.price->totalMinor() : unit);
  if (pick) foot.totalLabel = tr(QStringLiteral("combo.extras"));
  if (!pick) foot.preview = state.price;
  foot.actionLabel = action;
  foot.ready = ready;
  foot.busy = state.committing;
  foot.qty = state.qty;
  foot.showQty = !pick;
  // The quantity is read at the tap, not taken from this rebuild's state. Two quick taps on plus
  // starting at 1 give 2 and then 3, even if no rebuild ran between them.
  foot.onMinus = [this] { config().setQty(config().state().qty - 1); };
  foot.onPlus = [this] { config().setQty(config().state().qty + 1); };
  foot.onAction = [this] { launch(commit(false), "item commit"); };
  // Adding and staying open makes sense for a new line: an edit updates the one line it was opened
  // for, and a pick has to close to hand back its result.
  if (!pick && !args_.edit) foot.onActionLongPress = [this] { launch(commit(true), "item commit"); };
  if (panel && firstOpen_)
    foot.onDisabledTap = [this] {
      if (firstOpen_) guideTo(*firstOpen_);
    };
  // The button stands out once the required groups are answered. An item without a required group
  // is ready from that side anyway and gets no emphasis.
  foot.emphasize = panel && ready && std::any_of(groups_.begin(), groups_.end(), [](const AddonGroup& g) {
                     return g.required;
                   });
  const SheetReveal revealer{
      [this](const QString& groupId) {
        reveal([this, groupId](const QWidget* w) { return w == groupColumn_->childFor(groupId); });
      },
      [this] { reveal([this](const QWidget* w) { return w == optionals_; }); },
      [this](const QString& label) {
        reveal([label](const QWidget* w) { return w->objectName() == sizeKey(label); });
      }};
  foot.summary = summaryLine(state.price, groups_, state, notifier, revealer);
  footer_->setData(std::move(foot));
}

void ItemDetailSheet::rebuildSizes(const ItemConfigState& state, const QString& currency) {
  const QString locale = KavroFormat::localeOf(this);
  const QList<ItemSizeView> sizes = args_.item.sizes();
  auto* line = static_cast<QHBoxLayout*>(sizeRow_->layout());
  while (sizeChips_.size() > sizes.size()) delete sizeChips_.takeLast();
  for (int i = 0; i < sizes.size(); ++i) {
    const ItemSizeView& size = sizes[i];
    const QString label = size.label();
    const QString caption =
        KavroFormat::money(size.priceMinor(), currency, locale.isEmpty() ? QStringLiteral("en") : locale);
    // Chips are reused by position, and surplus ones are already gone. With one chip and three
    // sizes, i = 0 reuses it while 1 and 2 each append one. A tap on a size therefore keeps the
    // tapped chip alive and just changes its data.
    if (i == sizeChips_.size()) {
      auto* chip = new ItemSheetChip(label, caption, false, {}, sizeRow_);
      line->insertWidget(i, chip);
      sizeChips_ << chip;
    }
    ItemSheetChip* chip = sizeChips_[i];
    chip->setObjectName(sizeKey(label));
    chip->setData(label, caption, state.size == label);
    chip->setAction([this, label] { config().selectSize(label); });
  }
}

void ItemDetailSheet::answered(const AddonGroup& group) {
  if (!inPanelPage()) return;
  if (const std::optional<AddonGroup> next = nextToGuide(group, groups_, config().state())) guideTo(*next);
}

void ItemDetailSheet::guideTo(const AddonGroup& group) {
  // An earlier guide's timer goes first, or it would clear the new highlight early: with guides at
  // 0 and 1000 ms, the second would lose its mark after 400 ms.
  guideTimer_ = Timer();
  guided_ = group.id;
  const QPointer<ItemDetailSheet> self = this;
  // At the next frame, not now: a guide can start from a chip's tap, and the rebuild replaces that
  // chip while Qt is still handing it its release.
  guideRebuild_ = clock().nextFrame([self](Millis) {
    if (self) self->ref_.rebuildNow();
  });
  guideTimer_ = clock().after(kGuideHighlight, [self] {
    if (!self || !self->onScreen()) return;
    self->guided_.reset();
    self->ref_.rebuildNow();
  });
  const QString id = group.id;
  // The scroll waits for the frame so that the row is placed first. The row is looked up by id
  // then, since the rebuild may have replaced or removed it.
  clock().postFrame([self, id] {
    if (!self || !self->onScreen()) return;
    QWidget* row = self->groupColumn_->childFor(id);
    if (row && row->isVisible())
      scrollIntoView(*self->scroller_, row, 0.05, kRevealScroll, curves::easeOut());
  });
}

void ItemDetailSheet::reveal(const std::function<bool(const QWidget*)>& test) {
  if (QWidget* found = firstWidgetWhere(content_, test))
    scrollIntoView(*scroller_, found, 0.1, kRevealScroll, curves::easeOut());
}

// Climbs from the focused widget to its parents, because the focus may sit on an inner part, such
// as the editor inside a spin box.
bool ItemDetailSheet::typing() const {
  for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
      return true;
  return false;
}

void ItemDetailSheet::claimKeys() {
  if (onScreen() && !typing()) keys_->setFocus(Qt::OtherFocusReason);
}

// Acts when the focus lands on an ancestor of the key node. A null widget, as when the application
// loses focus, and a field inside the sheet are both left alone.
void ItemDetailSheet::reclaimKeys(QWidget* now) {
  // Focus that fell back to an enclosing scope comes back to the sheet's keys.
  if (!wired_ || !onScreen() || keys_->hasFocus() || !now || !now->isAncestorOf(keys_)) return;
  claimKeys();
}

void ItemDetailSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show before build() leaves started_ unset and so does not use up the single start. Later
  // shows neither start pricing again nor take the focus.
  if (started_ || !wired_) return;
  started_ = true;
  const QPointer<ItemDetailSheet> self = this;
  clock().postFrame([self] {
    if (!self || !self->onScreen()) return;
    launch(self->config().startPricing(), "item pricing");
    self->claimKeys();
  });
}

bool ItemDetailSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == keys_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool handled = false;
    runReported("item sheet key", [&] { handled = onKey(*key); });
    // A key that onKey takes ends here. Others, and releases, go on to Qt's normal handling, so
    // Tab still moves the focus.
    if (handled) {
      key->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The order of the tests matters. Escape closes even while typing; the typing test then leaves
// Return, digits and signs to the field; and Return comes before the pick test, so it can finish a
// pick.
bool ItemDetailSheet::onKey(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const int key = event.key();
  if (key == Qt::Key_Escape) {
    if (!event.isAutoRepeat()) close();
    return true;
  }
  if (typing()) return false;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // A held Return is swallowed, so it cannot commit repeatedly. An open size is not tested here:
    // it goes on to commit(), where the selection is validated.
    if (event.isAutoRepeat() || config().state().committing) return true;
    if (firstOpen_)
      guideTo(*firstOpen_);
    else
      launch(commit(false), "item commit");
    return true;
  }
  // A pick's quantity belongs to the combo, and commit returns it unchanged, so the quantity keys
  // are not taken.
  if (args_.pick) return false;
  // A held digit would just set the same number again, so repeats are skipped. Plus and minus
  // below do repeat while held.
  if (!event.isAutoRepeat()) {
    if (const std::optional<int> digit = quantityDigitOf(event)) {
      config().setQty(*digit);
      return true;
    }
  }
  const QString text = event.text();
  if (key == Qt::Key_Plus || text == QLatin1String("+")) {
    config().setQty(config().state().qty + 1);
    return true;
  }
  // The text is checked beside the key code for layouts that report the sign another way; 0x2212
  // is the typographic minus.
  if (key == Qt::Key_Minus || text == QLatin1String("-") || text == QString(QChar(0x2212))) {
    config().setQty(config().state().qty - 1);
    return true;
  }
  return false;
}

void ItemDetailSheet::close(std::any result) {
  // Set before the sheet is told to close, so whatever the closing sets off already finds
  // onScreen() false.
  closing_ = true;
  KavroSheet::close(this, std::move(result));
}

QCoro::Task<> ItemDetailSheet::commit(bool stay) {
  const QPointer<ItemDetailSheet> self = this;
  OrderNotifier& hub = ref_.notifier(orderProvider);
  const ItemConfigState state = config().state();
  QCoro::Task<bool> validating = selectionValid(hub, args_, state);
  const bool valid = co_await std::move(validating);
  // The pointer is tested before onScreen(), which would otherwise be called on a deleted sheet.
  // The same order is kept after every wait below.
  if (!valid || !self || !self->onScreen()) co_return;
  const QString trimmed = notes_->text().trimmed();
  const std::optional<QString> notes = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);

  if (args_.pick) {
    const ComboPickInput& pick = *args_.pick;
    const ItemConfigState now = config().state();
    // Slot, item, size and quantity go back as they came; add-ons, optionals and note are the
    // sheet's.
    close(ItemSheetResult(ComboPickInput({.slotId = pick.slotId(),
                                          .itemId = pick.itemId(),
                                          .sizeLabel = pick.sizeLabel(),
                                          .qty = pick.qty(),
                                          .addons = now.selectedAddons(),
                                          .optionals = now.optionals,
                                          .note = notes})));
    co_return;
  }
  QCoro::Task<bool> committing = config().commit(notes, stay);
  const bool ok = co_await std::move(committing);
  if (!ok || !self || !self->onScreen()) co_return;
  if (stay) {
    hub.showToast(hub.text(QStringLiteral("order.added_add_another")),
                  {.icon = QStringLiteral("checkmark.circle"), .tone = ChipTone::success});
    co_return;
  }
  // The start point is taken while the footer is still on screen.
  std::optional<QPointF> from;
  QPointer<CartAnchors> anchors = CartAnchors::maybeOf(this);
  // An edited line gets no flight to the cart, and neither does a footer without a size; `from`
  // then stays empty.
  if (!args_.edit && anchors && !footer_->size().isEmpty())
    from = QPointF(footer_->mapToGlobal(QPointF(footer_->width() / 2.0, footer_->height() / 2.0)));
  close();
  // After close() the code uses just locals of the coroutine, not members, so the flight does not
  // depend on the sheet still being there.
  if (from && anchors) anchors->fly(*from);
}

QCoro::Task<> ItemDetailSheet::makeItAMeal() {
  const QPointer<ItemDetailSheet> self = this;
  OrderNotifier& hub = ref_.notifier(orderProvider);
  const QString trimmed = notes_->text().trimmed();
  const std::optional<QString> notes = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
  // An edited line is turned into a meal from the cart by its key; a new item from the sheet's
  // current configuration and note.
  QCoro::Task<MealDraft> asking = args_.edit ? lineMealDraft(ref_, args_.place, args_.edit->lineKey())
                                             : itemMealDraft(ref_, args_.item.id(), config().state(), notes);
  const MealDraft meal = co_await std::move(asking);
  if (!self || !self->onScreen()) co_return;
  // A refusal shows its text and leaves the sheet open with its picks. The draft is read only past
  // this point.
  if (meal.refusal) {
    hub.showToast(*meal.refusal, {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::danger});
    co_return;
  }
  close(ItemSheetResult(*meal.draft));
}

QCoro::Task<std::optional<ItemSheetResult>> showItemDetailSheet(QWidget* context, ItemSheetArgs args,
                                                                QString key) {
  // Looked up from the caller's context and handed to the sheet below, where commit() asks for it
  // again. The pointer is guarded, as the anchors may be gone by the time the builder runs.
  const QPointer<CartAnchors> anchors = CartAnchors::maybeOf(context);
  return showKavroSheet<ItemSheetResult>(
      context,
      [args, anchors, key]() -> QWidget* {
        auto* sheet = new ItemDetailSheet(args);
        if (!key.isEmpty()) sheet->setObjectName(key);
        if (anchors) CartAnchorScope::provide(sheet, anchors);
        return sheet;
      },
      SheetOptions{.size = SheetSize::hug, .maxWidth = 600});
}

}  // namespace kavro
