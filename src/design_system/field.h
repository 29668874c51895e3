#pragma once
// The single-line text entry of every form: a 52-high box with a leading mark, the text and an
// optional trailing piece. Its kind fixes the keyboard, the filtering (Arabic-Indic digits folded), the
// direction, obscuring, the action key and the keyboard Done bar. A focused field low on a scrolling
// page scrolls itself above the on-screen keyboard.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "design_system/glyphs.h"
#include "design_system/input.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/clock.h"

class QLineEdit;

namespace kavro {

class AnimationController;
class NoticeBanner;
class ScrollBarAnimation;

enum class KavroFieldKind { text, name, note, search, phone, digits, decimal, code, pin, email, password, url, date };

// The on-screen keyboard a field asks for.
enum class KavroKeyboardType { text, name, multiline, phone, number, decimal, visiblePassword, email, url, datetime };

// The keyboard's action key; `none` leaves the platform's own key.
enum class KavroInputAction { none, done, next, search, newline };

KavroKeyboardType keyboardTypeOf(KavroFieldKind kind);
// The filter of the numeric and code kinds; none for the kinds that take any text.
std::optional<KavroDigitsFormatter::Settings> inputFormatterOf(KavroFieldKind kind);
bool forcesLtr(KavroFieldKind kind);
bool needsDoneBar(KavroFieldKind kind);
KavroInputAction defaultActionOf(KavroFieldKind kind);
bool isObscured(KavroFieldKind kind);
// What the input method is told: the keyboard, suggestions, capitalisation and, for PINs, no
// selection handles or edit menu.
Qt::InputMethodHints inputMethodHintsOf(KavroFieldKind kind, std::optional<KavroKeyboardType> keyboard = {});

// The text of a field, owned by whoever owns the form: it outlives the field, so a form that swaps
// its fields keeps what was typed.
class KavroTextController : public QObject {
  Q_OBJECT

 public:
  explicit KavroTextController(const QString& text = {}, QObject* parent = nullptr);
  const QString& text() const { return text_; }
  void setText(const QString& text);
  void clear() { setText({}); }

 Q_SIGNALS:
  void textChanged(const QString& text);

 private:
  QString text_;
};

// The box's measures and the text's style; the amount field's are taller with larger figures.
struct KavroFieldLook {
  int height = 52;
  qreal radius = 12;
  int padding = 16;  // at start and end
  const KavroTextStyle* textStyle = nullptr;  // the field's own when none
};

struct KavroFieldOptions {
  KavroFieldKind kind = KavroFieldKind::text;
  QString hint = {};                     // shown while the field is empty
  std::optional<KavroGlyph> glyph = {};  // the leading mark
  QString icon = {};                     // a symbol name, used only without a glyph
  std::function<void(const QString&)> onChanged = {};
  std::function<void(const QString&)> onSubmitted = {};
  bool enabled = true;
  // Takes the focus once the page holding it has come in.
  bool autofocus = false;
  std::optional<KavroKeyboardType> keyboardType = {};
  std::optional<KavroInputAction> textInputAction = {};
  QWidget* trailing = nullptr;  // taken over by the field, shown at the end inside the box
  // Where the focus goes after submitting when there is no onSubmitted (a field or any widget).
  QPointer<QWidget> nextFocus = {};
  std::optional<int> maxLength = {};  // characters, counted after filtering
  KavroFieldLook look = {};
  QWidget* leading = nullptr;  // taken over by the field, shown at the start instead of a glyph or icon
  // An edit whose filtered text fails this is refused: the text stays as it was.
  std::function<bool(const QString&)> accepts = {};
  // The filter of the numeric kinds, in place of the kind's own.
  std::optional<KavroDigitsSettings> digits = {};
};

class KavroField : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 52;  // of the default look

  // `controller` stays the caller's; without one the field keeps its own text.
  explicit KavroField(KavroTextController* controller, KavroFieldOptions options = {}, QWidget* parent = nullptr);
  ~KavroField() override;

  KavroFieldKind kind() const { return options_.kind; }
  KavroTextController* controller() const { return controller_; }
  QString text() const;
  // The widget that holds the focus and the text (the field is its focus proxy).
  QLineEdit* input() const;

  void setFieldEnabled(bool enabled);
  bool isFieldEnabled() const { return options_.enabled; }
  void setHint(const QString& hint);
  void setNextFocus(QWidget* next) { options_.nextFocus = next; }
  // Whether the whole text is selected when the field takes the focus (a tap, Tab or a page's
  // autofocus), so that typing replaces it; a tap then places no caret.
  void setSelectsAllOnFocus(bool on) { selectsAllOnFocus_ = on; }
  bool selectsAllOnFocus() const { return selectsAllOnFocus_; }

  // The action key in force: the explicit one, else next when a next focus is given, else the kind's.
  KavroInputAction action() const;
  // What the action key does: onSubmitted with the text, else the focus moves to nextFocus.
  void submit();

  // Focused and enabled: what the box draws.
  bool isFocusedLook() const;
  // 0..1: how far the focus look (border and ring) has come.
  double focusProgress() const;
  const KavroFieldLook& look() const { return options_.look; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // A text with a NUL character can be kept nowhere: an edit that would put one in (typed, pasted or
  // from an input method) is refused, the text stays as it was, and this sentence shows just below the
  // field for a few seconds. The shell frame sets it in the language in use.
  static QString refusalText();
  static void setRefusalText(const QString& text);
  // The sentence shown under the field now, or none.
  QWidget* refusalNotice() const;
  static constexpr Millis kRefusalShown{4000};

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  class Input;
  class Ring;
  class Validator;
  void restyle();
  void refreshLook();
  void onFocusChanged(bool focused);
  void enterPressed();
  void scrollIntoViewAfterTheKeyboard();
  void cancelNudges();
  void nudge();
  void textEdited(const QString& text);
  void showRefusal();
  void hideRefusal();
  void placeNotice();

  KavroFieldOptions options_;
  QPointer<KavroTextController> controller_;
  std::unique_ptr<KavroTextController> ownController_;
  Input* input_;
  Validator* validator_;
  QWidget* leading_ = nullptr;
  std::unique_ptr<AnimationController> focus_;
  std::unique_ptr<ScrollBarAnimation> scroll_;
  QPointer<Ring> ring_;
  QPointer<NoticeBanner> notice_;
  Timer noticeTimer_;
  std::vector<Timer> nudges_;
  bool focused_ = false;
  bool selectsAllOnFocus_ = false;
  double lookTarget_ = 0.0;
  bool refocus_ = false;  // had the focus when disabled
};

// Whether the on-screen keyboard covers the bottom edge of `widget`: false without a keyboard or
// before the widget is laid out in a window.
bool hiddenByKeyboard(const QWidget* widget);

}  // namespace kavro
