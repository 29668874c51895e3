/*
 * Builds the device-setup form and the kitchen-account page on one pattern: the constructor makes
 * the widgets with empty texts, the first rebuild waits until the form is placed, and rebuild()
 * then fills in texts and visibility. Taps launch calls on the authProvider notifier and do not
 * change the widgets with the outcome themselves; the setup form watches the resulting AuthState
 * and shows one of three views, code entry, manager sign-in or branch choice. Colours take a
 * separate path through applyColors(), which runs at construction and again on a palette change.
 */
#include "app/device_setup.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "app/auth_scaffold.h"
#include "state/wiring.h"
#include "app_core/core_access.h"
#include "app_core/auth_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/brand_panel.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

// The optional separates a read that fell back from a real configuration. Both callers treat the
// empty result as a device without a branch, so a failed read hides something instead of stopping
// the rebuild.
std::optional<DeviceConfigView> deviceConfigOf(KavroBridge& core, const char* where) {
  return readOr(std::optional<DeviceConfigView>(), [&] { return std::optional(core.deviceConfig()); }, where);
}

// Makes a label with neither text nor colour: rebuild() has to supply the first and applyColors()
// the second. The parent owns it.
KavroClippedText* centredText(const KavroTextStyle& style, int maxLines, QWidget* parent) {
  auto* text = new KavroClippedText(QString(), style, parent);
  TextOptions options;
  options.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  options.maxLines = maxLines;
  text->label().setOptions(options);
  return text;
}

}  // namespace

// ---- device setup -----------------------------------------------------------------------------------

