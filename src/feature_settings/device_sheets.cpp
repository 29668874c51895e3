/*
 * Builds the device, diagnostics and legal sheets of the settings, with the rules their fields and
 * figures follow. Widgets are made without words in the constructors; once placed, a sheet can
 * reach the core, fills in its texts and, where its figures change, repeats that in rebuild().
 * Edits go to the settings notifier or the orientation controller, and the widgets then follow the
 * state those report. Reads from the core go through readOr with a fallback, so one failed figure
 * does not stop the others from showing.
 */
#include "feature_settings/device_sheets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app_core/core_access.h"
#include "app_core/kitchen_routing.h"
#include "app_core/orientation.h"
#include "app_core/realtime_signals.h"
#include "app_core/seams.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/kds.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/segmented.h"
#include "design_system/sheet.h"
#include "feature_settings/page_pieces.h"
#include "feature_settings/settings_sheet_pieces.h"
#include "feature_settings/settings_state.h"
#include "records/device_rules.h"
#include "records/sync_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/empty_layout.h"

#ifndef KAVRO_LEGAL_HOST
#error "KAVRO_LEGAL_HOST names the product's legal host"
#endif

namespace kavro {

namespace {

// Shown where there is no value to give: no branch name, no port, no LAN link, or a server address
// that cannot be read.
const QString kDash = QStringLiteral("\u2014");

// Three peers read as the label, a colon and 3. A count that cannot be read is shown as 0.
QString lanPeersText(KavroBridge& core) {
  const quint32 peers = readOr(quint32(0), [&] { return core.lanPeerCount(); }, "lan peers");
  return trKey(core, QStringLiteral("settings.lan_peers")) + QStringLiteral(": ") + KavroFormat::ltr(QString::number(peers));
}

// Opens the sheet that make builds and finishes when it closes. The sheet's answer is dropped,
// since these sheets apply their changes while they are open.
template <class Show>
QCoro::Task<> openSheet(QWidget* context, Show make, SheetSize size) {
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(context, std::move(make), SheetOptions{.size = size});
  co_await std::move(shown);
}

}  // namespace

// ---- rules ---------------------------------------------------------------------------------------------

bool acceptsDeviceCode(const QString& text) {
  // Compiled once and shared by later calls. The star lets an empty code through, and lower case
  // passes as well, since deviceCodeOf is what raises the letters.
  static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9-]*$"));
  return text.size() <= kDeviceCodeMaxLength && allowed.match(text).hasMatch();
}

// Raises the text to capitals, then keeps plain letters, digits and hyphens: "ab 1_c" becomes
// "AB1C". The length is checked before each character is added, so dropped characters do not use
// up the limit. Running it on its own result changes nothing, which onCodeChanged relies on.
QString deviceCodeOf(const QString& typed) {
  QString code;
  for (const QChar c : typed.toUpper()) {
    if (code.size() == kDeviceCodeMaxLength) break;
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-') code += c;
  }
  return code;
}

