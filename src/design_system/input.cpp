/*
 * Supports digit entry in text fields in two parts that share no state. KavroDigitsFormatter
 * rewrites typed text into the characters its settings allow. KavroKeyboardDone is a single holder
 * of the field that currently wants a Done button: a field claims it and releases it, and each
 * change is signalled to KavroKeyboardDoneBar, which shows its bar above the keyboard while a
 * field is held and the keyboard takes up space. Tapping Done clears the field's focus; the bar
 * goes once the holder is emptied.
 */
#include "design_system/input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "design_system/control_row.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/clock.h"
#include "toolkit/direction.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

bool isAsciiDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

bool isAsciiLetter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// ASCII, Arabic-Indic (U+0660..0669) and Extended Arabic-Indic (U+06F0..06F9) digits.
std::optional<int> digitOf(char32_t c) {
  // The three zeros each start a run of ten digits, so the value is the distance from the zero:
  // U+0663 - U+0660 = 3.
  for (const char32_t zero : {U'0', char32_t(0x0660), char32_t(0x06F0)})
    if (c >= zero && c <= zero + 9) return int(c - zero);
  return std::nullopt;
}

void appendCodePoint(QString& out, char32_t c) {
  out.append(QStringView(QChar::fromUcs4(c)));
}

// The bar copies the look of the platform keyboard's own accessory bar, the same in both themes.
const QColor kBarFill = QColor::fromRgba(0xFFD1D4DA);
const QColor kButtonText = QColor::fromRgba(0xFF0B63CE);
constexpr int kButtonMinWidth = 64;
constexpr int kButtonEndPadding = 12;

const KavroTextStyle& buttonStyle() {
  static const KavroTextStyle style = styleWith(KavroType::button(), {.size = 17, .weight = QFont::DemiBold});
  return style;
}

}  // namespace

// ---- the filter ----

KavroDigitsFormatter::KavroDigitsFormatter(Settings settings, QObject* parent)
    : QValidator(parent), settings_(std::move(settings)) {}

// U+066B, the Arabic decimal separator, becomes a point and U+066C, the thousands separator, is
// dropped, so U+0661 U+066C U+0662 U+066B U+0665 folds to "12.5".
QString KavroDigitsFormatter::foldDigits(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (char32_t c : text.toUcs4()) {
    if (const std::optional<int> digit = digitOf(c); digit && !isAsciiDigit(c)) {
      appendCodePoint(out, U'0' + char32_t(*digit));
    } else if (c == 0x066B) {
      out.append(QLatin1Char('.'));
    } else if (c != 0x066C) {
      appendCodePoint(out, c);
    }
  }
  return out;
}

std::optional<int> KavroDigitsFormatter::typedDigit(QStringView text) {
  if (text.size() != 1) return std::nullopt;
  return digitOf(text.front().unicode());
}

KavroTextEdit KavroDigitsFormatter::formatEditUpdate(const KavroTextEdit& typed) const {
  const QString folded = foldDigits(typed.text);
  const QList<uint> extra = settings_.extraChars.toUcs4();
  QString result;
  result.reserve(folded.size());
  bool pointSeen = false;
  for (char32_t c : folded.toUcs4()) {
    if (isAsciiDigit(c)) {
      appendCodePoint(result, c);
    } else if ((c == U'.' || (c == U',' && settings_.commaIsPoint)) && settings_.allowDecimal) {
      // Only the first point is kept: "1.2.3" becomes "1.23".
      if (!pointSeen) result.append(QLatin1Char('.'));
      pointSeen = true;
    } else if (settings_.allowLetters && isAsciiLetter(c)) {
      appendCodePoint(result, c >= U'a' ? c - (U'a' - U'A') : c);
    } else if (extra.contains(uint(c))) {
      appendCodePoint(result, c);
    }
  }
  if (result == typed.text) return typed;
  // Keeps the cursor's distance from the end of the text. "12a3" with the cursor at 3 gives "123"
  // and 3 + 3 - 4 = 2, still before the 3. Characters removed after the cursor can make the sum
  // negative, hence the clamp.
  const int cursor = int(result.size()) + typed.cursor - int(typed.text.size());
  return {result, std::clamp(cursor, 0, int(result.size()))};
}

// The text is corrected in place through the references, so the result is always Acceptable and a
// disallowed character vanishes instead of blocking the edit.
QValidator::State KavroDigitsFormatter::validate(QString& input, int& pos) const {
  const KavroTextEdit shown = formatEditUpdate({input, pos});
  input = shown.text;
  pos = shown.cursor;
  return Acceptable;
}

// ---- the holder ----

KavroKeyboardDone::KavroKeyboardDone()
    : label_(QCoreApplication::translate("KavroKeyboardDone", "Done")) {}

KavroKeyboardDone& KavroKeyboardDone::instance() {
  static auto* holder = new KavroKeyboardDone;
  return *holder;
}

QWidget* KavroKeyboardDone::node() {
  return instance().node_;
}

void KavroKeyboardDone::claim(QWidget* node) {
  instance().set(node);
}

// Only the current holder can clear: if the next field has claimed already, the late release of
// the previous one is ignored.
void KavroKeyboardDone::release(QWidget* node) {
  if (node && instance().node_ == node) instance().set(nullptr);
}

QString KavroKeyboardDone::label() {
  return instance().label_;
}

void KavroKeyboardDone::setLabel(const QString& label) {
  KavroKeyboardDone& self = instance();
  if (self.label_ == label) return;
  self.label_ = label;
  Q_EMIT self.labelChanged();
}

