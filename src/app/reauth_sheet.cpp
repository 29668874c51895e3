/*
 * Shows a sheet that asks the signed-in person for their PIN again and reports how it ended:
 * resumed, switch teller, or no answer when closed. showReauthSheet() resets the PIN entry and
 * opens the sheet. The constructor lays out widgets without text; once the sheet is placed, wire()
 * subscribes to the authentication state and rebuild() fills in the words, name and entry. A
 * completed entry goes through submit(), which closes the sheet on success and otherwise leaves it
 * open.
 */
#include "app/reauth_sheet.h"

#include <QEvent>
#include <cmath>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/pin_pad.h"
#include "state/wiring.h"
#include "app_core/core_access.h"
#include "app_core/auth_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/icons.h"
#include "design_system/sheet.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

using ColorRole = QColor KavroColors::*;

// A box filled with one colour role of the theme.
class FilledBox : public QWidget {
 public:
  FilledBox(ColorRole role, QWidget* parent) : QWidget(parent), role_(role) {}

 protected:
  // The role is a pointer to a member of KavroColors, resolved at each paint, so the box takes up
  // a changed theme without storing a colour.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KavroColors::of(this).*role_); }

 private:
  ColorRole role_;
};

// The header's close square: closes the sheet without an answer.
class CloseButton : public PaintedControl {
 public:
  explicit CloseButton(QWidget* parent) : PaintedControl(parent) {
    setObjectName(QStringLiteral("reauth.close"));
    setFixedSize(32, 32);
    new TactileScale(this, true, MotionSpec::pressScale);
    // Closing without a value gives the awaiting caller an empty optional.
    setOnTap([this] { KavroSheet::close(this); });
    setSpokenName(QString());
  }
  void setSpokenName(const QString& name) { markAccessibleButton(this, name, true); }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors.line, 1));
    p.setBrush(colors.surfaceSunken);
    // The half-pixel inset centres the 1-pixel pen inside the edge: on a 32-pixel box the outline
    // runs from 0.5 to 31.5 and is not cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // The 14-pixel icon at offset 9 is centred, as 9 + 14 + 9 = 32; a change to the fixed size
    // needs a new offset.
    paintIconFor(this, p, QRectF(9, 9, 14, 14), u"xmark", colors.textMuted);
  }
};

// The "switch teller" link: closes the sheet with that answer.
class SwitchTellerLink : public PaintedControl {
 public:
  explicit SwitchTellerLink(QWidget* parent) : PaintedControl(parent), label_(this) {
    setObjectName(QStringLiteral("reauth.switch"));
    new TactileScale(this, true, MotionSpec::pressScale);
    label_.setStyle(styleWith(KavroType::body(), {.size = 13, .weight = QFont::DemiBold}));
    TextOptions options;
    options.alignment = Qt::AlignCenter;
    label_.setOptions(options);
    setOnTap([this] { KavroSheet::close(this, ReauthOutcome::switchTeller); });
    // Marked before anything asks for its accessible face, which is kept once made.
    markAccessibleButton(this, QString(), true);
  }
  // The spoken name and the painted text are set together so they stay the same. The size hint
  // depends on the text, hence updateGeometry() as well as update().
  void setLabel(const QString& text) {
    markAccessibleButton(this, text, true);
    label_.setText(text);
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // The huge width keeps the text from wrapping, so this is its natural size. Rounding up and
    // adding 8 leaves 4 pixels a side: a text of 80.3 by 15.2 gives 89 by 24.
    const QSizeF text = label_.measure(1e6).size;
    return QSize(int(std::ceil(text.width())) + 8, int(std::ceil(text.height())) + 8);
  }

 protected:
  void paintContent(QPainter& p) override {
    p.setPen(KavroColors::of(this).textMuted);
    // Takes back the vertical padding from sizeHint(); the sides need none because the text is
    // centred.
    label_.paint(p, QRectF(rect()).adjusted(0, 4, 0, -4));
  }

 private:
  ClippedLabel label_;
};

}  // namespace

QCoro::Task<std::optional<ReauthOutcome>> showReauthSheet(QWidget* context) {
  {
    // The reference lives just for this block and has an empty rebuild callback, as it makes one
    // call and watches nothing. The reset comes before the sheet is built, so its first rebuild
    // sees the reset entry.
    WidgetRef ref(context, [] {});
    ref.notifier(authProvider).resetEntry();
  }
  return showKavroSheet<ReauthOutcome>(
      context, [] { return new ReauthSheet; }, SheetOptions{.size = SheetSize::hug, .maxWidth = 440});
}

