/*
 * Builds the settings page as one scrolled column and keeps it current with the shell, settings,
 * sync and language state. Constructors lay out widgets without texts; once placed, the profile,
 * the appearance card and the page each run a first rebuild(), which fills them through their
 * WidgetRef and runs again when the state they follow changes. Taps go the other way, to a
 * notifier, the SettingsController or the navigator. The appearance card makes its rows anew for a
 * new language, but pushes a changed theme or motion into the picker already there.
 */
#include "feature_settings/settings_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "app_core/appearance_state.h"
#include "app_core/chrome_state.h"
#include "app_core/core_access.h"
#include "app_core/language.h"
#include "app_core/shell_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/chrome_status.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/page.h"
#include "design_system/preferences.h"
#include "design_system/responsive.h"
#include "design_system/segmented.h"
#include "design_system/tab_stack.h"
#include "design_system/theme.h"
#include "design_system/view_pieces.h"
#include "feature_settings/device_sheets.h"
#include "feature_settings/metrics_screen.h"
#include "feature_settings/page_pieces.h"
#include "feature_settings/person_pieces.h"
#include "feature_settings/printer_sheet.h"
#include "feature_settings/sell_layout_section.h"
#include "feature_settings/settings_state.h"
#include "feature_settings/sync_section.h"
#include "feature_settings/sync_state.h"
#include "records/device_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/navigator.h"
#include "toolkit/painted_control.h"

namespace kavro {

namespace {

// Drops empty parts so that no separator is left dangling: {"", "Harbour"} gives "Harbour". When
// all parts are empty the result is empty too, which both callers take as having no subtitle to
// show.
QString joined(const QStringList& parts) {
  QStringList kept;
  for (const QString& p : parts)
    if (!p.isEmpty()) kept << p;
  return kept.join(QStringLiteral(" · "));
}

}  // namespace

// The dash shown when there is neither session nor till is not empty, so it goes through
// personInitial(); "?" is left for a session or till whose name is empty.
QString profileInitial(const QString& name) {
  return name.isEmpty() ? QStringLiteral("?") : personInitial(name);
}

QString diagnosticsLine(KavroBridge& core) {
  const QString base = readOr(QString(), [&] { return core.baseUrl(); }, "base url");
  const QUrl url(base);
  // QUrl accepts a bare name without a scheme as a valid relative path with an empty host, so
  // validity alone does not prove there is a host to show.
  const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : shownServerAddress(base);
  const QString version = readOr(QString(), [&] { return core.version(); }, "version");
  return KavroFormat::ltr(QStringLiteral("v") + version + QStringLiteral(" · ") + host);
}

// With 3 entries and no floor tables the count is 4. It is 0 only with an empty log and tables
// present, and then rebuild() hands the row no tag.
int diagnosticsCount(int entries, bool hasFloorTables) {
  return entries + (hasFloorTables ? 0 : 1);
}

// ---- the profile ---------------------------------------------------------------------------------------

ProfileCard::ProfileCard(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("settings.profile"));
  avatar_ = new KavroAvatar(KavroPerson{}, 56);
  name_ = new KavroRoleText(QString(), KavroType::h3(), &KavroColors::text, 1);
  subtitle_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 1);
  auto* text = new QWidget();
  auto* textColumn = pageColumn(text, 2);
  // The stretches above and below keep the name centred beside the avatar, also when the subtitle
  // is hidden.
  textColumn->addStretch(1);
  textColumn->addWidget(name_);
  textColumn->addWidget(subtitle_);
  textColumn->addStretch(1);
  auto* row = new QWidget();
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(16);
  rowLayout->addWidget(avatar_);
  rowLayout->addWidget(text, 1);
  pageColumn(this, 0)->addWidget(new KavroCard(row));
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

QString ProfileCard::name() const {
  return name_->label().text();
}

QString ProfileCard::subtitle() const {
  // isHidden() tells whether the label itself was hidden, so the answer is right even before the
  // window is on screen, when isVisible() would still be false.
  return subtitle_->isHidden() ? QString() : subtitle_->label().text();
}

