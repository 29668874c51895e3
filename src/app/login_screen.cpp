/*
 * Chooses between the PIN form and the setup form from the device configuration, and keeps the PIN
 * form in step with the sign-in state. LoginScreen has its scaffold build a new form when the
 * route or configuration version changes; other updates stay inside the existing form. TellerForm
 * creates its widgets in the constructor but starts watching providers in wire(), once
 * `whenPlaced` calls it. From then on rebuild() refreshes texts and the PIN entry, and a rise in
 * the failure count starts an animation that moves the inner column sideways.
 */
#include "app/login_screen.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/device_setup.h"
#include "app/pin_pad.h"
#include "app/reconfigure_panel.h"
#include "state/wiring.h"
#include "app_core/core_access.h"
#include "app_core/auth_state.h"
#include "app_core/seams.h"
#include "app_core/shell_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/brand_panel.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/animation_controller.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"

namespace kavro {

NotifierProvider<SignedInHereNotifier> signedInHereProvider;

bool SignedInHereNotifier::build(Ref& ref) {
  ref.listen(shellProvider, [this](const ShellState& shell) {
    // Without a session there is nothing to record, and once the flag is set it stays as it is.
    // `remember_` therefore runs at the change from false to true, not at later sign-ins.
    if (!shell.session || state()) return;
    setState(true);
    if (remember_) remember_();
  });
  return before_;
}

Provider<std::function<QWidget*(bool showMark, QWidget* parent)>> deviceSetupFormProvider([](Ref&) {
  return std::function<QWidget*(bool, QWidget*)>(&makeDeviceSetupForm);
});

namespace {

constexpr std::chrono::milliseconds kShakeDuration{300};
constexpr std::chrono::seconds kPinWaitTick{1};

// The form's column layout has zero spacing, so its gaps are fixed-height widgets of their own.
QWidget* spacer(int height, QWidget* parent) {
  auto* gap = new QWidget(parent);
  gap->setFixedHeight(height);
  return gap;
}

}  // namespace

QWidget* makeDeviceSetupForm(bool showMark, QWidget* parent) {
  return new DeviceSetupForm(showMark, parent);
}

void openReconfigureSheet(QWidget* context) {
  launch(showReconfigureSheet(context), "reconfigure sheet");
}

// Scales `t` to 0..5, takes the whole part as the segment and the rest as the position within it.
// For t = 0.1 that is segment 0 at one half, so -4; for t = 0.3 it is segment 1 at one half,
// midway between -8 and 8, so 0.
double shakeOffset(double t) {
  static constexpr std::array<double, 6> kStops{0, -8, 8, -6, 6, 0};
  const double clamped = std::clamp(t, 0.0, 1.0);
  const double scaled = clamped * 5;
  // At t = 1 the floor is 5, which would make `part + 1` read past the six stops. Held at 4,
  // `within` becomes 1 and the result is the last stop, 0.
  const int part = std::min(4, int(std::floor(scaled)));
  const double within = scaled - part;
  return kStops[part] + (kStops[part + 1] - kStops[part]) * within;
}

// ---- teller form --------------------------------------------------------------------------------

TellerForm::TellerForm(bool showMark, QWidget* parent)
    : QWidget(parent), shake_(std::make_unique<AnimationController>()) {
  setObjectName(QStringLiteral("login.teller"));
  // The column is a bare child and the form itself has no layout, so place() can shift it without
  // a layout putting it back. In return, the size hints below have to be forwarded by hand.
  column_ = new QWidget(this);
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  if (showMark) {
    auto* mark = new KavroSymbol(56, 1.0, column_);
    mark->setObjectName(QStringLiteral("login.mark"));
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addWidget(spacer(32, column_));
  }
  TextOptions centred;
  centred.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  title_ = new KavroClippedText(QString(), styleWith(KavroType::h1(), {.size = 28, .letterSpacing = -0.5}), column_);
  title_->setObjectName(QStringLiteral("login.title"));
  title_->label().setOptions(centred);
  subtitle_ = new KavroClippedText(QString(), KavroType::body(), column_);
  TextOptions twoLines = centred;
  twoLines.maxLines = 2;
  subtitle_->label().setOptions(twoLines);
  column->addWidget(title_);
  column->addWidget(spacer(4, column_));
  column->addWidget(subtitle_);
  column->addWidget(spacer(12, column_));

  branch_ = new StatusChip(QString(), ChipTone::accent, column_);
  branch_->setObjectName(QStringLiteral("login.branch"));
  branch_->setIcon(QStringLiteral("building.2"));
  column->addWidget(branch_, 0, Qt::AlignHCenter);
  column->addWidget(spacer(4, column_));
  reconfigure_ = new KavroButton(QString(), {}, KavroButtonVariant::ghost, KavroButtonSize::compact, column_);
  reconfigure_->setObjectName(QStringLiteral("login.reconfigure"));
  reconfigure_->setAction([this] { ref_.read(reconfigureSheetProvider)(this); });
  column->addWidget(reconfigure_, 0, Qt::AlignHCenter);
  column->addWidget(spacer(32, column_));

  entry_ = new PinEntry(QStringLiteral("login"), [this] { submit(); }, column_);
  column->addWidget(entry_);
  column->addWidget(spacer(8, column_));
  // A tap anywhere on the form leaves the keyboard's digits with the entry.
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(entry_);
  hint_ = new KavroClippedText(QString(), styleWith(KavroType::label(), {.weight = QFont::Medium}), column_);
  hint_->label().setOptions(twoLines);
  column->addWidget(hint_);

  shake_->setDuration(kShakeDuration);
  // Each animation step lays the column out again at its new offset.
  connect(shake_.get(), &AnimationController::valueChanged, this, [this] { place(); });

  applyColors();
  whenPlaced(this, [this] { wire(); });
}

void TellerForm::wire() {
  ref_.listen(authProvider, [this](const AuthState* previous, const AuthState& next) {
    // Only a rise counts: 2 to 3 shakes, a reset from 3 to 0 does not. Without a previous state
    // there is nothing to compare, so failures from before the form existed do not shake it.
    if (previous && next.failCount > previous->failCount) shake();
  });
  // The wait is read once after the first frame, then every second while it lasts.
  clock().postFrame([this, alive = ref_.alive()] {
    // The form may be gone before the frame callback runs, hence the token.
    if (alive) runReported("PIN wait", [this] { ref_.notifier(authProvider).tickPinWait(); });
  });
  // The timer keeps running after a wait ends, but it calls the notifier only while seconds
  // remain. A wait that begins later is thus counted down without starting a new timer.
  tick_ = clock().every(kPinWaitTick, [this] {
    if (ref_.read(authProvider).pinWaitSeconds > 0)
      runReported("PIN wait", [this] { ref_.notifier(authProvider).tickPinWait(); });
  });
  ref_.rebuildNow();
}

// Defined here because the header only forward-declares AnimationController, and destroying the
// unique_ptr needs the complete type.
TellerForm::~TellerForm() = default;

// Runs again when a watched provider changes, so it must only update the existing widgets and
// never create new ones.
void TellerForm::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const AuthState auth = ref_.watch(authProvider);
  // A new device has no one to welcome back.
  title_->setText(trKey(*core, ref_.watch(signedInHereProvider) ? QStringLiteral("login.welcome_back")
                                                                 : QStringLiteral("login.welcome")));
  subtitle_->setText(trKey(*core, QStringLiteral("login.subtitle")));
  const std::optional<QString> name = readOr(
      std::optional<QString>(), [&] { return core->deviceConfig().branchName(); }, "sign-in branch name");
  const QString trimmed = name.value_or(QString()).trimmed();
  // A name that could not be read, is missing or holds nothing but spaces falls back to the
  // generic branch label.
  branch_->setLabel(trimmed.isEmpty() ? trKey(*core, QStringLiteral("login.branch")) : trimmed);
  reconfigure_->setLabel(trKey(*core, QStringLiteral("login.reconfigure")));
  // Reconfiguring is locked while a sign-in is in progress.
  reconfigure_->setButtonEnabled(!auth.busy);