// Gives the dash unless the text has both a scheme and a host; a bare host name parses as a path,
// so it counts as unreadable. User details, query and fragment are removed before display, as any
// of them may carry credentials, while the port and path stay.
QString shownServerAddress(const QString& baseUrl) {
  const QUrl url(baseUrl.trimmed());
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return kDash;
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// The figure has no sign, so a clock 7 minutes behind and one 7 minutes ahead read alike. The
// warning starts at 5: 4 minutes off is stated plainly, 5 warns.
ClockLine clockLine(KavroBridge& core, qint32 skewMinutes) {
  if (skewMinutes == 0) return {trKey(core, QStringLiteral("settings.clock_ok")), false};
  // Widened before abs because the lowest 32-bit value has no positive counterpart in 32 bits.
  const qint64 off = std::abs(qint64(skewMinutes));
  const QString figure = KavroFormat::ltr(QString::number(off));
  return {trKey(core, QStringLiteral("settings.minutes_off")).replace(QStringLiteral("{minutes}"), figure), off >= 5};
}

// A step that would pass a limit stops exactly on it: 0.2 below the maximum, a step of 0.5 gives
// the maximum. The row's buttons compare against the same limits, so that exact landing is what
// turns them off.
double steppedThreshold(double inches, double step) {
  return std::clamp(inches + step, kThresholdMin, kThresholdMax);
}

// The path must bring its own leading slash, as nothing is put between it and the host. The host
// macro has to be a string literal for QStringLiteral to accept it.
QString legalPageAddress(const QString& path) {
  return QStringLiteral("https://") + QStringLiteral(KAVRO_LEGAL_HOST) + path;
}

// ---- the device sheet ----------------------------------------------------------------------------------

DeviceSheet::DeviceSheet(QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      code_(new KavroTextController(QString(), this)),
      hub_(new KavroTextController(QString(), this)) {
  setObjectName(QStringLiteral("device-sheet"));
  pageColumn(this, 0);
  error_ = new NoticeBanner(QString(), ChipTone::warning);
  error_->setIcon(QStringLiteral("exclamationmark.circle"));
  error_->setObjectName(QStringLiteral("device.error"));
  codeHeader_ = new KavroSectionHeader(QString());
  // Not the code kind: its filter would rewrite a code stored before the rule. The rule applies to
  // what is typed (onCodeChanged).
  codeField_ = new KavroField(code_, {.kind = KavroFieldKind::text,
                                      .glyph = KavroGlyph::tag,
                                      .onChanged = [this](const QString& text) { onCodeChanged(text); },
                                      .onSubmitted = [this](const QString&) { saveCode(); }});
  codeField_->setObjectName(QStringLiteral("device.code"));
  saveCode_ = new KavroButton(QString(), [this] { saveCode(); }, KavroButtonVariant::secondary);
  saveCode_->setObjectName(QStringLiteral("device.code_save"));
  saveCode_->setButtonSize(KavroButtonSize::compact);
  // Off until onCodeChanged sees a code that differs from the stored one.
  saveCode_->setButtonEnabled(false);
  codeCaption_ = new SettingsCaption();
  branch_ = new KavroSummaryLine({});
  branch_->setObjectName(QStringLiteral("device.branch"));
  lanHeader_ = new KavroSectionHeader(QString());
  hubField_ = new KavroField(hub_, {.kind = KavroFieldKind::url,
                                    .glyph = KavroGlyph::wifi,
                                    .onChanged = [this](const QString& text) {
                                      // Stored as it is edited, without a button of its own,
                                      // unlike the code, which waits for its button or a submit.
                                      launch(ref_.notifier(settingsProvider).setLanHub(text), "lan hub");
                                    },
                                    .keyboardType = KavroKeyboardType::url});
  hubField_->setObjectName(QStringLiteral("device.hub"));
  lanCaption_ = new SettingsCaption();
  link_ = new KavroSummaryLine({});
  link_->setObjectName(QStringLiteral("device.link"));
  port_ = new KavroSummaryLine({});
  port_->setObjectName(QStringLiteral("device.port"));
  discovery_ = new KavroSummaryLine({});
  discovery_->setObjectName(QStringLiteral("device.discovery"));
  lastError_ = new KavroSummaryLine({});
  lastError_->setObjectName(QStringLiteral("device.last_error"));
  retrying_ = new SettingsCaption();
  retrying_->setObjectName(QStringLiteral("device.retrying"));
  // The opener is looked up when the button is pressed, not when the sheet is built, and gets this
  // sheet as its context.
  reconfigure_ = new KavroButton(
      QString(), [this] { ref_.read(reconfigureSheetProvider)(this); }, KavroButtonVariant::secondary);
  reconfigure_->setObjectName(QStringLiteral("device.reconfigure"));
  reconfigure_->setGlyph(KavroGlyph::settings);
  layout()->addWidget(new SettingsSheetFrame(
      QStringLiteral("settings.device"),
      {error_, codeHeader_, codeField_, saveCode_, codeCaption_, branch_, lanHeader_, hubField_, lanCaption_, link_, port_,
       discovery_, lastError_, retrying_, reconfigure_}));
  whenPlaced(this, [this] {
    // Seeded once: what is typed stays while the LAN figures are read again around it. A code stored
    // earlier outside the rule is shown as it is.
    const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
    // Raised around setText so that a change reported by the field while it is being filled is not
    // taken for typing; otherwise a stored code outside the rule would be corrected before anyone
    // touched it.
    seeding_ = true;
    savedCode_ = readOr(QString(), [&] { return core->deviceCode(); }, "device code");
    code_->setText(savedCode_);
    seeding_ = false;
    hub_->setText(ref_.read(settingsProvider).config.lanHub().value_or(QString()));
    // The LAN status is read straight from the core, not watched, so this repeat every 3 seconds
    // is what brings a new link, port or error into view.
    tick_ = clock().every(Millis{3000}, [this] { rebuild(); });
    ref_.rebuildNow();
  });
}

DeviceSheet::~DeviceSheet() = default;

// Compares the cleaned code, not the raw text, with the stored one, so typing a stored "AB1" in
// lower case leaves the button off. The corrected text passes deviceCodeOf unchanged, so putting
// it in the field does not lead to another correction.
void DeviceSheet::onCodeChanged(const QString& text) {
  if (seeding_) return;
  const QString code = deviceCodeOf(text);
  if (code != text) {
    // Put right once the field has taken this edit.
    clock().microtask([self = QPointer<DeviceSheet>(this), code] {
      if (self) self->code_->setText(code);
    });
  }
  saveCode_->setButtonEnabled(code != savedCode_);
}

// Reached from the button and from a submit in the field, so it cleans the text itself: a submit
// may come before the correction has reached the field. An emptied field is passed on as an empty
// code like any other.
void DeviceSheet::saveCode() {
  const QString code = deviceCodeOf(code_->text());
  if (code == savedCode_) return;
  // The remembered code moves only when the store succeeds. After a failure it still differs, so
  // the button stays on for another try.
  if (ref_.notifier(settingsProvider).setDeviceCode(code)) savedCode_ = code;
  saveCode_->setButtonEnabled(code != savedCode_);
}

// Runs on changes of the settings and on the timer. It must not set the text of the code or hub
// field, or it would wipe out what is being typed every few seconds.
void DeviceSheet::rebuild() {
  const std::optional<UiText> error = ref_.select(settingsProvider, [](const SettingsState& s) { return s.error; });
  const DeviceConfigView config = ref_.select(settingsProvider, [](const SettingsState& s) { return s.config; });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  error_->setVisible(error.has_value());
  if (error) error_->setText(error->of(*core));
  codeHeader_->setLabel(tr("settings.device_code"));
  codeField_->setHint(tr("settings.device_code_hint"));
  saveCode_->setLabel(tr("settings.device_code_save"));
  codeCaption_->setText(tr("settings.device_code_caption"));
  branch_->setData({.label = tr("login.branch"), .value = config.branchName().value_or(kDash)});
  lanHeader_->setLabel(tr("settings.lan"));
  hubField_->setHint(tr("settings.lan_hub_hint"));
  lanCaption_->setText(tr("settings.lan_caption"));

  const LanStatusView none({});
  // A status that cannot be read falls back to an empty view, so the rest of the sheet is still
  // filled.
  const LanStatusView lan = readOr(none, [&] { return core->lanStatus(); }, "lan status");
  if (lan.active()) {
    link_->setData({.label = tr("settings.lan_active"), .value = lanPeersText(*core), .tone = KavroTone::success});
    // The link can be active without a port to report, and the dash then takes its place.
    port_->setData({.label = tr("settings.lan_port"),
                    .value = lan.port() ? KavroFormat::ltr(QString::number(*lan.port())) : kDash});
    QStringList modes;
    // The rules give text keys, not words, so each is translated before joining. With no key the
    // line says so in muted text.
    for (const QString& key : device::lanDiscoveryKeys(lan)) modes << trKey(*core, key);
    discovery_->setData({.label = tr("settings.lan_discovery"),
                         .value = modes.isEmpty() ? tr("settings.lan_discovery_none") : modes.join(QStringLiteral(" · ")),
                         .muted = modes.isEmpty()});
  } else {
    link_->setData({.label = tr("settings.lan_offline"), .value = kDash});
  }
  // Port and discovery are given new data only while the link is active, so they are hidden
  // otherwise; left visible, they would go on showing the figures of the last active link.
  port_->setVisible(lan.active());
  discovery_->setVisible(lan.active());
  // An error kept from earlier is not shown once the link is active. The warning and the retry
  // caption appear and vanish together.
  const bool showsError = !lan.active() && lan.lastError().has_value();
  lastError_->setVisible(showsError);
  retrying_->setVisible(showsError);
  if (showsError) {
    lastError_->setData({.label = tr("settings.lan_last_error"), .value = *lan.lastError(), .tone = KavroTone::warning});
    retrying_->setText(tr("settings.lan_retrying"));
  }
  reconfigure_->setLabel(tr("settings.reconfigure"));
}

// ---- the orientation rows ------------------------------------------------------------------------------

OrientationModeRow::OrientationModeRow(OrientationController& controller, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { follow(); }), controller_(controller) {
  // Lets a person pick the orientation mode. A press goes to the controller, and the marked button
  // is set from the controller's mode, so changes made elsewhere show here as well. The controller
  // is held by reference and must outlive the row.
  setObjectName(QStringLiteral("diagnostics.orientation_mode"));
  auto* column = pageColumn(this, 8);
  label_ = new KavroRoleText(QString(), KavroType::body(), &KavroColors::textMuted);
  segments_ = new KavroSegmented<OrientationMode>(
      {}, controller_.mode(), [this](const OrientationMode& mode) { controller_.setMode(mode); },
      KavroSegmentStyle::buttons, false);
  column->addWidget(label_);
  column->addWidget(segments_);
  // Passing this as the context ends the connection when the row is destroyed.
  connect(&controller_, &OrientationController::changed, this, [this] { follow(); });
  whenPlaced(this, [this] {
    const std::shared_ptr<KavroBridge> core = bridge(ref_);
    const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
    label_->setText(tr("settings.orientation"));
    segments_->setItems({{OrientationMode::device, tr("settings.orientation_follow"), QStringLiteral("orientation.device"), {}},
                         {OrientationMode::portrait, tr("settings.orientation_portrait"), QStringLiteral("orientation.portrait"), {}},
                         {OrientationMode::landscape, tr("settings.orientation_landscape"), QStringLiteral("orientation.landscape"), {}}});
    // The buttons have only just been made, so the current mode is marked on them again.
    follow();
  });
}

void OrientationModeRow::follow() {
  segments_->setValue(controller_.mode());
}

OrientationFlipRow::OrientationFlipRow(OrientationController& controller, QWidget* parent)
    : QWidget(parent), ref_(this, [] {}) {
  // The press handler refers to the controller itself, which must therefore live as long as the
  // button. The rebuild callback is empty, so the words are set once, when the row is placed.
  setObjectName(QStringLiteral("diagnostics.flip"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  hint_ = new KavroRoleText(QString(), KavroType::body(), &KavroColors::textMuted);
  button_ = new KavroButton(
      QString(), [&controller] { controller.flip(); }, KavroButtonVariant::secondary, KavroButtonSize::compact);
  button_->setGlyph(KavroGlyph::refresh);
  row->addWidget(hint_, 1);
  row->addWidget(button_);
  whenPlaced(this, [this] {
    const std::shared_ptr<KavroBridge> core = bridge(ref_);
    hint_->setText(trKey(*core, QStringLiteral("settings.flip_screen_hint")));
    button_->setLabel(trKey(*core, QStringLiteral("settings.flip_screen")));
  });
}

TabletThresholdRow::TabletThresholdRow(OrientationController& controller, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { follow(); }), controller_(controller) {
  // Shows the tablet threshold between a minus and a plus button. A press asks the controller for
  // its current value, steps it by half an inch within the limits and hands it back; the figure is
  // then redrawn by follow() when the controller reports the change.
  setObjectName(QStringLiteral("diagnostics.threshold"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  label_ = new KavroRoleText(QString(), KavroType::body(), &KavroColors::textMuted);
  // Copied into both button handlers, so it outlives the constructor. It captures only the row's
  // pointer and reads the threshold at each press, never a value remembered from building.
  const auto step = [this](double by) {
    controller_.setTabletThresholdInches(steppedThreshold(controller_.tabletThresholdInches(), by));
  };
  minus_ = new KavroButton(
      QString(), [step] { step(-0.5); }, KavroButtonVariant::secondary, KavroButtonSize::compact);
  minus_->setGlyph(KavroGlyph::minus);
  minus_->setObjectName(QStringLiteral("threshold.minus"));
  minus_->setAccessibleName(QStringLiteral("\u2212"));  // a glyph alone: read by its sign
  value_ = new KavroRoleText(QString(), KavroType::numMd(), &KavroColors::text, 1);
  // Keeps the inch mark to the right of the figure in a right-to-left language too, and the fixed
  // width below stops the buttons from shifting as digits change.
  value_->setLayoutDirection(Qt::LeftToRight);
  value_->setFixedWidth(56);
  // The options are copied, changed and set back, so that everything but the alignment stays as
  // the label had it.
  TextOptions centred = value_->label().options();
  centred.alignment = Qt::AlignCenter;
  value_->label().setOptions(centred);
  plus_ = new KavroButton(
      QString(), [step] { step(0.5); }, KavroButtonVariant::secondary, KavroButtonSize::compact);
  plus_->setGlyph(KavroGlyph::plus);
  plus_->setObjectName(QStringLiteral("threshold.plus"));
  plus_->setAccessibleName(QStringLiteral("+"));
  row->addWidget(label_, 1);
  row->addWidget(minus_);
  row->addWidget(value_);
  row->addWidget(plus_);
  connect(&controller_, &OrientationController::changed, this, [this] { follow(); });
  // The figure needs no translation, so it is filled in at once; only the label waits until the
  // row is placed.
  follow();
  whenPlaced(this, [this] { label_->setText(trKey(*bridge(ref_), QStringLiteral("settings.tablet_threshold"))); });
}

QString TabletThresholdRow::shown() const {
  return value_->label().text();
}

// One decimal is enough for half-inch steps: 7 is shown as 7.0 and 7.5 as 7.5. Each button goes
// off at its own limit, where a press could change nothing.
void TabletThresholdRow::follow() {
  const double inches = controller_.tabletThresholdInches();
  value_->setText(QString::number(inches, 'f', 1) + u'"');
  minus_->setButtonEnabled(inches > kThresholdMin);
  plus_->setButtonEnabled(inches < kThresholdMax);
}

// ---- the diagnostics sheet -----------------------------------------------------------------------------

namespace {

// Each key serves twice: as the object name of a summary line and as the text key of its label.
// The order here is the order on the card. A figure set in rebuild() must have its key in this
// list, because the line found for it is used without a null check.
const char* const kFigureKeys[] = {"settings.version", "settings.server",          "settings.environment",
                                   "settings.clock",   "settings.realtime",        "settings.lan",
                                   "settings.kitchen_routing", "settings.pending"};

}  // namespace

DiagnosticsSheet::DiagnosticsSheet(OrientationController* controller, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      controller_(controller ? *controller : OrientationController::instance()) {
  // Lays out the notices, figures, orientation rows and warnings, all still without words. Without
  // a controller passed in, the shared instance is used. The three orientation rows get the same
  // controller, so a change made in one reaches the others through its signal.
  setObjectName(QStringLiteral("diagnostics-sheet"));
  pageColumn(this, 0);
  noFloor_ = new NoticeBanner(QString(), ChipTone::warning);
  noFloor_->setIcon(QStringLiteral("tablecells"));
  noFloor_->setObjectName(QStringLiteral("diagnostics.no_floor"));
  QList<QWidget*> lines;
  for (const char* key : kFigureKeys) {
    auto* line = new KavroSummaryLine({});
    line->setObjectName(QString::fromLatin1(key));
    lines << line;
  }
  figures_ = new KavroCard(lines, 8);
  figures_->setObjectName(QStringLiteral("diagnostics.figures"));
  // Kept as a member because rebuild() decides whether it is shown.
  flip_ = new OrientationFlipRow(controller_);
  threshold_ = new TabletThresholdRow(controller_);
  orientation_ = new KavroCard({new OrientationModeRow(controller_), flip_, threshold_}, 12);
  orientation_->setObjectName(QStringLiteral("diagnostics.orientation"));
  clear_ = new KavroButton(
      QString(), [this] { launch(ref_.notifier(settingsProvider).clearDiagnostics(), "clear warnings"); },
      KavroButtonVariant::ghost, KavroButtonSize::compact);
  clear_->setObjectName(QStringLiteral("diagnostics.clear"));
  warningsHeader_ = new KavroSectionHeader(QString());
  warningsHeader_->setTrailing(clear_);
  warnings_ = new QWidget();
  pageColumn(warnings_, 12);
  auto* warningsCard = new KavroCard(warnings_);
  warningsCard->setObjectName(QStringLiteral("diagnostics.warnings"));
  layout()->addWidget(new SettingsSheetFrame(QStringLiteral("settings.diagnostics"),
                                             {noFloor_, figures_, orientation_, warningsHeader_, warningsCard}));
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Finds a line by the object name given from kFigureKeys, searching everything beneath the card. A
// key not in that list gives null.
KavroSummaryLine* DiagnosticsSheet::line(const QString& labelKey) const {
  return figures_->findChild<KavroSummaryLine*>(labelKey);
}

// Counts the boxes in the layout, so it is the number of entries shown, which stops at the log
// limit even when more are stored.
int DiagnosticsSheet::warningCount() const {
  return warnings_->layout()->count();
}

// Fills the sheet again from the settings, the realtime flag, the routing mode and fresh reads of
// the core. It can run any number of times: the figures' lines are reused, while the warnings are
// made anew.
void DiagnosticsSheet::rebuild() {
  const auto facts = ref_.select(settingsProvider, [](const SettingsState& s) {
    return std::tuple(s.pendingOutbox, s.hasFloorTables, s.diagnostics);
  });
  const auto& [pending, hasFloor, diagnostics] = facts;
  const bool realtimeFlag = ref_.watch(realtimeConnectedProvider);
  const std::optional<QString> routing = ref_.watch(kitchenRoutingModeProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };

  noFloor_->setVisible(!hasFloor);
  noFloor_->setText(tr("settings.no_floor_hint"));

  // Takes the value and tone from the caller and adds the label from the same key that finds the
  // line, so the two cannot be mismatched.
  const auto set = [&](const char* key, KavroSummaryLineData data) {
    data.label = tr(key);
    line(QString::fromLatin1(key))->setData(std::move(data));
  };
  set("settings.version", {.value = readOr(QString(), [&] { return core->version(); }, "version")});
  set("settings.server", {.value = shownServerAddress(readOr(QString(), [&] { return core->baseUrl(); }, "base url"))});
  set("settings.environment", {.value = readOr(QString(), [&] { return core->environment(); }, "environment")});
  // From here to the end of the method this local hides the function clock(), so a timer or
  // microtask cannot be asked for below by that name.
  const ClockLine clock = clockLine(*core, readOr(qint32(0), [&] { return core->clockSkewMinutes(); }, "clock skew"));
  set("settings.clock", {.value = clock.text,
                         .tone = clock.warns ? std::optional(KavroTone::warning) : std::nullopt});
  // The core is asked only while the shell's realtime flag is set.
  const bool live = realtimeFlag && readOr(false, [&] { return core->isRealtimeSubscribed(); }, "realtime");
  set("settings.realtime", {.value = tr(live ? "settings.realtime_on" : "settings.realtime_off"),
                            .tone = live ? std::optional(KavroTone::success) : std::nullopt});
  // The peer count is asked for only when the link is active; otherwise the line carries the
  // offline words without a tone.
  const bool lanActive = readOr(false, [&] { return core->lanActive(); }, "lan active");
  set("settings.lan", {.value = lanActive ? lanPeersText(*core) : tr("settings.lan_offline"),
                       .tone = lanActive ? std::optional(KavroTone::success) : std::nullopt});
  // With no routing mode known the whole line is hidden instead of showing an empty value, and its
  // old data is left alone.
  line(QStringLiteral("settings.kitchen_routing"))->setVisible(routing.has_value());
  if (routing) {
    // The mode word completes the key, so a new mode needs a text of its own under this prefix.
    // The off mode is muted.
    const QString routingKey = QStringLiteral("settings.routing_") + *routing;
    set("settings.kitchen_routing", {.value = trKey(*core, routingKey),
                                     .muted = *routing == KitchenRoutingMode::off});
  }
  set("settings.pending", {.value = KavroFormat::ltr(QString::number(pending))});

  // Settled when the sheet builds; the rows themselves follow the controller.
  const bool landscape = controller_.mode() == OrientationMode::landscape ||
                         (controller_.mode() == OrientationMode::device && controller_.isTablet());
  // A tablet that follows the device counts as landscape here; a phone that follows it does not,
  // and a fixed portrait hides the row on both.
  flip_->setVisible(landscape);

  const bool anyWarnings = !diagnostics.isEmpty();
  warningsHeader_->setVisible(anyWarnings);
  // warnings_ sits inside its card, so the parent is hidden; hiding only the inner widget would
  // leave an empty card on the sheet.
  warnings_->parentWidget()->setVisible(anyWarnings);
  warningsHeader_->setLabel(tr("settings.recent_warnings"));
  clear_->setLabel(tr("settings.clear"));
  QLayout* column = warnings_->layout();
  // Cleared before filling, or each rebuild would add the entries after the old ones and
  // warningCount() would grow with them.
  emptyLayout(column, Emptying::deleteNow);
  // Takes entries from the front of the list, in the order given, up to the limit; a shorter list
  // ends the loop at its own size.
  for (qsizetype i = 0; i < std::min<qsizetype>(diagnostics.size(), sync::kDiagnosticsLogLimit); ++i) {
    const DiagLogView& entry = diagnostics[i];
    auto* box = new QWidget();
    auto* entryColumn = pageColumn(box, 2);
    entryColumn->addWidget(new KavroRoleText(entry.message(), KavroType::bodySm(),
                                        sync::isErrorLevel(entry) ? &KavroColors::danger : &KavroColors::warning));
    auto* stamp = new KavroRoleText(entry.at(), KavroType::num(), &KavroColors::textMuted, 1);
    // The stamp is digits and signs, whose order must stay as written in a right-to-left language.
    stamp->setLayoutDirection(Qt::LeftToRight);
    entryColumn->addWidget(stamp);
    column->addWidget(box);
  }
}

// ---- the legal sheet -----------------------------------------------------------------------------------

LegalSheet::LegalSheet(QWidget* parent) : QWidget(parent), ref_(this, [] {}) {
  // Shows where the two legal pages are, without opening them. The row titles and the hint wait
  // for the core, while the addresses are known at once and are set as the rows are made.
  setObjectName(QStringLiteral("legal-sheet"));
  pageColumn(this, 0);
  const auto row = [](const QString& path, const char* name) {
    auto* r = new KavroRow(QString());
    r->setObjectName(QString::fromLatin1(name));
    r->setGlyph(KavroGlyph::note);
    // The handler keeps its own copy of the complete address, since this local is gone when the
    // row is pressed. The subtitle drops the scheme for reading only; what lands on the clipboard
    // still has it.
    const QString address = legalPageAddress(path);
    r->setSubtitle(QString(address).remove(QStringLiteral("https://")));
    // Copied, never opened.
    r->setAction([address] { QGuiApplication::clipboard()->setText(address); });
    return r;
  };
  privacy_ = row(QStringLiteral("/privacy-policy.html"), "legal.privacy");
  terms_ = row(QStringLiteral("/terms-of-service.html"), "legal.terms");
  auto* card = new KavroCard({privacy_, new KavroHairline(), terms_}, 0);
  hint_ = new SettingsCaption();
  layout()->addWidget(new SettingsSheetFrame(QStringLiteral("settings.legal"), {card, hint_}));
  whenPlaced(this, [this] {
    const std::shared_ptr<KavroBridge> core = bridge(ref_);
    privacy_->setTitle(trKey(*core, QStringLiteral("settings.legal_privacy")));
    terms_->setTitle(trKey(*core, QStringLiteral("settings.legal_terms")));
    hint_->setText(trKey(*core, QStringLiteral("settings.legal_hint")));
  });
}

// ---- opening -------------------------------------------------------------------------------------------

QCoro::Task<> showDeviceSheet(QWidget* context) {
  // The sheet is built by the callback when the opener asks for it, not here. The returned task
  // ends when the sheet closes.
  return openSheet(context, [] { return new DeviceSheet(); }, SheetSize::large);
}

QCoro::Task<> showDiagnosticsSheet(QWidget* context) {
  // Built without a controller, so the sheet works on the shared orientation instance.
  return openSheet(context, [] { return new DiagnosticsSheet(); }, SheetSize::large);
}

QCoro::Task<> showLegalSheet(QWidget* context) {
  // Two rows and a caption need little room, so this sheet takes the height of its content where
  // the other two open large.
  return openSheet(context, [] { return new LegalSheet(); }, SheetSize::hug);
}

}  // namespace kavro
