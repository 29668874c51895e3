#include "design_system/field.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

#include "design_system/banners.h"
#include "design_system/focus.h"
#include "design_system/icons.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "toolkit/scroll_into_view.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/direction.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

constexpr qreal kBorderWidth = 1.5;
constexpr qreal kRingSpread = 3;
constexpr int kGap = 12;
constexpr int kMarkSize = 20;
// The second nudge: by then the keyboard has said how tall it is.
constexpr Millis kLateNudge{220};

using Settings = KavroDigitsFormatter::Settings;

const KavroTextStyle& fieldStyle() {
  static const KavroTextStyle style = styleWith(KavroType::title(), {.weight = QFont::Medium});
  return style;
}

// Obscured text shows "•" for every character, from the first keystroke on.
class ObscuringStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QStyle* obscuringStyle() {
  static QPointer<ObscuringStyle> style;
  if (!style) {
    style = new ObscuringStyle;
    style->setParent(qApp);
  }
  return style;
}

Qt::InputMethodHints keyboardHints(KavroKeyboardType keyboard) {
  switch (keyboard) {
    case KavroKeyboardType::text:
    case KavroKeyboardType::name:
      return Qt::ImhNone;
    case KavroKeyboardType::multiline:
      return Qt::ImhMultiLine;
    case KavroKeyboardType::phone:
      return Qt::ImhDialableCharactersOnly;
    case KavroKeyboardType::number:
      return Qt::ImhDigitsOnly;
    case KavroKeyboardType::decimal:
      return Qt::ImhFormattedNumbersOnly;
    case KavroKeyboardType::visiblePassword:
      return Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;
    case KavroKeyboardType::email:
      return Qt::ImhEmailCharactersOnly;
    case KavroKeyboardType::url:
      return Qt::ImhUrlCharactersOnly;
    case KavroKeyboardType::datetime:
      return Qt::ImhDate | Qt::ImhTime;
  }
  return Qt::ImhNone;
}

Qt::EnterKeyType enterKeyOf(KavroInputAction action) {
  switch (action) {
    case KavroInputAction::none:
      return Qt::EnterKeyDefault;
    case KavroInputAction::done:
      return Qt::EnterKeyDone;
    case KavroInputAction::next:
      return Qt::EnterKeyNext;
    case KavroInputAction::search:
      return Qt::EnterKeySearch;
    case KavroInputAction::newline:
      return Qt::EnterKeyReturn;
  }
  return Qt::EnterKeyDefault;
}

// Characters as a person counts them (a letter with its marks, an emoji sequence).
int characterCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

QString firstCharacters(const QString& text, int count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype next = finder.toNextBoundary();
    if (next < 0) break;
    end = next;
  }
  return text.left(end);
}

int topInWindow(const QWidget* widget) {
  return widget->mapTo(widget->window(), QPoint(0, 0)).y();
}

}  // namespace

// ---- kinds ----

KavroKeyboardType keyboardTypeOf(KavroFieldKind kind) {
  switch (kind) {
    case KavroFieldKind::text:
    case KavroFieldKind::search:
    case KavroFieldKind::password:
      return KavroKeyboardType::text;
    case KavroFieldKind::name:
      return KavroKeyboardType::name;
    case KavroFieldKind::note:
      return KavroKeyboardType::multiline;
    case KavroFieldKind::phone:
      return KavroKeyboardType::phone;
    case KavroFieldKind::digits:
    case KavroFieldKind::pin:
      return KavroKeyboardType::number;
    case KavroFieldKind::decimal:
      return KavroKeyboardType::decimal;
    case KavroFieldKind::code:
      return KavroKeyboardType::visiblePassword;
    case KavroFieldKind::email:
      return KavroKeyboardType::email;
    case KavroFieldKind::url:
      return KavroKeyboardType::url;
    case KavroFieldKind::date:
      return KavroKeyboardType::datetime;
  }
  return KavroKeyboardType::text;
}