void ProfileCard::rebuild() {
  // The whole shell state is watched, but only the configuration and the online flag are selected
  // from the other two, as nothing else in them is drawn here.
  const ShellState shell = ref_.watch(shellProvider);
  const DeviceConfigView config = ref_.select(settingsProvider, [](const SettingsState& s) { return s.config; });
  const bool online =
      ref_.select(syncProvider, [](const SyncState& s) { return s.status && s.status->online(); });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // A session's name wins over the till's teller; with neither, a dash stands in. The role comes
  // from the session alone, so without one the subtitle is at most the branch.
  QString name = shell.session ? shell.session->displayName()
                               : (shell.ownTill ? shell.ownTill->tellerName() : QStringLiteral("\u2014"));
  const QString role = shell.session ? shell.session->role() : QString();
  const QString subtitle =
      joined({role.isEmpty() ? QString() : roleLabel(*core, role), device::shownBranchName(config).value_or(QString())});
  name_->setText(name);
  subtitle_->setText(subtitle);
  subtitle_->setVisible(!subtitle.isEmpty());
  avatar_->setPerson(KavroPerson{name, profileInitial(name), online});
}

// ---- appearance ----------------------------------------------------------------------------------------

SettingsPreference::SettingsPreference(QWidget* label, QWidget* control, QWidget* parent)
    : QWidget(parent), label_(label), control_(control) {
  label_->setParent(this);
  control_->setParent(this);
  // The narrow form stacks the label over the control, so the height follows the width.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// From 520 up the height follows the control alone, with 64 as the floor: a control 36 high gives
// 64, one 48 high gives 72. Below that the label's height at the inner width is added, so at width
// 360 (inner 320) a label of 22 over a control of 40 gives 12 + 22 + 8 + 40 + 12 = 94. The narrow
// sums must stay equal to the offsets in resizeEvent(), or the control is cut off or leaves a gap.
int SettingsPreference::heightForWidth(int width) const {
  if (width >= kSideBySideWidth) return std::max(64, control_->sizeHint().height() + 24);
  const int inner = width - 40;
  const int labelHeight = label_->hasHeightForWidth() ? label_->heightForWidth(inner) : label_->sizeHint().height();
  return 12 + labelHeight + 8 + control_->sizeHint().height() + 12;
}

QSize SettingsPreference::minimumSizeHint() const {
  // The minimum width is 0 so that the row can shrink into its stacked form; a minimum of 520
  // would keep it side by side for good.
  return {0, heightForWidth(width() > 0 ? width() : kSideBySideWidth)};
}

QSize SettingsPreference::sizeHint() const {
  return {kSideBySideWidth, heightForWidth(width() > 0 ? width() : kSideBySideWidth)};
}

void SettingsPreference::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // updateGeometry() only asks the parent layout for another pass, so the children are still
  // placed below within the present height. The comparison stops the requests once the height
  // fits.
  const int w = width();
  // The card sizes to its rows' hints, which follow the width; ask again once the width is known.
  if (heightForWidth(w) != height()) updateGeometry();
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const auto place = [&](QWidget* child, QRect box) {
    // Mirrors the box within the row. QRect::right() is left + width - 1, hence the extra 1: at
    // width 520 a box at 20, 194 wide, has its right at 213 and moves to 306, leaving 20 on the
    // other side.
    if (rtl) box.moveLeft(w - box.right() - 1);
    child->setGeometry(box);
  };
  if (w >= kSideBySideWidth) {
    // The control takes 55 percent and the label the rest, less 20 at each edge. At 520 the
    // control is 286 wide from x 214, and the label is 194 wide from x 20, so the two meet without
    // a gap.
    const int box = int(w * 0.55);
    const int controlHeight = control_->sizeHint().height();
    const int labelWidth = w - box - 40;
    const int labelHeight =
        label_->hasHeightForWidth() ? label_->heightForWidth(labelWidth) : label_->sizeHint().height();
    place(label_, QRect(20, (height() - labelHeight) / 2, labelWidth, labelHeight));
    place(control_, QRect(w - box - 20, (height() - controlHeight) / 2, box, controlHeight));
  } else {
    const int inner = w - 40;
    const int labelHeight = label_->hasHeightForWidth() ? label_->heightForWidth(inner) : label_->sizeHint().height();
    place(label_, QRect(20, 12, inner, labelHeight));
    place(control_, QRect(20, 12 + labelHeight + 8, inner, control_->sizeHint().height()));
  }
}