DeviceSetupForm::DeviceSetupForm(bool showMark, QWidget* parent)
    : QWidget(parent),
      codeText_(std::make_unique<KavroTextController>()),
      emailText_(std::make_unique<KavroTextController>()),
      passwordText_(std::make_unique<KavroTextController>()) {
  setObjectName(QStringLiteral("setup.form"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  if (showMark) {
    auto* mark = new KavroSymbol(56, 1.0, this);
    mark->setObjectName(QStringLiteral("setup.mark"));
    column->addWidget(mark, 0, Qt::AlignHCenter);
  }
  auto* heading = new QWidget(this);
  auto* headingColumn = new QVBoxLayout(heading);
  headingColumn->setContentsMargins(0, 0, 0, 8);
  headingColumn->setSpacing(4);
  title_ = centredText(
      styleWith(KavroType::h2(), {.size = 24, .weight = QFont::ExtraBold, .letterSpacing = -0.4}), 2, heading);
  title_->setObjectName(QStringLiteral("setup.title"));
  desc_ = centredText(styleWith(KavroType::bodySm(), {.weight = QFont::Medium}), 3, heading);
  headingColumn->addWidget(title_);
  headingColumn->addWidget(desc_);
  column->addWidget(heading);

  // The card adds no spacing of its own, because showBranches() separates the rows with hairlines.
  branches_ = new KavroCard(nullptr, this);
  branches_->setObjectName(QStringLiteral("setup.branches"));
  branches_->setFlush(true);
  branches_->setSpacing(0);
  column->addWidget(branches_);

  // Submitting the field takes the same path as the main button does in the code way. It has the
  // autofocus because codeWay_ starts out true.
  code_ = new KavroField(codeText_.get(),
                         KavroFieldOptions{.kind = KavroFieldKind::code,
                                           .icon = QStringLiteral("lock.open"),
                                           .onSubmitted = [this](const QString&) { activate(); },
                                           .autofocus = true},
                         this);
  code_->setObjectName(QStringLiteral("setup.code"));
  column->addWidget(code_);

  // E-mail and password share this container, so a single setVisible() in rebuild() switches both
  // and the gap between them.
  manager_ = new QWidget(this);
  auto* managerColumn = new QVBoxLayout(manager_);
  managerColumn->setContentsMargins(0, 0, 0, 0);
  managerColumn->setSpacing(16);
  email_ = new KavroField(emailText_.get(),
                          KavroFieldOptions{.kind = KavroFieldKind::email, .icon = QStringLiteral("envelope")},
                          manager_);
  email_->setObjectName(QStringLiteral("setup.email"));
  password_ = new KavroField(passwordText_.get(),
                             KavroFieldOptions{.kind = KavroFieldKind::password,
                                               .icon = QStringLiteral("lock"),
                                               .onSubmitted = [this](const QString&) { authenticate(); }},
                             manager_);
  password_->setObjectName(QStringLiteral("setup.password"));
  email_->setNextFocus(password_);
  managerColumn->addWidget(email_);
  managerColumn->addWidget(password_);
  column->addWidget(manager_);

  banner_ = new NoticeBanner(QString(), ChipTone::danger, this);
  banner_->setObjectName(QStringLiteral("setup.banner"));
  banner_->setIcon(QStringLiteral("exclamationmark.circle"));
  column->addWidget(banner_);

  // One button serves both ways. codeWay_ is read when the button is tapped, not when it is built,
  // so switchMode() has nothing to reconnect.
  main_ = new KavroButton(
      QString(),
      [this] {
        if (codeWay_)
          activate();
        else
          authenticate();
      },
      KavroButtonVariant::primary, KavroButtonSize::regular, this);
  main_->setObjectName(QStringLiteral("setup.main"));
  main_->setIcon(QStringLiteral("arrow.right.circle"));
  column->addWidget(main_);
  switch_ = new KavroButton(QString(), [this] { switchMode(); }, KavroButtonVariant::ghost,
                            KavroButtonSize::compact, this);
  switch_->setObjectName(QStringLiteral("setup.switch"));
  column->addWidget(switch_, 0, Qt::AlignHCenter);
  cancel_ = new KavroButton(
      QString(), [this] { launch(ref_.notifier(authProvider).cancelReconfigure(), "cancel device setup"); },
      KavroButtonVariant::ghost, KavroButtonSize::regular, this);
  cancel_->setObjectName(QStringLiteral("setup.cancel"));
  column->addWidget(cancel_, 0, Qt::AlignHCenter);

  applyColors();
  // Until the form is placed no rebuild has run, so texts are empty and the three views have not
  // yet been told apart.
  whenPlaced(this, [this] { wire(); });
}

DeviceSetupForm::~DeviceSetupForm() = default;

void DeviceSetupForm::wire() {
  ref_.rebuildNow();
}

// Derives the whole view from the sign-in state, codeWay_ and the device configuration, and can
// run any number of times. busyShown_ holds the busy value of the previous pass, which is how the
// start and the end of an attempt are recognised.
void DeviceSetupForm::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const AuthState auth = ref_.watch(authProvider);
  const std::optional<DeviceConfigView> config = deviceConfigOf(*core, "device setup config");
  const auto text = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const bool pick = auth.phase == SetupPhase::pickBranch;
  // The branch choice overrides the chosen way: with codeWay_ true in the pickBranch phase, pick
  // is true and code false, so the code field and the manager fields are both hidden. codeWay_
  // itself keeps its value for when the phase ends.
  const bool code = codeWay_ && !pick;

  title_->setText(text(pick ? "setup.choose_branch" : code ? "setup.activate_title" : "setup.title"));
  desc_->setText(text(pick ? "setup.choose_branch_desc" : code ? "setup.activate_desc" : "setup.desc"));

  branches_->setVisible(pick);
  if (pick) showBranches(auth.branches);
  code_->setVisible(code);
  manager_->setVisible(!pick && !code);
  code_->setHint(text("setup.activation_code"));
  email_->setHint(text("setup.email"));
  password_->setHint(text("setup.password"));
  // A field disabled during an attempt loses the keyboard; it gets it back when the attempt ends.
  if (auth.busy && !busyShown_) {
    // Has to run before the next loop disables the fields, while hasFocus() still tells which one
    // the user was in.
    for (KavroField* field : {code_, email_, password_})
      if (field->input()->hasFocus()) refocus_ = field;
  }
  // Stands between the two focus steps on purpose: a disabled widget cannot take the focus, so the
  // fields must be enabled again before refocus_ gets it back.
  for (KavroField* field : {code_, email_, password_}) field->setFieldEnabled(!auth.busy);
  // The visibility test matters when the attempt changed the view: if a manager's sign-in leads to
  // the branch choice, the password field is hidden by now and must not be given the keyboard.
  if (!auth.busy && busyShown_ && refocus_ && refocus_->isVisible()) refocus_->setFocus(Qt::OtherFocusReason);
  // Forgotten after each attempt, so that a later one started from elsewhere does not send the
  // focus to an old field.
  if (!auth.busy) refocus_.clear();
  busyShown_ = auth.busy;

  banner_->setVisible(auth.error.has_value());
  if (auth.error) banner_->setText(auth.error->of(*core));

  main_->setVisible(!pick);
  main_->setLabel(text(code ? "setup.activate" : "setup.continue"));
  main_->setBusy(auth.busy);
  switch_->setVisible(!pick);
  switch_->setLabel(text(code ? "setup.use_manager_login" : "setup.use_code"));
  switch_->setButtonEnabled(!auth.busy);

  // A failed read, a missing id and an empty id all count as not bound. A new device on the code
  // view therefore has no cancel button, while one that still has a branch id does.
  const bool stillBound = config && config->branchId() && !config->branchId()->isEmpty();
  cancel_->setVisible(pick || stillBound);
  cancel_->setLabel(text("setup.cancel"));
  // Not while a bind runs: a cancel would bind the old branch again, and whichever answer came last
  // would decide the device's branch.
  cancel_->setButtonEnabled(!auth.busy);
  // Showing and hiding whole groups changes the height the form needs, so the surrounding layout
  // is told to ask again.
  updateGeometry();
}

void DeviceSetupForm::showBranches(const QList<BranchView>& branches) {
  // A rebuild caused by a busy change or an error brings the same list, and then the rows stay as
  // they are. shownBranches_ starts without a value, which differs even from an empty list, so the
  // first call always goes through.
  if (shownBranches_ == branches) return;
  shownBranches_ = branches;
  // Removes just the direct children of the two kinds added below and leaves the card's other
  // children alone. findChildren() returns its own list, so deleting during the loop does not
  // disturb it.
  for (QWidget* old : branches_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<KavroListRow*>(old) || dynamic_cast<KavroHairline*>(old)) delete old;
  }
  for (qsizetype i = 0; i < branches.size(); ++i) {
    // The line goes before every row but the first: three branches give three rows and two
    // hairlines.
    if (i > 0) branches_->addChild(new KavroHairline(true, branches_));
    // The tap handler captures this copy, since it runs long after the reference to the list has
    // gone out of scope.
    const BranchView branch = branches.at(i);
    auto* row = new KavroListRow(
        KavroListRowData{.variant = KavroListRowVariant::nav,
                         .title = branch.name(),
                         .glyph = KavroGlyph::tag,
                         .onTap =
                             [this, branch] {
                               KavroHaptics::impact();
                               launch(ref_.notifier(authProvider).bindBranch(branch), "bind branch");
                             }},
        branches_);
    row->setObjectName(QStringLiteral("setup.branch.") + branch.branchId());
    branches_->addChild(row);
  }
}