std::optional<Settings> inputFormatterOf(KavroFieldKind kind) {
  switch (kind) {
    case KavroFieldKind::digits:
    case KavroFieldKind::pin:
      return Settings{};
    case KavroFieldKind::decimal:
      return Settings{.allowDecimal = true};
    case KavroFieldKind::phone:
      return Settings{.extraChars = QStringLiteral("+()- ")};
    case KavroFieldKind::date:
      return Settings{.extraChars = QStringLiteral("-/")};
    case KavroFieldKind::code:
      return Settings{.extraChars = QStringLiteral("-"), .allowLetters = true};
    default:
      return std::nullopt;
  }
}

bool forcesLtr(KavroFieldKind kind) {
  switch (kind) {
    case KavroFieldKind::phone:
    case KavroFieldKind::digits:
    case KavroFieldKind::decimal:
    case KavroFieldKind::code:
    case KavroFieldKind::pin:
    case KavroFieldKind::email:
    case KavroFieldKind::url:
    case KavroFieldKind::date:
      return true;
    default:
      return false;
  }
}

bool needsDoneBar(KavroFieldKind kind) {
  switch (kind) {
    case KavroFieldKind::phone:
    case KavroFieldKind::digits:
    case KavroFieldKind::decimal:
    case KavroFieldKind::pin:
    case KavroFieldKind::date:
      return true;
    default:
      return false;
  }
}

KavroInputAction defaultActionOf(KavroFieldKind kind) {
  if (needsDoneBar(kind)) return KavroInputAction::none;
  if (kind == KavroFieldKind::note) return KavroInputAction::newline;
  if (kind == KavroFieldKind::search) return KavroInputAction::search;
  return KavroInputAction::done;
}

bool isObscured(KavroFieldKind kind) {
  return kind == KavroFieldKind::pin || kind == KavroFieldKind::password;
}

Qt::InputMethodHints inputMethodHintsOf(KavroFieldKind kind, std::optional<KavroKeyboardType> keyboard) {
  Qt::InputMethodHints hints = keyboardHints(keyboard.value_or(keyboardTypeOf(kind)));
  // Suggestions and autocorrection only where people write sentences.
  if (kind != KavroFieldKind::note) hints |= Qt::ImhNoPredictiveText;
  // Capitals: words for names and sentences for notes (the input method's own start-of-sentence
  // capitals come closest to both), every character for codes, none elsewhere.
  if (kind == KavroFieldKind::code) {
    hints |= Qt::ImhPreferUppercase;
  } else if (kind != KavroFieldKind::name && kind != KavroFieldKind::note) {
    hints |= Qt::ImhNoAutoUppercase;
  }
  if (isObscured(kind)) hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
  if (kind == KavroFieldKind::pin) hints |= Qt::ImhNoEditMenu | Qt::ImhNoTextHandles;
  return hints;
}

// ---- the text controller ----

KavroTextController::KavroTextController(const QString& text, QObject* parent) : QObject(parent), text_(text) {}

void KavroTextController::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  Q_EMIT textChanged(text_);
}

// ---- the field's parts ----

// The kind's filter, then the length limit: the limit counts what is left after filtering. A field
// already full refuses more (its text and cursor stay); a longer edit into a shorter text is cut.
class KavroField::Validator final : public QValidator {
 public:
  Validator(std::optional<Settings> settings, std::optional<int> maxLength,
            std::function<bool(const QString&)> accepts, std::function<void()> refused, QObject* parent)
      : QValidator(parent), maxLength_(maxLength), accepts_(std::move(accepts)), refused_(std::move(refused)) {
    if (settings) formatter_.emplace(*settings);
  }

  // The value before the edit under way, as the line edit last showed it.
  QString lastText;
  bool lastCollapsed = true;

  State validate(QString& input, int& pos) const override {
    if (input.contains(QChar::Null)) {
      // Before any filter: a digits field would drop it quietly, and the person would not know why.
      const int inserted = int(input.size() - lastText.size());
      pos = std::clamp(pos - std::max(inserted, 0), 0, int(lastText.size()));
      input = lastText;
      if (refused_) refused_();
      return Acceptable;
    }
    KavroTextEdit shown{input, pos};
    if (formatter_) shown = formatter_->formatEditUpdate(shown);
    if (maxLength_ && characterCount(shown.text) > *maxLength_) {
      if (characterCount(lastText) == *maxLength_ && lastCollapsed) {
        // Back to the old text, the cursor where it was before the insertion.
        const int inserted = int(input.size() - lastText.size());
        shown = {lastText, std::clamp(pos - inserted, 0, int(lastText.size()))};
      } else {
        shown.text = firstCharacters(shown.text, *maxLength_);
        shown.cursor = std::min<int>(shown.cursor, int(shown.text.size()));
      }
    }
    if (accepts_ && !accepts_(shown.text)) {
      const int inserted = int(input.size() - lastText.size());
      shown = {lastText, std::clamp(pos - std::max(inserted, 0), 0, int(lastText.size()))};
    }
    input = shown.text;
    pos = shown.cursor;
    return Acceptable;
  }

