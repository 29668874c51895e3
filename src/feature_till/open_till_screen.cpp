/*
 * Builds what a teller sees before a till is open and keeps it in step with two providers:
 * openTillProvider for the form's values, shellProvider for the lock and the user's own till.
 * Fixed children are made once, with empty labels; each rebuild() then fills in texts, values and
 * visibility, first through rebuildNow() once the widget is placed and later whenever a watched
 * state changes. Presses and typing go the other way, as calls on the notifier, and come back as a
 * new state. The page around the content takes its route away once the shell reports an own till.
 */
#include "feature_till/open_till_screen.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/tab_stack.h"
#include "feature_till/open_till_state.h"
#include "feature_till/till_notices.h"
#include "feature_till/till_pieces.h"
#include "feature_till/till_sync.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/keyed_children.h"
#include "toolkit/navigator.h"

namespace kavro {

namespace {

// The suggested amount is appended to this, so a suggestion of 5000 gives the key
// "till.opening_amount.5000". A different suggestion is a different key, and that is what makes
// KeyedChildren build another field.
const QString kAmountKeyPrefix = QStringLiteral("till.opening_amount.");

}  // namespace

// ---- the notices -------------------------------------------------------------------------------------

OpenTillNotices::OpenTillNotices(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("till.open_notices"));
  stretchedColumn(this, 12);
  strip_ = new TillSyncStrip(false, this);
  layout()->addWidget(strip_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Makes, updates or deletes the two optional panels to match the state. Both are held by QPointer,
// which turns null when its widget is deleted, so a null pointer here means the panel has to be
// made.
void OpenTillNotices::rebuild() {
  const OpenTillState state = ref_.watch(openTillProvider);
  auto* column = static_cast<QVBoxLayout*>(layout());
  if (state.elsewhere) {
    if (elsewhere_) {
      elsewhere_->set(*state.elsewhere, state.canForceClose, state.forceClosing);
    } else {
      elsewhere_ = new TillElsewherePanel(
          *state.elsewhere, state.canForceClose, state.forceClosing,
          [this](const QString& reason) {
            // The press does not wait for the result: success clears `elsewhere` in the state,
            // which brings the next rebuild to the delete below; a failure comes back as the error
            // in the opening form.
            launch(ref_.notifier(openTillProvider).forceCloseElsewhere(reason), "force close elsewhere");
          },
          this);
      column->insertWidget(0, elsewhere_);
    }
  } else {
    // Deleting null does nothing, so this also covers the rebuilds where no panel was up.
    delete elsewhere_;
  }
  // A notice that counts no bills is treated like no notice at all.
  if (state.notice && state.notice->billCount() > 0) {
    if (openBills_) {
      openBills_->setNotice(*state.notice);
    } else {
      openBills_ = new OpenBillsNoticeBanner(*state.notice, this);
      // Keeps the order elsewhere panel, open bills, sync strip. With the panel up it holds index
      // 0 and the banner goes to 1; without it the banner takes 0, and a panel inserted at 0 later
      // pushes the banner down to 1.
      column->insertWidget(elsewhere_ ? 1 : 0, openBills_);
    }
  } else {
    delete openBills_;
  }
}

// ---- the opening form --------------------------------------------------------------------------------

OpeningForm::OpeningForm(KavroTextController* reason, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), reason_(reason) {
  setObjectName(QStringLiteral("till.opening_form"));
  auto* column = stretchedColumn(this, 8);
  header_ = new KavroSectionHeader(QString());
  column->addWidget(header_);
  amount_ = new KeyedChildren(0);
  suggestion_ = new KavroSummaryLine({});
  suggestion_->setObjectName(QStringLiteral("till.suggested"));
  reasonField_ = new KavroField(reason_, {.kind = KavroFieldKind::note, .glyph = KavroGlyph::alertCircle});
  reasonField_->setObjectName(QStringLiteral("till.opening_reason"));
  hint_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textSecondary);
  error_ = new NoticeBanner(QString(), ChipTone::danger);
  error_->setIcon(QStringLiteral("exclamationmark.circle"));
  error_->setObjectName(QStringLiteral("till.opening_error"));
  open_ = new KavroButton(QString(), [this] {
    // The reason is read from the controller at the moment of the press, since the typed text is
    // not part of the form's state.
    launch(ref_.notifier(openTillProvider).submit(reason_->text()), "open till");
  });
  open_->setObjectName(QStringLiteral("till.open_button"));
  open_->setGlyph(KavroGlyph::lock);
  switch_ = new KavroButton(
      QString(), [this] { launch(ref_.notifier(openTillProvider).signOut(), "switch teller"); },
      KavroButtonVariant::ghost);
  switch_->setObjectName(QStringLiteral("till.switch_teller"));
  auto* card = new KavroCard({amount_, suggestion_, reasonField_, hint_, error_, open_, switch_}, 12);
  growsWithText(card);
  column->addWidget(card);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Looks the field up on each call, because a new suggestion replaces it and a stored pointer would
// go stale. Null while no field has been made.
KavroAmountField* OpeningForm::amountField() const {
  const QStringList keys = amount_->keys();
  return keys.isEmpty() ? nullptr : static_cast<KavroAmountField*>(amount_->childFor(keys.first()));
}

// Watches both the form's state and the shell, whose currency the amounts are shown in. The amount
// field is the one child that may be replaced here; the others are updated in place.
void OpeningForm::rebuild() {
  const OpenTillState state = ref_.watch(openTillProvider);
  const QString currency = shellCurrency(ref_.watch(shellProvider));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  header_->setLabel(tr("till.opening_cash"));
  // A new suggestion makes the field anew, prefilled from the state; otherwise it keeps its typing.
  auto* amount = static_cast<KavroAmountField*>(amount_->show({kAmountKeyPrefix + QString::number(state.suggestedMinor), [this, state, currency] {
                   // Runs only when the key is new, with the state captured at that moment. If
                   // 5000 is suggested while the amount is 0, the state already holds 5000 for
                   // both and the field opens with it; if 3000 was typed first, the new field
                   // shows 3000. An amount of 0 is passed as no value, so the field starts empty.
                   return new KavroAmountField(
                       {.value = state.openingMinor == 0 ? std::nullopt : std::optional(state.openingMinor),
                        .currency = currency,
                        .onChanged = [this](qint64 amount) { ref_.notifier(openTillProvider).setAmount(amount); },
                        .autofocus = true});
                 }}));
  amount->setName(tr("till.opening_cash"));
  suggestion_->setData({.label = tr("till.suggested_from_close"),
                        .amount = state.suggestedMinor,
                        .currency = currency,
                        .tone = KavroTone::accent});
  suggestion_->setVisible(state.suggestedMinor > 0);
  const bool reasonNeeded = state.reasonNeeded();
  reasonField_->setHint(tr("till.opening_reason_label"));
  reasonField_->setAccessibleName(tr("till.opening_reason_label"));
  // With a suggestion the field may come and go as the amount is typed: its room stays, so "Open till"
  // does not move under a finger on its way to it.
  QSizePolicy policy = reasonField_->sizePolicy();
  // Without a suggestion no reason can be needed, so the hidden field gives up its room.
  policy.setRetainSizeWhenHidden(state.suggestedMinor >= 1);
  reasonField_->setSizePolicy(policy);
  reasonField_->setVisible(reasonNeeded);
  hint_->setText(reasonNeeded ? tr("till.opening_reason_hint") : tr("till.opening_hint"));
  // The text is touched only when there is an error; otherwise the banner is just hidden and its
  // old text does not show.
  if (state.error) error_->setText(state.error->of(*core));
  error_->setVisible(state.error.has_value());
  open_->setLabel(tr("till.open_button"));
  open_->setBusy(state.busy);
  // While the till is open on another device, opening here is blocked; the button comes back when
  // `elsewhere` is cleared, for example by a force close.
  open_->setButtonEnabled(!state.elsewhere);
  switch_->setLabel(tr("till.switch_teller"));
}

// ---- the switch-teller card --------------------------------------------------------------------------

SwitchPersonOnly::SwitchPersonOnly(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("till.switch_only"));
  button_ = new KavroButton(QString(), [this] {
    launch(ref_.notifier(openTillProvider).signOut(), "switch teller");
  });
  button_->setObjectName(QStringLiteral("till.switch_only.button"));
  button_->setGlyph(KavroGlyph::signOut);
  stretchedColumn(this, 0)->addWidget(new KavroCard(button_));
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void SwitchPersonOnly::rebuild() {
  // The watched value itself is not used: openTillProvider is autoDispose, and the sign-out behind
  // the button goes through its notifier.
  ref_.watch(openTillProvider);  // the holder lives while the card shows
  button_->setLabel(trKey(*bridge(ref_), QStringLiteral("till.switch_teller")));
}

// ---- the content -------------------------------------------------------------------------------------

OpenTillScreen::OpenTillScreen(QWidget* footer, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      reason_(new KavroTextController(QString(), this)),
      scroll_(new QScrollArea(this)),
      column_(new QWidget),
      lock_(new TillLockNotice(TillLockView({.canOpen = true}))),
      notices_(new OpenTillNotices),
      form_(new OpeningForm(reason_)),
      switchOnly_(new SwitchPersonOnly),
      footer_(footer) {
  // The form is built with reason_, so reason_ has to stay declared before form_ in the class:
  // members are initialised in the order of declaration, not of this list.
  setObjectName(QStringLiteral("till.open_screen"));
  stretchedColumn(this, 0)->addWidget(scroll_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // Scrolled by touch and wheel; no bar on a touch screen.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* column = stretchedColumn(column_, 16);
  column->setContentsMargins(0, 16, 0, 24);  // the page frame gives the gutters
  column->addWidget(lock_);
  column->addWidget(notices_);
  column->addWidget(form_);
  column->addWidget(switchOnly_);
  if (footer_) column->addWidget(footer_);
  // Takes up the spare height, so short content stays at the top of the viewport.
  column->addStretch(1);
  // Comes after the column's layout is in place, which QScrollArea expects of the widget it is
  // given. The scroll area owns column_ from here on.
  scroll_->setWidget(column_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void OpenTillScreen::rebuild() {
  const ShellState shell = ref_.watch(shellProvider);
  // With the user's own till open this shows nothing: the tab and the page move on.
  if (shell.ownTill) {
    // Hiding the scroll area hides all the content at once while the children keep their state;
    // the show() further down brings it back if the own till goes away.
    scroll_->hide();
    return;
  }
  ref_.select(openTillProvider, [](const OpenTillState& s) { return std::pair(s.online, s.authPaused); });
  scroll_->show();
  lock_->setLock(shell.lock);
  lock_->setVisible(shell.lock.locked());
  // A lock the core could not report stays locked; the notice offers to read it again.
  if (shell.lockUnread) {
    lock_->setRetry(trKey(*bridge(ref_), QStringLiteral("common.retry")),
                    [this] { ref_.notifier(shellProvider).refresh(); });
  } else {
    // The notice lives across rebuilds, so a retry set by an earlier one has to be taken off once
    // the lock has been read.
    lock_->setRetry(QString(), nullptr);
  }
  // An unlocked shell gives the form whatever canOpen() says. A locked one gives the form, below
  // the lock notice, only when canOpen() is true, and otherwise the switch card. Exactly one of
  // the two is visible.
  const bool mayOpen = shell.lock.canOpen() || !shell.lock.locked();
  form_->setVisible(mayOpen);
  switchOnly_->setVisible(!mayOpen);
}

// ---- the page ----------------------------------------------------------------------------------------

OpenTillPage::OpenTillPage(QWidget* parent) : QWidget(parent), ref_(this, [] {}) {
  // The page has no rebuild work, hence the empty callback above; it reacts to the shell through
  // the listener set up below.
  setObjectName(QStringLiteral("open-till-page"));
  stretchedColumn(this, 0);
  whenPlaced(this, [this] {
    // Made here and not in the constructor, so screen() is null until the page has been placed.
    screen_ = new OpenTillScreen();
    layout()->addWidget(new KavroPageScaffold(
        screen_, {.contentWidth = KavroContentWidth::form,
                  .frameBody = true,
                  .title = trKey(*ref_.read(bridgeProvider), QStringLiteral("sell.open_till"))}));
    ref_.listen(shellProvider, [this](const ShellState& shell) {
      if (shell.ownTill) leaveIfOpen();
    });
    // The listener reports changes; this check covers a till that was already open when the page
    // was placed. It waits for the frame to end so the route is not taken away in the middle of
    // placing, and the token covers a page that is gone by then.
    clock().postFrame([this, alive = ref_.alive()] {
      if (alive) leaveIfOpen();
    });
  });
}

// Takes the page's route away at most once. Both the listener and the post-frame check may call
// it, in either order.
void OpenTillPage::leaveIfOpen() {
  if (left_ || !ref_.read(shellProvider).ownTill) return;
  Route* route = Route::of(this);
  // Returning before left_ is set keeps the page able to leave on a later shell change, when its
  // route is active.
  if (!route || !route->isActive()) return;
  // Set before the navigator is called, so a shell change arriving during the pop cannot pop a
  // second route.
  left_ = true;
  Navigator* navigator = route->navigator();
  if (route->isCurrent()) {
    navigator->pop();
  } else {
    // Covered by another route: taken out from under it, the route on top stays.
    navigator->removeRoute(route);
  }
}

}  // namespace kavro
