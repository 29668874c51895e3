/*
 * Shows the signed-in teller and returns what they chose to do next. The constructor lays out the
 * pieces with empty texts; once the sheet is placed, wire() adds the language picker and runs the
 * first rebuild(), which fills the texts from the shell and outbox state. The settings row and the
 * sign-out button merely close the sheet with a choice, and acting on it is left to whoever awaits
 * the task. Colours and text direction follow change events instead of rebuild().
 */
#include "app/person_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "state/wiring.h"
#include "app_core/core_access.h"
#include "app_core/chrome_state.h"
#include "feature_settings/person_pieces.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chrome_status.h"
#include "design_system/clipped_text.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/media.h"

namespace kavro {

namespace {

// The sheet's column: 24 in from every side, and clear of the system's bars except at the top.
class PersonColumn : public QVBoxLayout {
 public:
  explicit PersonColumn(QWidget* owner) : QVBoxLayout(owner) { setSpacing(16); }
  // The side and bottom margins add the safe inset to 24 and drop any fraction: a bottom inset of
  // 34 gives 58, and a left inset of 20.5 gives 44.
  void placeFor(const QWidget* owner) {
    const QMarginsF safe = mediaOf(owner).safePadding;
    setContentsMargins(int(24 + safe.left()), 24, int(24 + safe.right()), int(24 + safe.bottom()));
  }
};

}  // namespace

QCoro::Task<std::optional<PersonChoice>> showPersonSheet(QWidget* context) {
  return showKavroSheet<PersonChoice>(
      context, [] { return new PersonSheet; }, SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
}

// ref_ is given rebuild() as its callback, and rebuild() uses the piece pointers without checks.
// They are set in this body, so the first rebuild must come after it, which is why wire() asks for
// it.
PersonSheet::PersonSheet(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("person.sheet"));
  auto* column = new PersonColumn(this);
  column->placeFor(this);

  auto* who = new QWidget(this);
  auto* whoRow = new QHBoxLayout(who);
  whoRow->setContentsMargins(0, 0, 0, 0);
  whoRow->setSpacing(12);
  avatar_ = new KavroAvatar(KavroPerson{}, 40, who);
  avatar_->setObjectName(QStringLiteral("person.avatar"));
  whoRow->addWidget(avatar_, 0, Qt::AlignVCenter);
  auto* words = new QVBoxLayout;
  words->setSpacing(2);
  name_ = new KavroClippedText(QString(), KavroType::h2(), who);
  name_->setObjectName(QStringLiteral("person.name"));
  role_ = new KavroClippedText(QString(), KavroType::bodySm(), who);
  role_->setObjectName(QStringLiteral("person.role"));
  words->addWidget(name_);
  words->addWidget(role_);
  whoRow->addLayout(words, 1);
  column->addWidget(who);

  // Kept as a member because wire() later adds the picker to this block's layout, under the
  // header.
  auto* languageBlock = languageBlock_ = new QWidget(this);
  auto* languageColumn = new QVBoxLayout(languageBlock);
  languageColumn->setContentsMargins(0, 0, 0, 0);
  languageColumn->setSpacing(8);
  language_ = new KavroSectionHeader(QString(), languageBlock);
  languageColumn->addWidget(language_);
  column->addWidget(languageBlock);

  settings_ = new KavroRow(QString());
  settings_->setObjectName(QStringLiteral("person.settings"));
  settings_->setGlyph(KavroGlyph::settings);
  settings_->setCompact(true);
  settings_->setAction([this] { KavroSheet::close(this, PersonChoice::settings); });
  auto* card = new KavroCard(settings_, this);
  card->setFlush(true);
  column->addWidget(card);

  signOut_ = new KavroButton(
      QString(), [this] { KavroSheet::close(this, PersonChoice::signOut); }, KavroButtonVariant::danger,
      KavroButtonSize::regular, this);
  signOut_->setObjectName(QStringLiteral("person.sign_out"));
  signOut_->setGlyph(KavroGlyph::signOut);
  column->addWidget(signOut_);

  // Run once by hand for the starting palette and direction; changeEvent() repeats them for later
  // changes.
  applyColors();
  alignToStart();
  whenPlaced(this, [this] { wire(); });
}

// The language picker and the texts need the state container above the sheet.
void PersonSheet::wire() {
  auto* segment = new LanguageSegment(languageBlock_);
  languageBlock_->layout()->addWidget(segment);
  // A child created under a parent that is already visible starts hidden, so it is shown
  // explicitly.
  segment->show();
  ref_.rebuildNow();
}

// Rewrites each text from the current state and language. It must cope with no session: the name
// is then empty and the role line hidden.
void PersonSheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // The session and the till are taken in one selection, so both come from the same shell state.
  const auto [session, ownTillOpen] = ref_.select(shellProvider, [](const ShellState& shell) {
    return std::pair(shell.session, shell.ownTill.has_value());
  });
  const bool online = ref_.select(outboxProvider, [](const OutboxSnapshot& outbox) { return outbox.online; });
  const QString name = session ? session->displayName() : QString();
  avatar_->setPerson({.name = name, .initial = personInitial(name), .online = online});
  name_->setText(name);
  const QString roleKey = QStringLiteral("role.") + (session ? session->role() : QString());
  // A result equal to the key counts as having no text for that role. If "role.x" comes back as
  // "role.x", the line is emptied and hidden, and the teller never sees a raw key.
  const QString roleText = trKey(*core, roleKey);
  role_->setText(roleText == roleKey ? QString() : roleText);
  role_->setVisible(session && roleText != roleKey);
  language_->setLabel(trKey(*core, QStringLiteral("settings.language")));
  settings_->setTitle(trKey(*core, QStringLiteral("settings.title")));
  signOut_->setLabel(trKey(*core, QStringLiteral("settings.sign_out")));
  signOut_->setButtonEnabled(!ownTillOpen);
  // The hint is set in both cases, so the reason for a blocked sign-out goes away once the till is
  // closed.
  signOut_->setHoldHint(ownTillOpen ? trKey(*core, QStringLiteral("settings.sign_out_shift_open")) : QString());
}

void PersonSheet::alignToStart() {
  // A Latin name in an Arabic sheet still starts at the sheet's start.
  for (KavroClippedText* text : {name_, role_}) {
    // The sheet's own direction is passed in, so the leading edge is the right one in a
    // right-to-left sheet even for Latin letters. It is read at this moment, hence the repeat on a
    // direction change.
    text->label().setOptions({1, Qt::AlignLeading | Qt::AlignVCenter, layoutDirection()});
    text->update();
  }
}

void PersonSheet::applyColors() {
  const KavroColors& colors = KavroColors::of(this);
  name_->setColor(colors.text);
  role_->setColor(colors.textSecondary);
}

// Qt also sends the direction change when the new direction is inherited from a parent, so a sheet
// built before it was placed is realigned here.
void PersonSheet::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applyColors();
  if (event->type() == QEvent::LayoutDirectionChange) alignToStart();
}

}  // namespace kavro
