/*
 * Builds and paints one option-group card: a tappable head above a body of chips that opens and
 * closes through an animated frame. The head's contents are thrown away and built again when the
 * inputs or the open flag change, while the chip wrap stays for the card's life and is refilled
 * through fillChips. Chip taps go out through actions_, and setInputs brings the answer back by
 * rebuilding head and chips. A head tap runs toggleExpanded, which must flip expanded_ first,
 * because the new head and the body's visibility both read it.
 */
#include "feature_items/item_sheet_group_card.h"

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>

#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/icons.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_items/item_sheet_addon_chips.h"
#include "feature_items/item_sheet_chip_wrap.h"
#include "toolkit/animated_height.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/empty_layout.h"
#include "toolkit/flow_layout.h"
#include "toolkit/painted_control.h"

namespace kavro {
namespace {

constexpr Millis kChange{300};
constexpr int kPadding = 16;

// The small dot before the title, and the chevron that turns half a turn as the card opens.
class HeadMarks : public QWidget {
 public:
  enum class Kind { dot, chevron };
  HeadMarks(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind), turn_(AnimationController::Config{kChange}) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kind == Kind::dot ? QSize(8, 8) : QSize(20, 20));
    turn_.setMotionScope(this);
    // Each step of the turn asks for a repaint, and paintEvent reads the angle from turn_ at that
    // moment.
    connect(&turn_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  }
  // The turn runs from 0 (closed) to 1 (open). Without animation the value is set at once, which
  // also gives a later animated call its starting point.
  void setTurned(bool on, bool animate) {
    if (!animate) {
      turn_.setValue(on ? 1.0 : 0.0);
    } else if (on) {
      turn_.animateTo(1.0, kChange, curves::easeInOut());
    } else {
      turn_.animateTo(0.0, kChange, curves::easeInOut());
    }
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KavroColors& c = KavroColors::of(this);
    if (kind_ == Kind::dot) {
      p.setPen(Qt::NoPen);
      p.setBrush(c.ink);
      p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
      return;
    }
    // With the origin moved to the centre, the icon turns about its own middle: a value of 0.5
    // draws it at 90 degrees. The 18-pixel icon box is therefore given relative to that centre,
    // from -9.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(180.0 * turn_.value());
    paintIconFor(this, p, QRectF(-9, -9, 18, 18), u"chevron.down", c.textSecondary);
  }

 private:
  Kind kind_;
  AnimationController turn_;
};

}  // namespace

// The head: one tap target that opens and closes the card.
class ItemSheetGroupCard::Head : public PaintedControl {
 public:
  explicit Head(ItemSheetGroupCard* card) : PaintedControl(card), column_(new QVBoxLayout(this)) {
    setPressedScale(1.0);
    column_->setContentsMargins(kPadding, 14, kPadding, 14);
    column_->setSpacing(6);
    // The raw card pointer holds because the head is the card's child. The toggle empties the
    // head's layout from inside this tap, but the head itself stays.
    setOnTap([card] {
      KavroHaptics::selection();
      card->toggleExpanded();
    });
  }
  QVBoxLayout* column() const { return column_; }

 protected:
  // The head paints nothing of its own, so the surface and highlight from the card's paintEvent
  // show behind its labels.
  void paintContent(QPainter&) override {}

 private:
  QVBoxLayout* column_;
};