 private:
  std::optional<KavroDigitsFormatter> formatter_;
  std::optional<int> maxLength_;
  std::function<bool(const QString&)> accepts_;
  std::function<void()> refused_;
};

class KavroField::Input final : public QLineEdit {
 public:
  explicit Input(KavroField* field) : QLineEdit(field), field_(field), pin_(field->kind() == KavroFieldKind::pin) {
    setObjectName(QStringLiteral("field-input"));
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
  }

  // The field is going: from now on the input is on its own.
  void detach() { field_ = nullptr; }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    if (query == Qt::ImEnterKeyType && field_) return int(enterKeyOf(field_->action()));
    return QLineEdit::inputMethodQuery(query);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (field_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
      e->accept();
      callReported(std::function<void()>([this] { field_->enterPressed(); }), "field submit");
      return;
    }
    if (noSelection() && (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) ||
                          e->matches(QKeySequence::Paste) || e->matches(QKeySequence::SelectAll))) {
      e->accept();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // No pasting the X selection into a PIN either.
    if (noSelection() && e->button() == Qt::MiddleButton) {
      e->accept();
      return;
    }
    // The tap that gave the focus and selected everything must not put a caret in its place.
    if (keepSelection_) {
      e->accept();
      return;
    }
    QLineEdit::mousePressEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (keepSelection_) {
      e->accept();
      return;
    }
    QLineEdit::mouseMoveEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (noSelection() && e->button() == Qt::MiddleButton) {
      e->accept();
      return;
    }
    keepSelection_ = false;
    QLineEdit::mouseReleaseEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    // Qt selects the whole text when tabbing in.
    if (noSelection()) deselect();
    keepSelection_ = false;
    if (field_ && field_->selectsAllOnFocus() && !text().isEmpty() && takesSelection(e->reason())) {
      selectAll();
      keepSelection_ = e->reason() == Qt::MouseFocusReason;
    }
    if (field_) runReported("field focus", [this] { field_->onFocusChanged(true); });
  }
  void focusOutEvent(QFocusEvent* e) override {
    keepSelection_ = false;
    QLineEdit::focusOutEvent(e);
    if (field_) runReported("field focus", [this] { field_->onFocusChanged(false); });
  }

 public:
  // The tap that focused the input landed on the box around it: no press of its own follows.
  void tappedAround() { keepSelection_ = false; }

 private:
  // The window coming back or a popup closing returns the focus to where the person left it.
  static bool takesSelection(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
  }
  bool noSelection() const { return pin_; }
  KavroField* field_;
  const bool pin_;
  bool keepSelection_ = false;
};

// The focus ring: a 3-wide halo around the box, drawn by a sibling just below the field so it may
// reach past the field's own edges without the field taking more room in its layout.
class KavroField::Ring final : public QWidget {
 public:
  explicit Ring(KavroField* field) : QWidget(field->parentWidget()), field_(field) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    follow();
  }

  void follow() {
    if (!field_) return;
    const int spread = int(kRingSpread);
    setGeometry(field_->geometry().adjusted(-spread, -spread, spread, spread));
    setVisible(field_->isVisibleTo(parentWidget()) && field_->focusProgress() > 0);
    stackUnder(field_);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!field_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kRingSpread, kRingSpread, -kRingSpread, -kRingSpread);
    QPainterPath outer;
    const qreal radius = field_->look().radius;
    outer.addRoundedRect(QRectF(rect()), radius + kRingSpread, radius + kRingSpread);
    QPainterPath inner;
    inner.addRoundedRect(box, radius, radius);
    QColor ring = KavroColors::of(field_).inkSoft;
    ring.setAlphaF(float(ring.alphaF() * std::clamp(field_->focusProgress(), 0.0, 1.0)));
    p.fillPath(outer.subtracted(inner), ring);
  }

 private:
  QPointer<KavroField> field_;
};