  entry_->render(auth, *core, true);
  hint_->setText(trKey(*core, QStringLiteral("login.pin_hint")));
  // New texts can change the height the column needs, so the parent layout is told, and the
  // column, which no layout manages, is placed again.
  updateGeometry();
  place();
}

void TellerForm::applyColors() {
  const KavroColors& colors = KavroColors::of(this);
  title_->setColor(colors.text);
  subtitle_->setColor(colors.textSecondary);
  hint_->setColor(colors.textMuted);
}

void TellerForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The colours were copied into the labels, so they have to be set again when the palette
  // changes.
  if (event->type() == QEvent::PaletteChange) applyColors();
}

void TellerForm::submit() {
  launch(ref_.notifier(authProvider).signInTeller(), "teller sign-in");
}

void TellerForm::shake() {
  KavroHaptics::warning();
  shake_->forward(0.0);
}

double TellerForm::shakeValue() const {
  return shakeOffset(shake_->value());
}

void TellerForm::place() {
  // Only the x position moves; width and height stay those of the form, so the text does not wrap
  // differently during a shake. The offset is 0 at both ends of the animation, which leaves the
  // column aligned at rest.
  column_->setGeometry(QRect(int(std::lround(shakeValue())), 0, width(), height()));
}

bool TellerForm::handleKey(QKeyEvent* event) {
  return entry_->handleKey(event);
}

