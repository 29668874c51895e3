/*
 * Gives a settings sheet its common frame: a titled header with a close button, a banner for a
 * refused write, and a scrolled body holding the widgets handed in. Texts wait until the frame is
 * placed; from then on rebuild() follows the settings state's write error. That error is shared
 * with the settings page, so the frame clears any leftover before its first fill.
 */
#include "feature_settings/settings_sheet_pieces.h"

#include <QScrollArea>

#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "feature_settings/settings_state.h"
#include "state/wiring.h"

namespace kavro {

SettingsSheetFrame::SettingsSheetFrame(const QString& titleKey, const QList<QWidget*>& children, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), titleKey_(titleKey) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  header_ = new KavroHeader(QString());
  column->addWidget(header_);
  column->addSpacing(16);
  banner_ = new NoticeBanner(QString(), ChipTone::danger);
  banner_->setObjectName(QStringLiteral("settings.write_error"));
  banner_->setIcon(QStringLiteral("exclamationmark.triangle"));
  banner_->setAction([this] { ref_.notifier(settingsProvider).clearWriteError(); });
  // The box carries the 12 of space under the banner, so hiding the box removes the gap too. That
  // is why rebuild() switches the banner's parent and not the banner.
  auto* bannerBox = new QWidget();
  auto* bannerColumn = new QVBoxLayout(bannerBox);
  bannerColumn->setContentsMargins(0, 0, 0, 12);
  bannerColumn->addWidget(banner_);
  column->addWidget(bannerBox);
  bannerBox->hide();

  auto* scroll = new QScrollArea();
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);  // the sheet's surface shows through
  auto* body = new QWidget();
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 24);
  bodyColumn->setSpacing(16);
  // Adding a child to the layout makes body its parent, so the frame owns the widgets from here
  // on.
  for (QWidget* child : children) bodyColumn->addWidget(child);
  bodyColumn->addStretch(1);
  scroll->setWidget(body);
  // Has to come after setWidget(), which turns the body's background filling on.
  body->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  placeInsets();
  whenPlaced(this, [this] {
    // A refusal of an act made elsewhere (another sheet, the page) is not this sheet's to show.
    if (ref_.read(settingsProvider).writeError) ref_.notifier(settingsProvider).clearWriteError();
    const QString close = trKey(*bridge(ref_), QStringLiteral("common.close"));
    header_->setActions({new KavroHeaderAction(KavroGlyph::close, [this] { KavroSheet::close(this); }, close)});
    ref_.rebuildNow();
  });
}

void SettingsSheetFrame::rebuild() {
  const std::optional<UiText> error = ref_.select(settingsProvider, [](const SettingsState& s) { return s.writeError; });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  header_->setTitle(trKey(*core, titleKey_));
  // The text is set only when there is an error; otherwise the old one stays in the hidden box.
  if (error) banner_->setText(error->of(*core));
  banner_->parentWidget()->setVisible(error.has_value());
}

void SettingsSheetFrame::placeInsets() {
  const int side = layoutOf(this) == KavroLayout::tablet ? 24 : 16;
  // The bottom is 0 because the body ends with its own 24, which scrolls along with the content.
  layout()->setContentsMargins(side, 16, side, 0);
}

void SettingsSheetFrame::resizeEvent(QResizeEvent* event) {
  placeInsets();
  QWidget::resizeEvent(event);
}

}  // namespace kavro