// ---- the field ----

KavroField::KavroField(KavroTextController* controller, KavroFieldOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), controller_(controller) {
  setObjectName(QStringLiteral("kavro-field"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (!controller_) {
    ownController_ = std::make_unique<KavroTextController>();
    controller_ = ownController_.get();
  }

  input_ = new Input(this);
  setFocusProxy(input_);
  validator_ = new Validator(options_.digits ? options_.digits : inputFormatterOf(options_.kind), options_.maxLength,
                             options_.accepts, [this] { showRefusal(); }, this);
  input_->setValidator(validator_);
  input_->setFont((options_.look.textStyle ? *options_.look.textStyle : fieldStyle()).font);
  input_->setInputMethodHints(inputMethodHintsOf(options_.kind, options_.keyboardType));
  input_->setPlaceholderText(options_.hint);
  input_->setAccessibleName(options_.hint);
  if (isObscured(options_.kind)) {
    input_->setStyle(obscuringStyle());
    input_->setEchoMode(QLineEdit::Password);
  }
  if (options_.kind == KavroFieldKind::pin) {
    input_->setContextMenuPolicy(Qt::NoContextMenu);
    input_->setDragEnabled(false);
    input_->setAcceptDrops(false);
    connect(input_, &QLineEdit::selectionChanged, this, [this] {
      if (input_->hasSelectedText()) input_->deselect();
    });
  }
  // Figures, codes and addresses run left to right even in Arabic.
  if (forcesLtr(options_.kind)) forceLeftToRight(input_);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(options_.look.padding, 0, options_.look.padding, 0);
  row->setSpacing(kGap);
  if (options_.leading) {
    leading_ = options_.leading;
    leading_->setParent(this);
  } else if (options_.glyph) {
    leading_ = new KavroGlyphIcon(*options_.glyph, kMarkSize, this);
  } else if (!options_.icon.isEmpty()) {
    leading_ = new KavroIcon(options_.icon, kMarkSize, this);
  }
  if (leading_) row->addWidget(leading_, 0, Qt::AlignVCenter);
  row->addWidget(input_, 1);
  if (options_.trailing) row->addWidget(options_.trailing, 0, Qt::AlignVCenter);

  focus_ = std::make_unique<AnimationController>(AnimationController::Config{MotionSpec::standard});
  focus_->setMotionScope(this);
  connect(focus_.get(), &AnimationController::valueChanged, this, [this] {
    update();
    if (ring_) ring_->follow();
  });
  scroll_ = std::make_unique<ScrollBarAnimation>(this);

  // The caller's text and the shown text follow each other; the shown one is filtered.
  input_->setText(controller_->text());
  validator_->lastText = input_->text();
  controller_->setText(input_->text());
  connect(controller_, &KavroTextController::textChanged, this, [this](const QString& text) {
    if (input_->text() != text) input_->setText(text);
  });
  connect(input_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text != validator_->lastText) hideRefusal();
    validator_->lastText = text;
    // The caller's listeners hear the new text.
    if (controller_) runReported("field text", [&] { controller_->setText(text); });
  });
  connect(input_, &QLineEdit::selectionChanged, this,
          [this] { validator_->lastCollapsed = !input_->hasSelectedText(); });
  connect(input_, &QLineEdit::textEdited, this, &KavroField::textEdited);

  // Disabled as a whole: no focus by tap or by asking, muted text, and the trailing piece with it.
  setEnabled(options_.enabled);
  restyle();
  if (options_.autofocus) EntranceFocus::focusAfterEntrance(this, input_);
}

KavroField::~KavroField() {
  // The input outlives this part of the field: losing its focus as it goes must not call back here.
  QObject::disconnect(input_, nullptr, this, nullptr);
  input_->detach();
  cancelNudges();
  KavroKeyboardDone::release(input_);
  delete ring_.data();
  delete notice_.data();
}

namespace {

QString& refusalSentence() {
  static QString text = QCoreApplication::translate("KavroField", "This text has a character that can't be used.");
  return text;
}

}  // namespace

QString KavroField::refusalText() {
  return refusalSentence();
}