AppearanceCard::AppearanceCard(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("settings.appearance"));
  auto* column = pageColumn(this, 12);
  header_ = new KavroSectionHeader(QString());
  column->addWidget(header_);
  card_ = new KavroCard();
  card_->setFlush(true);
  column->addWidget(card_);
  whenPlaced(this, [this] {
    // Follow the choices made elsewhere (the person sheet's language, a restored theme).
    ref_.listen(themeChoiceProvider, [this](const ThemeChoice& c) {
      // theme_ is empty until fill() has run. The cast holds because fill() is the one place that
      // sets theme_, and to this very type; motion_ below follows the same rule.
      if (theme_) static_cast<KavroThemePicker*>(theme_.data())->setValue(c);
    });
    ref_.listen(motionChoiceProvider, [this](const MotionChoice& m) {
      if (motion_) static_cast<KavroSegmented<MotionChoice>*>(motion_.data())->setValue(m);
    });
    ref_.rebuildNow();
  });
}

void AppearanceCard::fill() {
  // The rows go straight into the card, which sizes them by their width (narrow rows stack).
  for (const QPointer<QWidget>& old : std::exchange(rows_, {})) {
    if (!old) continue;
    old->hide();
    old->deleteLater();
  }
  const auto add = [this](QWidget* w) {
    rows_ << w;
    card_->addChild(w);
  };
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  // The current choice is read, not watched: a new theme should not remake the rows, and the
  // listeners set in the constructor carry it into this picker. The motion picker works the same
  // way.
  auto* theme = new KavroThemePicker(
      ref_.read(themeChoiceProvider), [this](const ThemeChoice& c) { ref_.notifier(themeChoiceProvider).set(c); },
      tr("settings.theme_light"), tr("settings.theme_dark"), tr("settings.theme_system"));
  theme->setObjectName(QStringLiteral("settings.theme_picker"));
  auto* motion = new KavroSegmented<MotionChoice>(
      {{MotionChoice::full, tr("settings.motion_full"), QStringLiteral("motion.full"), {}},
       {MotionChoice::reduced, tr("settings.motion_reduced"), QStringLiteral("motion.reduced"), {}},
       {MotionChoice::system, tr("settings.motion_system"), QStringLiteral("motion.system"), {}}},
      ref_.read(motionChoiceProvider), [this](const MotionChoice& m) { ref_.notifier(motionChoiceProvider).set(m); },
      KavroSegmentStyle::buttons, false);
  motion->setObjectName(QStringLiteral("settings.motion_picker"));
  theme_ = theme;
  motion_ = motion;
  // The language picker is made under the container (it reads the language as it is made).
  const QList<std::pair<const char*, QWidget*>> rows{
      {"settings.theme", theme}, {"settings.language", new LanguageSegment(card_)}, {"settings.motion", motion}};
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // Hairlines go between rows only, and through add() as well, so they are removed together with
    // the rows: three rows leave five widgets in rows_.
    if (i > 0) add(new KavroHairline());
    const QString caption = tr(rows[i].first);
    // Each choice is read with the row it belongs to ("System", in Theme): three rows offer one.
    for (QWidget* w : rows[i].second->findChildren<QWidget*>())
      if (dynamic_cast<PaintedControl*>(w) != nullptr) w->setAccessibleDescription(caption);
    add(new SettingsPreference(new KavroRoleText(caption, KavroType::title(), &KavroColors::text), rows[i].second));
  }
}

void AppearanceCard::rebuild() {
  const QString language = ref_.select(localeProvider, [](const LocaleState& l) { return l.code; });
  header_->setLabel(trKey(*bridge(ref_), QStringLiteral("settings.appearance")));
  // Every label and choice is said in the new language: the rows are made again.
  if (rows_.isEmpty() || language != builtFor_) {
    builtFor_ = language;
    fill();
  }
}

// ---- the screen ----------------------------------------------------------------------------------------

