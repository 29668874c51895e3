/*
 * Shows an item's optional fields as tappable chips and draws the centred toggle row. Data enters
 * through setFields, which stores the fields and picks and then rebuilds the chip wrap, whose
 * callback runs fill with the current search text. A tap only reports the field's id through
 * onToggle_; a chip's checked state comes from selected_, so the owner has to call setFields again
 * to change it.
 */
#include "feature_items/item_sheet_optionals.h"

#include <QBoxLayout>
#include <QPainter>

#include <cmath>

#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/cards.h"
#include "design_system/control_row.h"
#include "design_system/icons.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_items/item_sheet_addon_chips.h"
#include "feature_items/item_sheet_chip_wrap.h"
#include "feature_items/item_sheet_chips.h"
#include "toolkit/flow_layout.h"
#include "toolkit/text_painter.h"
#include "toolkit/text_scaler.h"

namespace kavro {

OptionalsSection::OptionalsSection(QString currency, std::function<void(const QString& id)> onToggle, QWidget* parent)
    : QWidget(parent), currency_(std::move(currency)), onToggle_(std::move(onToggle)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  header_ = new KavroSectionHeader(QString(), this);
  column->addWidget(header_);
  chips_ = new SearchableChipWrap(
      [this](QWidget* host, FlowLayout& wrap, const QString& search) { fill(host, wrap, search); }, this);
  column->addWidget(chips_);
  // No fields have arrived yet; from here on setFields decides the visibility.
  setVisible(false);
}

OptionalsSection::~OptionalsSection() = default;

void OptionalsSection::setFields(QList<OptionalFieldView> fields, QStringList selected) {
  fields_ = std::move(fields);
  selected_ = std::move(selected);
  setVisible(!fields_.isEmpty());
  // The old header and chips stay untouched while hidden; the next list that is not empty replaces
  // them.
  if (fields_.isEmpty()) return;
  KavroBridge& core = *ref_.read(bridgeProvider);
  header_->setLabel(trKey(core, QStringLiteral("order.optionals")));
  chips_->setSearch(optionalsHaveSearch(fields_.size()), trKey(core, QStringLiteral("order.search_addons")));
  chips_->rebuild();
}

void OptionalsSection::fill(QWidget* host, FlowLayout& wrap, const QString& search) {
  for (const OptionalFieldView& field : visibleOptionals(fields_, selected_, search)) {
    // Copied into the tap handler by value, because the field reference lasts only for this turn
    // of the loop.
    const QString id = field.id();
    wrap.addWidget(new AddonOptionChip(field.name(), field.priceMinor(), selected_.contains(id),
                                       AddonOptionChip::Lead::check, currency_,
                                       [this, id] {
                                         if (onToggle_) onToggle_(id);
                                       },
                                       host));
  }
}

namespace {

constexpr qreal kToggleIcon = 14;
constexpr qreal kToggleGap = 6;

KavroTextStyle toggleStyle() {
  return TextScaler::apply(styleWith(KavroType::bodySm(), {.weight = QFont::DemiBold}));
}

}  // namespace

ShowAllToggle::ShowAllToggle(bool showAll, const QString& label, std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent), showAll_(showAll), label_(label) {
  new TactileScale(this, true, 0.97);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The haptic plays on each tap, even when no action was handed in.
  setOnTap([fn = std::move(onTap)] {
    KavroHaptics::selection();
    if (fn) fn();
  });
  setAccessibleName(label_);
  markAccessibleButton(this, label_, true);
}

// Adds icon, gap, text and 24 spare pixels: a label 80.3 wide gives 14 + 6 + 80.3 + 24 = 124.3,
// rounded up to 125. The 1e6 limit keeps the label from wrapping while it is measured.
QSize ShowAllToggle::sizeHint() const {
  TextOptions one;
  const qreal text = TextPainter::measure(label_, toggleStyle(), 1e6, one).size.width();
  return {int(std::ceil(kToggleIcon + kToggleGap + text + 24)), 44};
}

void ShowAllToggle::paintContent(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = KavroColors::of(this).ink;
  TextOptions one;
  one.direction = layoutDirection();
  const KavroTextStyle style = toggleStyle();
  // In a row narrower than the hint the text gives way, while icon and gap keep their size.
  const qreal textWidth = std::min<qreal>(TextPainter::measure(label_, style, 1e6, one).size.width(),
                                          width() - kToggleIcon - kToggleGap);
  const qreal total = kToggleIcon + kToggleGap + textWidth;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Icon and text are centred as one block. At width 125 with text 80.3 wide the block takes 100.3
  // and starts at 12.35, so the text starts at 32.35. Right to left, the text starts at 12.35 and
  // the icon at 98.65.
  const qreal start = (width() - total) / 2;
  const qreal iconX = rtl ? start + total - kToggleIcon : start;
  const qreal textX = rtl ? start : start + kToggleIcon + kToggleGap;
  paintIconFor(this, p, QRectF(iconX, height() / 2.0 - kToggleIcon / 2, kToggleIcon, kToggleIcon),
               showAll_ ? u"chevron.up" : u"plus", ink);
  p.setPen(ink);
  TextPainter::paint(p, QRectF(textX, 0, textWidth, height()), label_, style, one);
}

}  // namespace kavro