void KavroField::setRefusalText(const QString& text) {
  refusalSentence() = text;
}

QWidget* KavroField::refusalNotice() const {
  return notice_;
}

void KavroField::showRefusal() {
  if (!parentWidget()) return;
  if (!notice_) {
    // A sibling, like the ring: the field keeps its height in layouts while the notice lies over
    // what is below it for a moment.
    notice_ = new NoticeBanner(QString(), ChipTone::danger, parentWidget());
    notice_->setObjectName(QStringLiteral("field-notice"));
    notice_->setIcon(QStringLiteral("exclamationmark.circle"));
    notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice_->setFocusPolicy(Qt::NoFocus);
  }
  notice_->setText(refusalText());
  notice_->setAccessibleName(refusalText());
  placeNotice();
  notice_->show();
  noticeTimer_ = clock().after(kRefusalShown, [this] { hideRefusal(); });
}

void KavroField::placeNotice() {
  if (!notice_ || !parentWidget()) return;
  constexpr int kNoticeGap = 6;
  const QRect box = geometry();
  const int height = notice_->heightForWidth(box.width());
  // Below the field, or above it when the page has no room below.
  const bool below =
      box.bottom() + kNoticeGap + height < parentWidget()->height() || box.top() - kNoticeGap - height < 0;
  notice_->setGeometry(box.x(), below ? box.bottom() + 1 + kNoticeGap : box.top() - kNoticeGap - height,
                       box.width(), height);
  notice_->raise();
}

void KavroField::hideRefusal() {
  noticeTimer_ = {};
  delete notice_.data();
}

QString KavroField::text() const {
  return input_->text();
}

QLineEdit* KavroField::input() const {
  return input_;
}

void KavroField::setFieldEnabled(bool enabled) {
  if (options_.enabled == enabled) return;
  options_.enabled = enabled;
  // Disabled while an answer is awaited (a PIN weighed), a field loses the focus; it takes it back
  // when enabled again, so what is typed next (the retry after a wrong PIN) still lands in it.
  if (!enabled) refocus_ = input_->hasFocus();
  setEnabled(enabled);
  if (enabled && std::exchange(refocus_, false) && isVisible()) input_->setFocus(Qt::OtherFocusReason);
  restyle();
  update();
}

void KavroField::setHint(const QString& hint) {
  if (options_.hint == hint) return;  // set on every rebuild: the same name again is no news
  options_.hint = hint;
  input_->setPlaceholderText(hint);
  input_->setAccessibleName(hint);
}

KavroInputAction KavroField::action() const {
  if (options_.textInputAction) return *options_.textInputAction;
  if (options_.nextFocus) return KavroInputAction::next;
  return defaultActionOf(options_.kind);
}

void KavroField::submit() {
  const QString text = input_->text();
  if (options_.onSubmitted) {
    options_.onSubmitted(text);
  } else if (options_.nextFocus) {
    options_.nextFocus->setFocus(Qt::TabFocusReason);
  }
}

void KavroField::enterPressed() {
  // One line only: a newline key has nowhere to put its line, so it submits only when asked to.
  if (action() == KavroInputAction::newline && !options_.onSubmitted) return;
  submit();
}

bool KavroField::isFocusedLook() const {
  return focused_ && options_.enabled;
}

double KavroField::focusProgress() const {
  return focus_->value();
}

void KavroField::textEdited(const QString& text) {
  // The line edit also reports an edit that the filter turned back into the text it had (it reports
  // an edit before it reports the new text, so the validator still holds the old one).
  if (text == validator_->lastText) return;
  callReported(options_.onChanged, "field change", text);
}

void KavroField::onFocusChanged(bool focused) {
  focused_ = focused;
  if (focused) {
    if (needsDoneBar(options_.kind)) KavroKeyboardDone::claim(input_);
    scrollIntoViewAfterTheKeyboard();
  } else {
    cancelNudges();
    KavroKeyboardDone::release(input_);
    hideRefusal();
  }
  refreshLook();
}

