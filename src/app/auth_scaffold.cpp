/*
 * Lays out a form either alone or beside a brand panel, choosing by the width available. The
 * constructor puts a responsive host inside a page scaffold, and the host's callback passes its
 * width to arrange(), which replaces the whole content whenever the split changes or a rebuild is
 * forced. The caller's builder makes the form anew each time, inside a scroll column. The brand
 * panel fills itself separately, once it is placed, and again when its watched state or the layout
 * direction changes.
 */
#include "app/auth_scaffold.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/brand_panel.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "state/wiring.h"

namespace kavro {
namespace {

// The centred, padded, width-limited scroll column a form stands in; the form is built inside it.
QWidget* formColumn(const AuthSplitScaffold::FormBuilder& build, bool showMark, qreal maxWidth, QWidget* parent,
                    QWidget** form) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(QStringLiteral("auth.form.column"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Taller than a phone, the form scrolls by the finger as every page does, with no strip beside it.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The inner widget follows the viewport's size, which gives the stretches around the form room
  // to centre it; content taller than the viewport still scrolls.
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* inner = new QWidget;
  inner->setAutoFillBackground(false);
  scroll->setWidget(inner);
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(32, 48, 32, 48);
  column->setSpacing(0);
  column->addStretch(1);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addStretch(1);
  *form = build ? build(showMark, inner) : nullptr;
  // With no builder, or one that returns null, the column stays empty and form() gives null.
  if (*form) {
    (*form)->setMaximumWidth(int(maxWidth));
    (*form)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The weight of 1000 against 1 on each side lets the form take nearly all the width until its
    // maximum stops it. In a row 600 wide with a maximum of 400, the remaining 200 is shared as
    // 100 on each side.
    row->addWidget(*form, 1000);
  }
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
  return scroll;
}

}  // namespace

AuthSplitScaffold::AuthSplitScaffold(FormBuilder form, qreal brandShare, qreal formMaxWidth, QWidget* parent)
    : QWidget(parent), formBuilder_(std::move(form)), brandShare_(brandShare), formMaxWidth_(formMaxWidth) {
  auto* responsive = new ResponsiveBuilder(
      [this](ResponsiveBuilder* self, const ResponsiveInfo& info) { arrange(self, info.maxWidth, false); });
  host_ = responsive;
  auto* hostLayout = new QVBoxLayout(responsive);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  auto* page = new KavroPageScaffold(responsive, KavroPageOptions{.safeTop = true}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
}

void AuthSplitScaffold::rebuildForm() {
  // Before the first arrange() there is nothing to replace, and that first pass calls the builder
  // anyway.
  if (built_) arrange(host_, host_->width(), true);
}

void AuthSplitScaffold::arrange(QWidget* host, qreal width, bool force) {
  const bool split = width >= kSplitWidth;
  // Resizing on one side of the limit keeps the form and whatever was typed in it; going from 759
  // to 760 builds a new one.
  if (built_ && split == split_ && !force) return;
  built_ = true;
  split_ = split;
  // The old form goes with its content, so pointers taken from form() earlier are no longer valid.
  delete content_;
  content_ = new QWidget(host);
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  host->layout()->addWidget(content_);
  if (split) {
    // Rounded because a product can fall just under the whole number: 0.29 * 100 would truncate to
    // 28, while rounding gives 29 and leaves 71 for the form.
    const int brand = int(std::lround(brandShare_ * 100));
    // The shares alone decide the widths, whatever either side would like.
    auto* panel = new BrandPanel(content_);
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(panel, brand);
    QWidget* column = formColumn(formBuilder_, false, formMaxWidth_, content_, &form_);
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(column, 100 - brand);
  } else {
    row->addWidget(formColumn(formBuilder_, true, formMaxWidth_, content_, &form_), 1);
  }
  content_->show();
}

BrandPanel::BrandPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("auth.brand"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  whenPlaced(this, [this] {
    wired_ = true;
    ref_.rebuildNow();
  });
}

// A direction change before wiring is skipped, since the first rebuild() reads the direction
// itself.
bool BrandPanel::event(QEvent* event) {
  // The lockup is drawn for the page's direction (the Arabic one starts at the right).
  if (event->type() == QEvent::LayoutDirectionChange && wired_) rebuild();
  return QWidget::event(event);
}

void BrandPanel::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  delete panel_;
  panel_ = new KavroBrandPanel(trKey(*core, QStringLiteral("brand.headline")),
                               trKey(*core, QStringLiteral("brand.tagline")),
                               trKey(*core, QStringLiteral("brand.footer")), isRightToLeft(), this);
  layout()->addWidget(panel_);
}

}  // namespace kavro