void DeviceSetupForm::activate() {
  launch(ref_.notifier(authProvider).activateDevice(codeText_->text()), "device activation");
}

void DeviceSetupForm::authenticate() {
  // Enter in the password field gets here without passing the main button, so its busy state alone
  // would not stop a second attempt.
  if (ref_.read(authProvider).busy) return;
  // The password goes to the core and leaves the form when the attempt ends, whatever its outcome.
  launchFor(this, ref_.notifier(authProvider).authenticateManager(emailText_->text(), passwordText_->text()),
            [this] { passwordText_->clear(); }, "manager sign-in");
}

void DeviceSetupForm::switchMode() {
  codeWay_ = !codeWay_;
  // A refused code says nothing about the manager's sign-in, nor the other way round.
  ref_.notifier(authProvider).clearError();
  // codeWay_ is a plain member that no provider announces, so the form asks for its own rebuild.
  // It comes before setFocus() so that the code field is already visible when it takes the
  // keyboard.
  ref_.rebuildNow();
  if (codeWay_) code_->setFocus(Qt::OtherFocusReason);
}

void DeviceSetupForm::applyColors() {
  const KavroColors& colors = KavroColors::of(this);
  title_->setColor(colors.text);
  desc_->setColor(colors.textSecondary);
}

void DeviceSetupForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The labels were handed concrete colours, so a new palette does not reach them until they are
  // set again.
  if (event->type() == QEvent::PaletteChange) applyColors();
}