// Takes no text or session data here, since the sheet is created without a parent and its
// providers are read once it has been placed.
ReauthSheet::ReauthSheet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reauth.sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  header_ = new FilledBox(&KavroColors::surface, this);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(16, 12, 16, 12);
  headerRow->setSpacing(12);
  headerRow->addWidget(
      new KavroIconBadge(QStringLiteral("lock.circle"), 44, 20, &KavroColors::inkSoft, &KavroColors::ink, 12, header_),
      0, Qt::AlignTop);
  auto* words = new QVBoxLayout;
  words->setSpacing(2);
  title_ = new KavroClippedText(QString(), styleWith(KavroType::h2(), {.size = 20}), header_);
  text_ = new KavroClippedText(QString(), styleWith(KavroType::bodySm(), {.size = 12}), header_);
  // The body text may take two lines and starts at the top, next to the icon badge and close
  // button, which are aligned to the top as well.
  TextOptions twoLines;
  twoLines.maxLines = 2;
  twoLines.alignment = Qt::AlignLeading | Qt::AlignTop;
  text_->label().setOptions(twoLines);
  words->addWidget(title_);
  words->addWidget(text_);
  headerRow->addLayout(words, 1);
  close_ = new CloseButton(header_);
  headerRow->addWidget(close_, 0, Qt::AlignTop);
  column->addWidget(header_);
  column->addWidget(new FilledBox(&KavroColors::line, this));
  // Index 1 is the divider just added, after the header at 0; a widget inserted above it would
  // receive the fixed height instead.
  column->itemAt(1)->widget()->setFixedHeight(1);

  body_ = new FilledBox(&KavroColors::surfaceSunken, this);
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(16, 24, 16, 24);
  body->setSpacing(0);
  who_ = new StatusChip(QString(), ChipTone::accent, body_);
  who_->setObjectName(QStringLiteral("reauth.who"));
  who_->setIcon(QStringLiteral("person.crop.circle.badge.clock"));
  body->addWidget(who_, 0, Qt::AlignHCenter);
  body->addSpacing(32);
  // The entry calls submit() itself, so the sheet has no confirm button of its own.
  entry_ = new PinEntry(QStringLiteral("reauth"), [this] { submit(); }, body_);
  body->addWidget(entry_);
  body->addSpacing(8);
  switch_ = new SwitchTellerLink(body_);
  body->addWidget(switch_, 0, Qt::AlignHCenter);
  column->addWidget(body_);
  // Keyboard digits go to the entry whatever was tapped in the sheet.
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(entry_);

  applyColors();
  whenPlaced(this, [this] { wire(); });
}

void ReauthSheet::wire() {
  // A failure plays the warning pulse; the sheet does not shake.
  ref_.listen(authProvider, [](const AuthState* previous, const AuthState& next) {
    // Compares counts, so a rise from 1 to 2 pulses, while a reset to 0 or a change of another
    // field does not. Without a previous state there is nothing to compare.
    if (previous && next.failCount > previous->failCount) KavroHaptics::warning();
  });
  // Follows the subscription and gives the still empty widgets their first content.
  ref_.rebuildNow();
}

void ReauthSheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Watched, not just read, so that each change of the authentication state brings the entry up to
  // date.
  const AuthState auth = ref_.watch(authProvider);
  title_->setText(trKey(*core, QStringLiteral("chrome.reauth_title")));
  text_->setText(trKey(*core, QStringLiteral("chrome.reauth_body")));
  // With no session, or when the read fails, the name is empty and the chip shows its prefix
  // alone.
  const QString name = readOr(
      QString(), [&] {
        const std::optional<SessionSnapshot> session = core->currentSession();
        return session ? session->displayName() : QString();
      },
      "re-authentication name");
  who_->setLabel(trKey(*core, QStringLiteral("chrome.reauth_as")) + QLatin1Char(' ') + name);
  entry_->render(auth, *core, false);
  // The casts hold because the constructor puts exactly these types into close_ and switch_; both
  // must change together.
  static_cast<CloseButton*>(close_)->setSpokenName(trKey(*core, QStringLiteral("common.close")));
  static_cast<SwitchTellerLink*>(switch_)->setLabel(trKey(*core, QStringLiteral("chrome.reauth_switch")));
  updateGeometry();
}

// The two labels store their colour, unlike the boxes and controls above that look it up while
// painting, so it has to be set again after a palette change.
void ReauthSheet::applyColors() {
  const KavroColors& colors = KavroColors::of(this);
  title_->setColor(colors.text);
  text_->setColor(colors.textSecondary);
}

void ReauthSheet::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applyColors();
}

// Runs when the PIN entry reports completion. A false result keeps the sheet open for another try,
// and the authentication state reaches the entry through rebuild().
void ReauthSheet::submit() {
  // Closing needs the sheet: when it went while the request ran, nothing is popped.
  launchFor(this, ref_.notifier(authProvider).reauthenticate(),
            [this](bool resumed) {
              if (resumed) KavroSheet::close(this, ReauthOutcome::resumed);
            },
            "re-authentication");
}

}  // namespace kavro
