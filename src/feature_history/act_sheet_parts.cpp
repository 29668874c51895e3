/*
 * Holds the shared parts of sheets that act on an order: the follow-up after an act, a yes-or-no
 * reading of how a sheet closed, and the frame the content sits in. The hooks refresh the shell,
 * bump the drawer tick and count the settled act. ActSheetFrame puts header, content, error banner
 * and buttons into one scrolled column, and addButtons comes last because it also places the
 * banner.
 */
#include "feature_history/act_sheet_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/reauth_request.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/page.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/flow_layout.h"

namespace kavro {

NotifierProvider<OrderActBookkeepingNotifier> orderActBookkeepingProvider;

OrderActHooks OrderActBookkeepingNotifier::hooks() {
  OrderActHooks hooks;
  // A hook may be called after this notifier is gone, so the `alive` token is checked before
  // anything is reached through `this`.
  hooks.settled = [this, alive = alive()] {
    if (!alive) return;
    ref().notifier(shellProvider).refresh();
    ref().notifier(drawerTickProvider).bump();
    // The number only has to differ from the last one, so that those watching the provider see
    // each settled act.
    setState(state() + 1);
  };
  hooks.reauthenticate = [this, alive = alive()] {
    if (!alive) return;
    // Without a session there is nobody to sign in again, so no request is raised.
    if (ref().read(shellProvider).session) ref().notifier(reauthRequestProvider).bump();
  };
  return hooks;
}

QCoro::Task<bool> sheetClosedWithTrue(QCoro::Task<std::optional<bool>> shown) {
  const std::optional<bool> result = co_await std::move(shown);
  // A sheet dismissed without an answer counts as false.
  co_return result.value_or(false);
}

QString tabCurrency(const ShellState& shell) { return shell.session ? shell.session->currency() : QString(); }

MutedText::MutedText(QWidget* parent) : KavroClippedText(QString(), KavroType::bodySm(), parent) {
  TextOptions options;
  options.maxLines = 12;
  options.alignment = Qt::AlignLeading | Qt::AlignTop;
  label().setOptions(options);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void MutedText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(KavroColors::of(this).textMuted);
  label().paint(p, QRectF(rect()));
}

ActSheetFrame::ActSheetFrame(QWidget* parent)
    : QWidget(parent),
      header_(new KavroHeader(QString(), this)),
      scroll_(new QScrollArea(this)),
      body_(new QWidget),
      column_(new QVBoxLayout(body_)),
      error_(new NoticeBanner(QString(), ChipTone::danger, body_)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  column_->setContentsMargins(16, 0, 16, 16);
  column_->setSpacing(16);
  // Adding the header to the column moves it from the frame to `body_`, so it scrolls with the
  // content.
  column_->addWidget(header_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(body_);
  body_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll_);
  error_->setObjectName(QStringLiteral("act-sheet.error"));
  error_->setIcon(QStringLiteral("exclamationmark.triangle"));
  error_->hide();
}

QWidget* ActSheetFrame::chipWrap(const QList<KavroChip*>& chips) {
  auto* box = new QWidget(body_);
  auto* flow = new FlowLayout(8, 8, box);
  for (KavroChip* chip : chips) flow->addWidget(chip);
  return box;
}

// Presence decides, not content: an empty but present text still shows the banner, and only none
// hides it.
void ActSheetFrame::showError(const std::optional<QString>& text) {
  error_->setText(text.value_or(QString()));
  error_->setVisible(text.has_value());
}

void ActSheetFrame::addButtons(KavroButton* cancel, KavroButton* confirm) {
  column_->addWidget(error_);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(cancel, 1);
  row->addWidget(confirm, 1);
  column_->addLayout(row);
}

int ActSheetFrame::heightForWidth(int width) const {
  // Asks the content's layout, not the scroll area, so that a hugging sheet gets the full height.
  QLayout* layout = body_->layout();
  return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

QSize ActSheetFrame::sizeHint() const { return QSize(520, heightForWidth(520)); }

}  // namespace kavro