void KavroKeyboardDone::set(QWidget* node) {
  if (node_ == node) return;
  if (!clock().inFrameCallbacks()) {
    store(node);
    return;
  }
  // Never in the middle of a frame: once its animations have stepped.
  clock().postFrame([target = QPointer<QWidget>(node), none = node == nullptr] {
    KavroKeyboardDone& self = instance();
    // `none` tells a request to clear, which must go through, from a widget destroyed before the
    // callback ran; both leave target null.
    if (!none && !target) return;  // the field went meanwhile
    if (self.node_ != target) self.store(target);
  });
}

void KavroKeyboardDone::store(QWidget* node) {
  // The old field's connection goes first; otherwise its later destruction would clear the field
  // that replaced it.
  disconnect(nodeGone_);
  node_ = node;
  // A field destroyed without releasing must not keep the bar up.
  if (node) nodeGone_ = connect(node, &QObject::destroyed, this, [this] { store(nullptr); });
  Q_EMIT nodeChanged();
}

// ---- the bar ----

class KavroKeyboardDoneBar::DoneButton final : public QWidget {
 public:
  explicit DoneButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keyboard-done-button"));
    // Pressing it must not take the focus itself: it takes it away from the field.
    setFocusPolicy(Qt::NoFocus);
    relabel();
  }

  void relabel() {
    setAccessibleName(KavroKeyboardDone::label());
    markAccessibleButton(this, KavroKeyboardDone::label(), true);
    updateGeometry();
    update();
  }

  QSize sizeHint() const override {
    const TextMetrics m = TextPainter::measure(KavroKeyboardDone::label(), buttonStyle(), 1e6);
    // A label 40 wide gives 56 and is raised to 64; one 60 wide gives 76.
    return {std::max(kButtonMinWidth, int(std::ceil(m.size.width())) + 16), kBarHeight};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(kButtonText);
    TextOptions options;
    options.alignment = Qt::AlignCenter;
    TextPainter::paint(p, QRectF(rect()), KavroKeyboardDone::label(), buttonStyle(), options);
  }
  // Accepting the press makes this widget receive the matching release; an ignored press would go
  // on to the parent.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    // Releasing outside the button cancels the tap.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    callReported(std::function<void()>([] {
                   // Losing the focus closes the keyboard; the field then releases the bar.
                   if (QWidget* node = KavroKeyboardDone::node()) node->clearFocus();
                 }),
                 "keyboard done");
  }
};

class KavroKeyboardDoneBar::Bar final : public QWidget {
 public:
  explicit Bar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keyboard-done-bar"));
    setAccessibleName(KavroKeyboardDone::label());
    button = new DoneButton(this);
  }
  DoneButton* button;

  void relabel() {
    setAccessibleName(KavroKeyboardDone::label());
    button->relabel();
    place();
  }
  void place() {
    const QSize size = button->sizeHint();
    // Worked out for left to right, then mirrored: at width 400 a 64-wide button starts at 400 -
    // 12 - 64 = 324.
    const QRect ltr(width() - kButtonEndPadding - size.width(), 0, size.width(), kBarHeight);
    button->setGeometry(mirrorRect(ltr, width(), layoutDirection()));
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBarFill); }
  void resizeEvent(QResizeEvent*) override { place(); }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::LayoutDirectionChange) place();
    QWidget::changeEvent(e);
  }
  // Presses beside the button stay on the bar.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

// Reparenting makes the child owned by this widget; a null child leaves just the bar.
KavroKeyboardDoneBar::KavroKeyboardDoneBar(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  if (child_) child_->setParent(this);
  bar_ = new Bar(this);
  bar_->hide();
  KavroKeyboardDone& holder = KavroKeyboardDone::instance();
  connect(&holder, &KavroKeyboardDone::nodeChanged, this, &KavroKeyboardDoneBar::refresh);
  connect(&holder, &KavroKeyboardDone::labelChanged, bar_, [this] { bar_->relabel(); });
  connect(&MediaSignals::instance(), &MediaSignals::changed, this, &KavroKeyboardDoneBar::refresh);
}

QWidget* KavroKeyboardDoneBar::bar() const {
  return bar_;
}

QWidget* KavroKeyboardDoneBar::doneButton() const {
  return bar_->button;
}

bool KavroKeyboardDoneBar::isBarShown() const {
  // isVisibleTo asks whether the bar would show if this widget were shown, so the answer holds
  // before the window is up.
  return bar_->isVisibleTo(this);
}

void KavroKeyboardDoneBar::refresh() {
  const qreal inset = mediaOf(this).keyboardInset;
  // With a hardware keyboard (no inset) there is nothing to sit on.
  if (!KavroKeyboardDone::node() || inset <= 0) {
    bar_->hide();
    return;
  }
  // The inset is measured up from this widget's bottom edge: with height 800 and inset 300 the
  // bar's lower edge is at 500.
  const int bottom = height() - int(std::lround(inset));
  bar_->setGeometry(0, bottom - kBarHeight, width(), kBarHeight);
  // The child shares this parent and fills it, so the bar has to be lifted above it.
  bar_->raise();
  bar_->show();
}

void KavroKeyboardDoneBar::resizeEvent(QResizeEvent*) {
  if (child_) child_->setGeometry(rect());
  refresh();
}

void KavroKeyboardDoneBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) bar_->place();
  QWidget::changeEvent(event);
}

}  // namespace kavro