// ---- kitchen account --------------------------------------------------------------------------------

KitchenAccountScreen::KitchenAccountScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("kitchen.screen"));
  // The screen is only a frame: the scaffold calls this factory with its own choice of showMark,
  // and all content and state live in the form.
  auto* scaffold = new AuthSplitScaffold(
      [](bool showMark, QWidget* parent) { return new KitchenAccountForm(showMark, parent); }, 0.5, 480, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold);
}

KitchenAccountForm::KitchenAccountForm(bool showMark, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("kitchen.form"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  if (showMark) {
    auto* mark = new KavroSymbol(56, 1.0, this);
    mark->setObjectName(QStringLiteral("kitchen.mark"));
    column->addWidget(mark, 0, Qt::AlignHCenter);
  }
  auto* words = new QVBoxLayout;
  words->setSpacing(8);
  words->addWidget(
      new KavroIconBadge(QStringLiteral("fork.knife"), 56, 28, &KavroColors::inkSoft, &KavroColors::ink, {}, this), 0,
      Qt::AlignHCenter);
  title_ = centredText(styleWith(KavroType::h1(), {.size = 26, .letterSpacing = 0}), 2, this);
  desc_ = centredText(styleWith(KavroType::bodySm(), {.weight = QFont::Medium}), 4, this);
  words->addWidget(title_);
  words->addWidget(desc_);
  // The chip sits 4 lower than the column's spacing alone would put it.
  chipBox_ = new QWidget(this);
  auto* chipColumn = new QVBoxLayout(chipBox_);
  // The 8 of the words column plus this 4 puts the chip 12 below the description. The margin
  // belongs to chipBox_, so hiding the box takes it away together with the chip.
  chipColumn->setContentsMargins(0, 4, 0, 0);
  branch_ = new StatusChip(QString(), ChipTone::info, chipBox_);
  branch_->setObjectName(QStringLiteral("kitchen.branch"));
  branch_->setIcon(QStringLiteral("building.2"));
  chipColumn->addWidget(branch_, 0, Qt::AlignHCenter);
  words->addWidget(chipBox_);
  column->addLayout(words);
  // The form does not navigate after signing out; it only launches the call.
  signOut_ = new KavroButton(QString(), [this] { launch(ref_.notifier(authProvider).signOut(), "sign out"); },
                             KavroButtonVariant::primary, KavroButtonSize::regular, this);
  signOut_->setObjectName(QStringLiteral("kitchen.sign_out"));
  signOut_->setIcon(QStringLiteral("rectangle.portrait.and.arrow.right"));
  column->addWidget(signOut_);
  applyColors();
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void KitchenAccountForm::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  title_->setText(trKey(*core, QStringLiteral("kitchen.use_app")));
  desc_->setText(trKey(*core, QStringLiteral("kitchen.use_app_desc")));
  const std::optional<DeviceConfigView> config = deviceConfigOf(*core, "kitchen account config");
  // A name of " Centre " becomes "Centre". A failed read, a missing name and one made of blanks
  // all end as an empty string, which hides the chip box below instead of showing an empty chip.
  const QString name = config ? config->branchName().value_or(QString()).trimmed() : QString();
  branch_->setLabel(name);
  chipBox_->setVisible(!name.isEmpty());
  signOut_->setLabel(trKey(*core, QStringLiteral("home.sign_out")));
  updateGeometry();
}

void KitchenAccountForm::applyColors() {
  const KavroColors& colors = KavroColors::of(this);
  title_->setColor(colors.text);
  desc_->setColor(colors.textMuted);
}

void KitchenAccountForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // As in the setup form, the colours are stored in the labels and have to be applied again.
  if (event->type() == QEvent::PaletteChange) applyColors();
}

}  // namespace kavro