void TellerForm::keyPressEvent(QKeyEvent* event) {
  // Keys sent to the form rather than to the entry that holds the focus.
  if (!entry_->takeKey(event)) QWidget::keyPressEvent(event);
}

void TellerForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void TellerForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Digits typed right after the form appears go to the entry without a click first.
  entry_->setFocus(Qt::OtherFocusReason);
}

QSize TellerForm::sizeHint() const {
  return column_->sizeHint();
}
QSize TellerForm::minimumSizeHint() const {
  return column_->minimumSizeHint();
}
int TellerForm::heightForWidth(int width) const {
  // Without height-for-width in the column's layout the plain size hint stands in, since
  // hasHeightForWidth() is true regardless.
  return column_->layout()->hasHeightForWidth() ? column_->layout()->heightForWidth(width)
                                                : column_->sizeHint().height();
}

// ---- the screen ---------------------------------------------------------------------------------

LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("login.screen"));
  // The scaffold receives a builder instead of a finished form, so that it can ask for another one
  // later.
  scaffold_ = new AuthSplitScaffold(
      [this](bool showMark, QWidget* parent) { return buildForm(showMark, parent); }, 0.55, 400, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void LoginScreen::rebuild() {
  // Selecting just the route and the version keeps other changes, such as the PIN wait counting
  // down, from reaching the comparison below.
  const AppRoute route = ref_.select(shellProvider, [](const ShellState& s) { return s.route; });
  const qint64 version = ref_.select(authProvider, [](const AuthState& s) { return s.configVersion; });
  const std::pair<int, qint64> now{int(route), version};
  // The first run only records the pair. After that, an equal pair keeps the current form, and a
  // difference in either half replaces it.
  if (shown_ && *shown_ != now) scaffold_->rebuildForm();
  shown_ = now;
}

// Uses read, not watch: the builder subscribes to nothing, and a new form comes through rebuild().
QWidget* LoginScreen::buildForm(bool showMark, QWidget* parent) {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const std::optional<DeviceConfigView> config =
      readOr(std::optional<DeviceConfigView>(), [&] { return std::optional(core->deviceConfig()); },
             "sign-in device config");
  // The PIN form needs a readable configuration with a non-empty branch and no reconfiguration
  // under way. If reading fails, `config` is empty and the setup form is shown; a device with a
  // branch that is being reconfigured gets the setup form too.
  const bool bound = config && config->branchId() && !config->branchId()->isEmpty() && !config->reconfiguring();
  if (bound) return new TellerForm(showMark, parent);
  return ref_.read(deviceSetupFormProvider)(showMark, parent);
}

}  // namespace kavro
