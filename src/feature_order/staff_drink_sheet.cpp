/*
 * Shows the staff drink mark of a cart line and lets it be set, edited or removed. A tool appears
 * while the core offers the mark, a badge and a struck price stand on a line that has it, and both
 * the tool and the badge open the sheet. The core's preview decides what the tool and the sheet
 * show; a provider holds it per line data and asks again when the tick is bumped. The sheet passes
 * its acts to a StaffDrinkController, whose changed callback runs rebuild again. Constructors only
 * lay out the children; texts and colours that depend on the core or the palette come with the
 * first rebuild, once the widget is placed.
 */
#include "feature_order/staff_drink_sheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/money.h"
#include "design_system/sheet.h"
#include "design_system/touch.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_checkout/manager_approval.h"
#include "feature_checkout/manager_asks.h"
#include "order_hub/order_providers.h"
#include "records/held_order_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

// Unmarked lines with the same item, size and quantity get equal keys and so share one preview:
// two separate lines of quantity 2 of one item in one size need a single entry. When editing, the
// line's own key joins in, which keeps a marked line apart from them.
StaffDrinkKey keyOf(const CartLineView& line, bool editing) {
  return {line.itemId(), line.sizeLabel(), line.qty(), editing ? std::optional(line.lineKey()) : std::nullopt};
}

// The input for the key: the line as it stands, with the note given.
StaffDrinkInput inputOf(const StaffDrinkKey& key, const QString& note) {
  // Only what the key holds goes into this stand-alone line, so the preview can't depend on
  // anything else in the cart. A further value that matters to the preview has to join
  // StaffDrinkKey first, or lines that differ in it would share one result.
  const auto& [itemId, size, qty, marked] = key;
  CartLineView line({.lineKey = marked.value_or(QString()),
                     .itemId = itemId,
                     .sizeLabel = size,
                     .qty = qty,
                     .kind = wireText(ItemKind::item)});
  const StaffDrinkInput base = held::staffDrinkInputOf(line, note);
  return StaffDrinkInput({.itemId = base.itemId(),
                          .sizeLabel = base.sizeLabel(),
                          .qty = base.qty(),
                          .note = base.note(),
                          .markedLineKey = marked});
}

// Asked from two places: the provider, with an empty note, and the sheet's rebuild, with the note
// as typed.
std::optional<StaffDrinkPreviewView> previewOf(KavroBridge& core, const StaffDrinkInput& input) {
  // No preview: no tool, and the sheet keeps the one it watches.
  return readOr(std::optional<StaffDrinkPreviewView>(), [&] { return core.previewStaffDrink(input); },
                "staff drink preview");
}

// The colour is left to the sheet's rebuild, which sets it again after a palette change.
KavroClippedText* mutedLine(QWidget* parent, const KavroTextStyle& style, bool centred) {
  auto* text = new KavroClippedText(QString(), style, parent);
  text->label().setOptions({6, (centred ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignTop, Qt::LayoutDirectionAuto});
  return text;
}

// Static because StaffDrinkPrice hands MoneyText the address of this style, which has to stay
// valid after the constructor returns.
const KavroTextStyle& struckMoney() {
  static const KavroTextStyle style = [] {
    KavroTextStyle s = KavroType::money();
    s.font.setStrikeOut(true);
    return s;
  }();
  return style;
}

}  // namespace

NotifierProvider<CounterNotifier> staffDrinkPreviewTickProvider;
// Read when an act asks for a manager, not when the sheet is built.
Provider<ManagerAsk> managerAskProvider([](Ref&) { return ManagerAsk(askManager); });

ProviderFamily<std::optional<StaffDrinkPreviewView>, StaffDrinkKey> staffDrinkPreviewProvider(
    [](Ref& ref, const StaffDrinkKey& key) {
      // Watching the tick is what makes a landed change reach every open preview: landed bumps it
      // and this runs again. The bridge is only read, so it is no reason to run again.
      ref.watch(staffDrinkPreviewTickProvider);
      const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
      return previewOf(*core, inputOf(key, QString()));
    },
    Lifetime::autoDispose);