SettingsScreen::SettingsScreen(QWidget* parent)
    : DeviceRowsPage(QStringLiteral("settings.row."), parent),
      ref_(this, [this] { rebuild(); }),
      acts_(ref_, settingsViewsOver(this)) {
  // acts_ keeps a reference to ref_, so ref_ has to stay declared before it: members are destroyed
  // in reverse order, and the controller goes first.
  setObjectName(QStringLiteral("screen.settings"));
  pageColumn(this, 0);
  whenPlaced(this, [this] {
    scaffold_ = new KavroPageScaffold(buildBody(), {.contentWidth = KavroContentWidth::reading,
                                                    .frameBody = true,
                                                    .title = QString(),
                                                    .subtitle = QString()});
    layout()->addWidget(scaffold_);
    // Loading waits until after a frame, while rebuildNow() below fills the page from the state
    // already held. The page may be gone by then, so the token is checked before ref_ is used.
    clock().postFrame([this, alive = ref_.alive()] {
      if (alive) launch(ref_.notifier(settingsProvider).load(), "settings load");
    });
    ref_.rebuildNow();
  });
}

QWidget* SettingsScreen::buildBody() {
  auto* body = new QWidget();
  auto* column = pageColumn(body, 24);
  column->setContentsMargins(0, 16, 0, 24);

  error_ = new NoticeBanner(QString(), ChipTone::warning);
  error_->setIcon(QStringLiteral("exclamationmark.circle"));
  error_->setObjectName(QStringLiteral("settings.error"));
  writeError_ = new NoticeBanner(QString(), ChipTone::danger);
  writeError_->setIcon(QStringLiteral("exclamationmark.triangle"));
  writeError_->setObjectName(QStringLiteral("settings.write_error"));
  // Only the write error has an action to clear it; the banner above has none and goes when the
  // settings state drops its error.
  writeError_->setAction([this] { ref_.notifier(settingsProvider).clearWriteError(); });
  column->addWidget(error_);
  column->addWidget(writeError_);
  column->addWidget(new ProfileCard());
  column->addWidget(new SellLayoutSection());
  column->addWidget(new AppearanceCard());

  // Makes a tap handler for a sheet. The handler copies the page pointer and the function pointer,
  // so it stays valid after this local helper is gone.
  const auto open = [this](QCoro::Task<> (*show)(QWidget*)) {
    return [this, show] { launch(show(this), "settings sheet"); };
  };
  metrics_ = pageNavRow("settings.row.metrics", KavroGlyph::list, [this] {
    launch(KavroPages::push<bool>(this, [] { return new MetricsScreen(); }), "open metrics");
  });
  // Kept as a member because it must hide together with the metrics row; left visible, it would be
  // a stray line at the top of the card.
  metricsLine_ = new KavroHairline();
  printer_ = pageNavRow("settings.row.printer", KavroGlyph::printer, open(&showPrinterSheet));
  device_ = pageNavRow("settings.row.device", KavroGlyph::tag, open(&showDeviceSheet));
  diagnostics_ = pageNavRow("settings.row.diagnostics", KavroGlyph::alertCircle, open(&showDiagnosticsSheet));
  legal_ = pageNavRow("settings.row.legal", KavroGlyph::note, open(&showLegalSheet));
  auto* rows = new KavroCard({metrics_, metricsLine_, printer_, new KavroHairline(), device_, new KavroHairline(), diagnostics_,
                              new KavroHairline(), legal_},
                             0);
  rows->setFlush(true);
  auto* deviceHeader = new KavroSectionHeader(QString());
  deviceHeader->setObjectName(QStringLiteral("settings.this_device"));
  // rebuild() addresses the headers by position: this one is 0 and the sync header is 1. A header
  // added between them would shift the labels.
  headers_ << deviceHeader;
  column->addWidget(pageSection(deviceHeader, rows));

  signOut_ = new SignOutBlock(QStringLiteral("settings.sign_out"), KavroButtonVariant::danger,
                              [this] { launch(signOut(), "settings sign out"); });
  column->addWidget(signOut_);

  auto* syncHeader = new KavroSectionHeader(QString());
  syncHeader->setObjectName(QStringLiteral("sync.title"));
  auto* seeAll = new KavroButton(QString(), [this] { openSync(); }, KavroButtonVariant::ghost, KavroButtonSize::compact);
  seeAll->setObjectName(QStringLiteral("sync.see_all"));
  syncHeader->setTrailing(seeAll);
  headers_ << syncHeader;
  sync_ = new SyncSection({.compact = true, .onMore = [this] { openSync(); }});
  column->addWidget(pageSection(syncHeader, sync_));
  column->addStretch(1);
  return pageScroll(body);
}