void KavroField::refreshLook() {
  if (isFocusedLook() && !ring_ && parentWidget()) ring_ = new Ring(this);
  const bool on = isFocusedLook();
  const double target = on ? 1.0 : 0.0;
  // Towards the new look from wherever the last change left it, also mid-way.
  if (target != lookTarget_) {
    lookTarget_ = target;
    focus_->animateTo(target, MotionSpec::standard, curves::easeOut());
  }
  if (leading_) {
    const KavroColors& c = KavroColors::of(this);
    const QColor mark = on ? c.ink : c.textMuted;
    if (auto* glyph = qobject_cast<KavroGlyphIcon*>(leading_)) glyph->setColor(mark);
    if (auto* icon = qobject_cast<KavroIcon*>(leading_)) icon->setColor(mark);
  }
  update();
}

void KavroField::scrollIntoViewAfterTheKeyboard() {
  cancelNudges();
  // Once now and once more when the keyboard's height is surely known.
  nudges_.push_back(clock().after(Millis{0}, [this] { nudge(); }));
  nudges_.push_back(clock().after(kLateNudge, [this] { nudge(); }));
}

void KavroField::cancelNudges() {
  nudges_.clear();
}

void KavroField::nudge() {
  if (!input_->hasFocus() || !hiddenByKeyboard(this)) return;
  QAbstractScrollArea* area = enclosingScrollArea(this);
  if (!area) return;
  QScrollBar* bar = area->verticalScrollBar();
  const QWidget* viewport = area->viewport();
  // The part of the viewport the keyboard leaves visible, in viewport coordinates.
  const int viewportTop = topInWindow(viewport);
  const int keyboardTop = window()->height() - int(std::lround(mediaOf(this).keyboardInset));
  const int visibleTop = std::max(0, -viewportTop);
  const int visibleBottom = std::min(viewport->height(), keyboardTop - viewportTop);
  const int centre = topInWindow(this) - viewportTop + height() / 2;
  const int target =
      std::clamp(bar->value() + centre - (visibleTop + visibleBottom) / 2, bar->minimum(), bar->maximum());
  if (target == bar->value()) return;
  scroll_->animate(bar, target, MotionSpec::standard, curves::easeOut());
}

void KavroField::restyle() {
  const KavroColors& c = KavroColors::of(this);
  QPalette palette = input_->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Text, c.text);
    palette.setColor(group, QPalette::PlaceholderText, c.textMuted);
  }
  palette.setColor(QPalette::Disabled, QPalette::Text, c.textMuted);
  palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, c.textMuted);
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Highlight, c.inkSoft);
  palette.setColor(QPalette::HighlightedText, c.text);
  input_->setPalette(palette);
  refreshLook();
}

QSize KavroField::sizeHint() const {
  return {240, options_.look.height};
}

QSize KavroField::minimumSizeHint() const {
  return {2 * options_.look.padding + 48, options_.look.height};
}

void KavroField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  const double t = std::clamp(focus_->value(), 0.0, 1.0);
  const QRectF box = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
  p.setBrush(c.surface);
  p.setPen(QPen(lerpColor(c.line, c.ink, t), kBorderWidth));
  const qreal radius = options_.look.radius;
  p.drawRoundedRect(box, radius - kBorderWidth / 2, radius - kBorderWidth / 2);
}

void KavroField::mousePressEvent(QMouseEvent* event) {
  // The whole box is the field's tap area, its padding and leading mark included.
  if (!options_.enabled) {
    event->ignore();
    return;
  }
  event->accept();
  input_->setFocus(Qt::MouseFocusReason);
  input_->tappedAround();
}

void KavroField::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) restyle();
  QWidget::changeEvent(event);
}

bool KavroField::event(QEvent* event) {
  if (event->type() == QEvent::Hide) hideRefusal();
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
      if (ring_) ring_->follow();
      placeNotice();
      break;
    case QEvent::ParentChange:
      // The ring and the notice live beside the field: the ring moves with it to the new parent.
      delete ring_.data();
      hideRefusal();
      if (isFocusedLook() && parentWidget()) ring_ = new Ring(this);
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool hiddenByKeyboard(const QWidget* widget) {
  const qreal inset = mediaOf(widget).keyboardInset;
  if (inset <= 0) return false;
  if (!widget->isVisible() || !widget->window()) return false;
  const int bottom = topInWindow(widget) + widget->height();
  return bottom > widget->window()->height() - inset;
}

}  // namespace kavro