// A required or highlighted group starts open. expanded_ reads the members, not the moved-from
// parameters, so inputs_ and options_ must stay declared before it in the class; shownExpanded_ in
// turn needs expanded_.
ItemSheetGroupCard::ItemSheetGroupCard(GroupCardInputs inputs, GroupCardActions actions, GroupCardOptions options,
                                       QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      actions_(std::move(actions)),
      options_(std::move(options)),
      expanded_(inputs_.group.required || options_.highlighted),
      shownExpanded_(expanded_) {
  auto* column = new QVBoxLayout(this);
  // The 2-pixel margin keeps the children off the outline, which is 2 pixels wide when the card is
  // highlighted.
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(0);
  head_ = new Head(this);
  column->addWidget(head_);
  bodyFrame_ = new AnimatedHeight(this, kChange, curves::easeInOut());
  body_ = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(kPadding, 0, kPadding, kPadding);
  bodyColumn->setSpacing(10);
  chips_ = new SearchableChipWrap(
      [this](QWidget* host, FlowLayout& wrap, const QString& search) { fillChips(host, wrap, search); }, body_);
  bodyColumn->addWidget(chips_);
  bodyFrame_->setChild(body_);
  // The card watches the frame's resizes to tell a new width from a step of the opening animation;
  // see eventFilter.
  bodyFrame_->installEventFilter(this);
  column->addWidget(bodyFrame_);
  if (options_.trailing) {
    auto* trailingBox = new QWidget(this);
    auto* box = new QVBoxLayout(trailingBox);
    box->setContentsMargins(kPadding, 0, kPadding, kPadding);
    box->addWidget(options_.trailing);
    column->addWidget(trailingBox);
  }
  // The order matters: rebuildHead also sets up the search box, so chips_ must exist by now, and
  // the body is placed last, without animation, so a new card appears at its final height.
  rebuildHead();
  rebuildChips();
  placeBody(false);
}

ItemSheetGroupCard::~ItemSheetGroupCard() = default;

QString ItemSheetGroupCard::tr(const char* key) {
  return trKey(*ref_.read(bridgeProvider), QString::fromLatin1(key));
}

// The body is not placed again here, so a group that becomes required later does not open the card
// by itself; that flag decides the open state in the constructor alone.
void ItemSheetGroupCard::setInputs(GroupCardInputs inputs) {
  inputs_ = std::move(inputs);
  rebuildHead();
  rebuildChips();
}

void ItemSheetGroupCard::setHighlighted(bool on) {
  const bool was = options_.highlighted;
  if (on == was) return;  // the sheet sets it on every rebuild; an unchanged card is not repainted
  options_.highlighted = on;
  if (on && !expanded_) toggleExpanded();
  update();
}

void ItemSheetGroupCard::toggleExpanded() {
  expanded_ = !expanded_;
  rebuildHead();
  placeBody(true);
}

void ItemSheetGroupCard::setSearchText(const QString& text) {
  chips_->setSearchText(text);
}

// tr() is not a const method, so this getter casts the const away to reach it.
QString ItemSheetGroupCard::summaryText() const {
  ItemSheetGroupCard* self = const_cast<ItemSheetGroupCard*>(this);
  return groupSummary(inputs_, self->tr("order.none_chosen"));
}

// Visibility is set before the frame is told, so that refresh or snap meets the body in its new
// state.
void ItemSheetGroupCard::placeBody(bool animate) {
  body_->setVisible(expanded_);
  if (animate) {
    bodyFrame_->refresh();
  } else {
    bodyFrame_->snap();
  }
}

void ItemSheetGroupCard::rebuildHead() {
  ++headRebuilds_;
  QVBoxLayout* column = head_->column();
  emptyLayout(column, Emptying::deleteNow);
  // The old chip has just been deleted with the row, so the pointer is cleared; it stays null for
  // a group that is not required. Callers must not keep requiredChip() across a rebuild.
  requiredChip_ = nullptr;
  const AddonGroup& group = inputs_.group;
  const bool picked = groupPicked(inputs_);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(new HeadMarks(HeadMarks::Kind::dot, head_));
  auto* title = new KavroClippedText(group.label.toUpper(), styleWith(KavroType::label(), {.weight = QFont::Bold}),
                                     head_);
  row->addWidget(title, 1);
  if (group.required) {
    requiredChip_ = new StatusChip(tr("order.required"), picked ? ChipTone::success : ChipTone::warning, head_);
    if (picked) requiredChip_->setIcon(QStringLiteral("checkmark"));
    requiredChip_->setObjectName(requiredChipKey(inputs_));
    row->addWidget(requiredChip_);
  }
  if (group.multi && group.maxPicks) {
    // "≤3" reads the same way in right-to-left.
    auto* most = new StatusChip(KavroFormat::ltr(QStringLiteral("≤") + QString::number(*group.maxPicks)),
                                ChipTone::neutral, head_);
    most->setObjectName(QStringLiteral("max-picks"));
    row->addWidget(most);
  }
  // size() counts the entries, not their sum: two entries with quantities 3 and 1 show 2.
  if (group.multi && picked) {
    auto* count = new StatusChip(QString::number(inputs_.quantities.size()), ChipTone::accent, head_);
    count->setObjectName(QStringLiteral("pick-count"));
    row->addWidget(count);
  }
  auto* chevron = new HeadMarks(HeadMarks::Kind::chevron, head_);
  // The chevron is a new widget on each rebuild, so it is first put where the old one stood and
  // then turned. Closing starts it at 1 and runs to 0; a rebuild from setInputs has both flags
  // equal and shows no turn.
  chevron->setTurned(shownExpanded_, false);
  chevron->setTurned(expanded_, true);
  shownExpanded_ = expanded_;
  row->addWidget(chevron);
  column->addLayout(row);

  if (options_.ruleText) {
    auto* rule = new KavroClippedText(*options_.ruleText, KavroType::label(), head_);
    rule->setColor(KavroColors::of(this).textSecondary);
    column->addWidget(rule);
  }
  if (!expanded_) {
    auto* summary = new KavroClippedText(summaryText(), KavroType::bodySm(), head_);
    summary->label().setOptions([] {
      TextOptions o;
      o.maxLines = 2;
      return o;
    }());
    summary->setObjectName(QStringLiteral("summary"));
    summary->setColor(KavroColors::of(this).textSecondary);
    column->addWidget(summary);
  }
  // Clicks on the labels and chips pass through to the head, which keeps the whole area one tap
  // target. This runs after the last child is added, or that child would take the clicks itself.
  for (QWidget* w : head_->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  markAccessibleButton(head_, group.label, true, std::nullopt, expanded_);

  // The search box follows the group's size.
  chips_->setSearch(cardHasSearch(group), tr("order.search_addons"));
}

int ItemSheetGroupCard::bodyHeight() const {
  return bodyFrame_->currentHeight();
}

bool ItemSheetGroupCard::hasSearch() const {
  return chips_->hasSearch();
}

int ItemSheetGroupCard::chipRebuilds() const {
  return chips_->rebuilds();
}

void ItemSheetGroupCard::rebuildChips() {
  chips_->rebuild();
}

// Called by the chip wrap with its current search text; the chips become children of host. The
// kind given by groupChips decides which chip is built and which actions it can reach.
void ItemSheetGroupCard::fillChips(QWidget* host, FlowLayout& wrap, const QString& search) {
  const bool multi = inputs_.group.multi;
  for (const ChipChoice& choice : groupChips(inputs_, search)) {
    // The id is copied because the tap handlers run long after the loop's choice is gone.
    const QString id = choice.addonId;
    QWidget* chip = nullptr;
    switch (choice.kind) {
      case ChipKind::unavailable:
        chip = new UnavailableChip(choice.name, choice.reason, host);
        break;
      case ChipKind::quantity:
        chip = new AddonQtyChip(
            choice.name, choice.priceMinor, choice.qty, options_.currency,
            [this, id] {
              if (actions_.onDecrement) actions_.onDecrement(id);
            },
            [this, id] {
              if (actions_.onIncrement) actions_.onIncrement(id);
            },
            host);
        break;
      case ChipKind::option:
        chip = new AddonOptionChip(choice.name, choice.priceMinor, choice.selected,
                                   multi ? AddonOptionChip::Lead::plus : AddonOptionChip::Lead::none,
                                   options_.currency,
                                   [this, id, multi] {
                                     // The action is looked up at tap time, and one that was not
                                     // supplied makes the tap do nothing.
                                     const auto& act = multi ? actions_.onToggle : actions_.onPick;
                                     if (act) act(id);
                                   },
                                   host);
        break;
    }
    if (options_.chipKeyOf) chip->setObjectName(options_.chipKeyOf(id));
    wrap.addWidget(chip);
  }
}

bool ItemSheetGroupCard::eventFilter(QObject* watched, QEvent* event) {
  // The chips wrap by width: a new width takes the body's new height at once, not as an animation.
  if (watched == bodyFrame_ && event->type() == QEvent::Resize) {
    auto* resize = static_cast<QResizeEvent*>(event);
    // Comparing widths leaves the height animation alone: going from 300×40 to 300×60 passes,
    // while 300 to 280 wide snaps. The event then goes on to the base class and is not swallowed.
    if (resize->oldSize().width() != resize->size().width()) bodyFrame_->snap();
  }
  return QWidget::eventFilter(watched, event);
}

void ItemSheetGroupCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  const bool lit = options_.highlighted;
  // The inset is half the pen width, so the stroke stays inside the widget: a 2-pixel pen needs
  // 1.0, a 1-pixel pen 0.5.
  const qreal inset = lit ? 1.0 : 0.5;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  p.setPen(QPen(lit ? c.ink : c.line, lit ? 2 : 1));
  p.setBrush(c.surface);
  p.drawRoundedRect(box, 18, 18);
  // The tint is a second pass over the surface fill, at 8 percent, so the surface colour still
  // shows through.
  if (lit) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c.ink, 0.08));
    p.drawRoundedRect(box, 18, 18);
  }
}

}  // namespace kavro