// The plain checks come before the watch, so a line that can't be offered the mark (not charging,
// not at the counter, or already marked) neither asks the core nor subscribes to the preview.
// Without a preview the answer is no.
bool staffDrinkTileShows(WidgetRef& ref, const CartLineView& line, bool charging,
                         const CartPlace& place) {
  if (!charging || !place.isCounter() || line.staffDrink()) return false;
  const std::optional<StaffDrinkPreviewView> preview = ref.watch(staffDrinkPreviewProvider(keyOf(line, false)));
  return preview && preview->offer();
}

// The sheet works on copies of the line and place as they were when it opened. Its result is
// dropped, because the controller reports the outcome itself with a toast or an error text.
QCoro::Task<> showStaffDrinkSheet(QWidget* context, CartLineView line, CartPlace place) {
  SheetBuilder body = [line, place] { return new StaffDrinkSheet(line, place); };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(context, std::move(body), SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  co_await std::move(sheet);
}

// ---- the sheet -------------------------------------------------------------------------------------

StaffDrinkSheet::StaffDrinkSheet(CartLineView line, CartPlace place, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      line_(std::move(line)),
      place_(std::move(place)),
      acts_(ref_, line_, place_,
            StaffDrinkViews{.askManager = [this](ManagerAct act) { return ref_.read(managerAskProvider)(this, std::move(act)); },
                            .feel = [](bool landed) { landed ? KavroHaptics::impact() : KavroHaptics::warning(); },
                            .close = [this] { KavroSheet::close(this, true); }},
            [this] { rebuild(); }) {
  // acts_ is constructed from ref_, line_ and place_, so the class has to declare those three
  // before it: members are initialised in declaration order, whatever the order of the list.
  setObjectName(QStringLiteral("staff-drink-sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  title_ = new KavroClippedText(QString(), KavroType::h2(), this);
  subtitle_ = mutedLine(this, KavroType::bodySm(), false);
  auto* heading = new QVBoxLayout;
  heading->setSpacing(4);
  heading->addWidget(title_);
  heading->addWidget(subtitle_);
  column->addLayout(heading);

  auto* lineRow = new QHBoxLayout;
  lineRow->setSpacing(8);
  name_ = new KavroClippedText(line_.name(), KavroType::title(), this);
  tag_ = new KavroTag(QString(), KavroTone::neutral, this);
  lineRow->addWidget(name_, 1);
  lineRow->addWidget(tag_, 0, Qt::AlignVCenter);
  column->addLayout(lineRow);

  warningCard_ = new QWidget(this);
  warningCard_->setObjectName(QStringLiteral("staff-drink-warning"));
  auto* warningRow = new QHBoxLayout(warningCard_);
  warningRow->setContentsMargins(12, 10, 12, 10);
  auto* alert = new KavroGlyphIcon(KavroGlyph::alertTriangle, 18, warningCard_);
  alert->setColorRole(&KavroColors::warning);
  warningRow->addWidget(alert, 0, Qt::AlignTop);
  warning_ = mutedLine(warningCard_, KavroType::bodySm(), false);
  warningRow->addWidget(warning_, 1);
  column->addWidget(warningCard_);

  auto* noteBlock = new QVBoxLayout;
  noteBlock->setSpacing(6);
  noteLabel_ = new KavroClippedText(QString(), KavroType::label(), this);
  note_ = new KavroField(nullptr, {.kind = KavroFieldKind::note, .icon = QStringLiteral("text.bubble"), .autofocus = true},
                         this);
  note_->setObjectName(QStringLiteral("staff-drink-note"));
  // Filled in before textChanged is connected, so the saved note doesn't count as typing.
  if (line_.staffDrink()) note_->input()->setText(line_.staffDrink()->note());
  // Each edit rebuilds, since the preview's hint and the buttons depend on the note. Before the
  // sheet is placed wired_ is still false and edits are ignored.
  connect(note_->input(), &QLineEdit::textChanged, this, [this] {
    if (wired_) rebuild();
  });
  noteHelp_ = mutedLine(this, KavroType::bodySm(), false);
  below_ = mutedLine(this, KavroType::bodySm(), false);
  below_->setObjectName(QStringLiteral("staff-drink-below-note"));
  noteBlock->addWidget(noteLabel_);
  noteBlock->addWidget(note_);
  noteBlock->addWidget(noteHelp_);
  noteBlock->addWidget(below_);
  column->addLayout(noteBlock);

  inCart_ = mutedLine(this, KavroType::bodySm(), true);
  resets_ = mutedLine(this, KavroType::bodySm(), true);
  column->addWidget(inCart_);
  column->addWidget(resets_);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(8);
  // The set of buttons is fixed here, and removeButton_ exists only when editing. rebuild tests
  // editing() again before touching it, so the answer must not change during the sheet's life.
  if (editing()) {
    primary_ = new KavroButton(QString(), [this] { saveNote(); }, KavroButtonVariant::primary,
                               KavroButtonSize::regular, this);
    primary_->setObjectName(QStringLiteral("staff-drink-save-note"));
    removeButton_ = new KavroButton(QString(), [this] { remove(); }, KavroButtonVariant::danger,
                                    KavroButtonSize::regular, this);
    removeButton_->setObjectName(QStringLiteral("staff-drink-remove"));
    buttons->addWidget(primary_);
    buttons->addWidget(removeButton_);
  } else {
    primary_ = new KavroButton(QString(), [this] { record(); }, KavroButtonVariant::primary,
                               KavroButtonSize::regular, this);
    primary_->setObjectName(QStringLiteral("staff-drink-save"));
    buttons->addWidget(primary_);
  }
  column->addLayout(buttons);
  // The flag goes up before the first rebuild, so from then on typing and palette changes are
  // followed too.
  whenPlaced(this, [this] {
    wired_ = true;
    ref_.rebuildNow();
  });
}

StaffDrinkSheet::~StaffDrinkSheet() = default;

// rebuild copies colours into the texts and the warning card's style sheet, so a new palette shows
// only after another run.
bool StaffDrinkSheet::event(QEvent* event) {
  if (event->type() == QEvent::PaletteChange && wired_) rebuild();
  return QWidget::event(event);
}

void StaffDrinkSheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const KavroColors& colors = KavroColors::of(this);
  const StaffDrinkKey key = keyOf(line_, editing());
  // Watched even though the next read usually replaces it: the watch is what brings the sheet back
  // here after a tick. Its preview was made with an empty note, so it serves only as the fallback
  // when the read with the typed note gives none.
  const std::optional<StaffDrinkPreviewView> watched = ref_.watch(staffDrinkPreviewProvider(key));
  const QString note = note_->text();
  preview_ = previewOf(*core, inputOf(key, note));
  if (!preview_) preview_ = watched;

  auto tr = [&](const char* k) { return trKey(*core, QString::fromLatin1(k)); };
  title_->setText(tr(editing() ? "staff_pool.edit_title" : "staff_pool.title"));
  title_->setColor(colors.text);
  subtitle_->setText(tr("staff_pool.subtitle"));
  subtitle_->setColor(colors.textSecondary);
  name_->setColor(colors.text);
  tag_->setVisible(preview_.has_value());
  if (preview_) {
    tag_->setLabel(preview_->tag());
    tag_->setTone(preview_->staff().warn() ? KavroTone::warning : KavroTone::neutral);
  }
  // A preview without a warning text hides the whole card, icon included.
  const bool warns = preview_ && !preview_->warning().isEmpty();
  warningCard_->setVisible(warns);
  if (warns) {
    warning_->setText(preview_->warning());
    warning_->setColor(colors.warning);
    // The selector is the object name given in the constructor, so the background stays on the
    // card and isn't inherited by the icon and text inside; renaming the card means changing both.
    // HexArgb writes the alpha first, as in #80ff0000, which keeps a translucent colour
    // translucent.
    warningCard_->setStyleSheet(QStringLiteral("#staff-drink-warning { background: %1; border-radius: 12px; }")
                                    .arg(colors.warningSoft.name(QColor::HexArgb)));
  }
  noteLabel_->setText(tr("staff_pool.note"));
  noteLabel_->setColor(colors.text);
  note_->setHint(tr("staff_pool.note_placeholder"));
  noteHelp_->setText(tr("staff_pool.note_help"));
  noteHelp_->setColor(colors.textMuted);
  // An error outranks the hint and stays while the user types, until the next act resets it. The
  // hint needs a note: with an empty field and no error the line is hidden, after the first
  // character the preview's hint appears.
  if (const std::optional<QString>& error = acts_.error(); error && !error->isEmpty()) {
    below_->setText(*error);
    below_->setColor(colors.danger);
    below_->setVisible(true);
  } else if (preview_ && !preview_->hint().isEmpty() && !note.isEmpty()) {
    below_->setText(preview_->hint());
    below_->setColor(colors.textMuted);
    below_->setVisible(true);
  } else {
    below_->setVisible(false);
  }
  inCart_->setText(tr("staff_pool.in_cart_note"));
  inCart_->setColor(colors.textMuted);
  resets_->setText(tr("staff_pool.resets"));
  resets_->setColor(colors.textMuted);
  resets_->setVisible(preview_.has_value());

  primary_->setBusy(acts_.busy());
  if (editing()) {
    primary_->setLabel(tr("staff_pool.save_note"));
    // Saving needs more than spaces: a note of two blanks leaves the button off, although it is
    // enough to show the hint above. Removing the mark needs no note.
    primary_->setButtonEnabled(!acts_.busy() && !note.trimmed().isEmpty());
    removeButton_->setLabel(tr("staff_pool.remove"));
    removeButton_->setButtonEnabled(!acts_.busy());
  } else {
    primary_->setLabel(tr("staff_pool.record"));
    // Recording depends on the preview instead of the note: without one, or when the core doesn't
    // allow it, the button stays off.
    primary_->setButtonEnabled(!acts_.busy() && preview_ && preview_->staff().allowed());
  }
}

// The preview is passed by value, which matters: the controller calls changed at once, rebuild
// then replaces preview_, and the act must go on with the decision it was started with.
void StaffDrinkSheet::record() {
  if (acts_.busy() || !preview_) return;
  launch(acts_.record(*preview_, note_->text()), "staff drink record");
}

// No busy check is needed here, as the controller's run returns without acting while another
// change runs.
void StaffDrinkSheet::remove() { launch(acts_.remove(), "staff drink remove"); }

// Sends the text as typed; trimming is used only to decide whether the button is on.
void StaffDrinkSheet::saveNote() { launch(acts_.saveNote(note_->text()), "staff drink note"); }

// ---- the tile, the badge and the price -------------------------------------------------------------

StaffDrinkTile::StaffDrinkTile(CartLineView line, CartPlace place, bool tight, bool charging,
                               std::optional<QString> label, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), line_(std::move(line)), place_(std::move(place)),
      charging_(charging) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto open = [this] { launch(showStaffDrinkSheet(this, line_, place_), "staff drink sheet"); };
  // With a label the tool is a text button and tight has no effect; without one it is a glyph tile
  // that tight makes dense.
  if (label) {
    auto* button = new KavroButton(*label, open, KavroButtonVariant::secondary, KavroButtonSize::dense, this);
    button->setGlyph(KavroGlyph::users);
    control_ = button;
  } else {
    auto* tile = new KavroGlyphTile(KavroGlyph::users, open, KavroButtonSize::compact, this);
    tile->setDense(tight);
    control_ = tile;
  }
  control_->setObjectName(QStringLiteral("staff-drink-") + line_.lineKey());
  row->addWidget(control_);
  // Hidden until the first rebuild has the core's answer, so a tool that isn't offered doesn't
  // flash up.
  setVisible(false);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void StaffDrinkTile::rebuild() {
  // Called on each rebuild, because the watch inside it is what brings the tile back here when the
  // preview changes.
  const bool shows = staffDrinkTileShows(ref_, line_, charging_, place_);
  // Only the glyph tile gets the action's name as a tooltip; the labelled button already shows its
  // caller's text.
  if (auto* tile = dynamic_cast<KavroGlyphTile*>(control_)) {
    const QString hint = trKey(*bridge(ref_), QStringLiteral("staff_pool.action"));
    tile->setTooltip(hint);
  }
  setVisible(shows);
}

StaffDrinkBadge::StaffDrinkBadge(CartLineView line, CartPlace place, QWidget* parent)
    : PaintedControl(parent), ref_(this, [this] {
        // The label is set first, since the accessible name is taken from the text the tag then
        // shows.
        if (tag_) tag_->setLabel(trKey(*bridge(ref_), QStringLiteral("staff_pool.badge")));
        if (tag_) setAccessibleName(tag_->shownText());
      }),
      line_(std::move(line)), place_(std::move(place)) {
  setObjectName(QStringLiteral("staff-badge-") + line_.lineKey());
  // An unmarked line leaves the constructor here, with no tag, tap action or first rebuild, which
  // is why the callback above tests tag_.
  if (!line_.staffDrink()) {
    setVisible(false);
    return;
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  tag_ = new KavroTag(QString(), KavroTone::accent, this);
  tag_->setGlyph(KavroGlyph::users);
  tag_->setMinimumHeight(26);
  row->addWidget(tag_);
  setCursor(Qt::PointingHandCursor);
  setOnTap([this] { launch(showStaffDrinkSheet(this, line_, place_), "staff drink sheet"); });
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

StaffDrinkPrice::StaffDrinkPrice(CartLineView line, QString currency, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), line_(std::move(line)), currency_(std::move(currency)) {
  // An unmarked line gets no children and is never wired; rebuild relies on that, as it reads
  // staffDrink() and normal_ without testing them.
  if (!line_.staffDrink()) {
    setVisible(false);
    return;
  }
  const QString key = line_.lineKey();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  normal_ = new MoneyText({.amount = line_.lineTotalMinor(), .currency = currency_, .style = &struckMoney(), .color = std::nullopt}, this);
  normal_->setObjectName(QStringLiteral("staff-normal-") + key);
  label_ = new KavroClippedText(QString(), KavroType::label(), this);
  label_->setObjectName(QStringLiteral("staff-charged-label-") + key);
  row->addWidget(normal_);
  row->addWidget(label_);
  // The charged amount gets its own text only from one minor unit up. With a line total of 450 and
  // 50 charged, the row shows 450 struck out, the label and 50; with 0 charged it shows 450 struck
  // out and the label alone.
  const qint64 charged = line_.staffDrink()->chargedMinor();
  if (charged >= 1) {
    charged_ = new MoneyText({.amount = charged, .currency = currency_, .color = std::nullopt}, this);
    charged_->setObjectName(QStringLiteral("staff-charged-") + key);
    row->addWidget(charged_);
  }
  whenPlaced(this, [this] {
    wired_ = true;
    ref_.rebuildNow();
  });
}

bool StaffDrinkPrice::event(QEvent* event) {
  // Only a marked line is ever wired.
  if (event->type() == QEvent::PaletteChange && wired_) rebuild();
  return QWidget::event(event);
}

void StaffDrinkPrice::rebuild() {
  const KavroColors& colors = KavroColors::of(this);
  // The exact opposite of the constructor's test, so the free label goes with a missing charged_
  // and the extras label with a present one. Changing one bound means changing the other.
  const bool free = line_.staffDrink()->chargedMinor() < 1;
  label_->setText(trKey(*bridge(ref_), QString::fromLatin1(free ? "staff_pool.line_free" : "staff_pool.line_extras")));
  label_->setColor(free ? colors.success : colors.textSecondary);
  // The look is read, recoloured and set back, so the amount, currency and struck style given in
  // the constructor are kept.
  MoneyLook look = normal_->look();
  look.color = colors.textMuted;
  normal_->setLook(look);
  if (charged_) {
    MoneyLook chargedLook = charged_->look();
    chargedLook.color = colors.text;
    charged_->setLook(chargedLook);
  }
}

}  // namespace kavro