void SettingsScreen::rebuild() {
  // The rows are made when the page is placed, so a rebuild before that has nothing to fill.
  // printer_ stands for the whole body here.
  if (!printer_) return;
  followLocale(ref_, this);
  const auto facts = ref_.select(settingsProvider, [](const SettingsState& s) {
    return std::tuple(s.config, s.hasFloorTables, int(s.diagnostics.size()), s.error, s.writeError);
  });
  const auto& [config, hasFloor, entries, error, writeError] = facts;
  const bool tillOpen = ref_.select(shellProvider, [](const ShellState& s) { return s.ownTill.has_value(); });
  // The result is dropped on purpose: selecting the user's id makes the page rebuild when the
  // person changes, since the permission below is read straight from the core and does not
  // announce a change.
  ref_.select(shellProvider, [](const ShellState& s) { return s.session ? s.session->userId() : QString(); });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };

  error_->setVisible(error.has_value());
  if (error) error_->setText(error->of(*core));
  writeError_->setVisible(writeError.has_value());
  if (writeError) writeError_->setText(writeError->of(*core));

  scaffold_->header()->setTitle(tr("settings.title"));
  scaffold_->header()->setSubtitle(tr("settings.subtitle"));
  headers_[0]->setLabel(tr("settings.this_device"));
  // Without an answer from the core the row stays hidden, as false is the fallback.
  const bool metrics = readOr(false, [&] { return core->can(QStringLiteral("reports.pos_metrics")); }, "can metrics");
  metrics_->setVisible(metrics);
  metricsLine_->setVisible(metrics);
  refillNavRow(metrics_, tr("metrics.title"));
  refillNavRow(printer_, tr("settings.printer"), printerSummary(*core, config));
  const QString code = readOr(QString(), [&] { return core->deviceCode(); }, "device code").trimmed();
  const QString deviceLine = joined({code, device::shownBranchName(config).value_or(QString())});
  refillNavRow(device_, tr("settings.device"), deviceLine.isEmpty() ? std::nullopt : std::optional(deviceLine));
  const int count = diagnosticsCount(entries, hasFloor);
  // The tag is made at the first count above 0 and then reused; at 0 it is kept but not handed to
  // the row. As a QPointer it reads null should it be deleted along with its row, and the next
  // count above 0 makes a new one.
  if (count > 0 && !tag_) {
    tag_ = new KavroTag(QString(), KavroTone::warning);
    tag_->setObjectName(QStringLiteral("settings.diagnostics_count"));
  }
  if (tag_) tag_->setLabel(QString::number(count));
  refillNavRow(diagnostics_, tr("settings.diagnostics"), diagnosticsLine(*core), count > 0 ? tag_.data() : nullptr);
  refillNavRow(legal_, tr("settings.legal"));
  signOut_->setHeld(*core, tillOpen);
  headers_[1]->setLabel(tr("sync.title"));
  // Finds the "see all" button that buildBody() set as this header's trailing widget; it is the
  // only button put there.
  headers_[1]->findChild<KavroButton*>()->setLabel(tr("sync.see_all"));
}

QCoro::Task<> SettingsScreen::signOut() {
  // The question can outlast the page, so self is checked before any member is touched. pop() may
  // delete the page as well, hence the second check before ref_ is used. On a root page canPop()
  // is false and only the shell is refreshed.
  QPointer<SettingsScreen> self(this);
  const bool out = co_await acts_.signOut();
  if (!out || !self) co_return;
  Navigator* navigator = KavroPages::navigatorOf(this);
  if (navigator && navigator->canPop()) navigator->pop();
  if (self) ref_.notifier(shellProvider).refresh();
}

void SettingsScreen::openSync() {
  launch(KavroPages::push<bool>(this, [] { return new SyncScreen(); }), "open sync");
}

}  // namespace kavro
