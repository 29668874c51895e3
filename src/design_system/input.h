#pragma once
// What every entry field relies on: the filter of the numeric and code fields (Arabic-Indic digits
// folded to ASCII, then only the allowed characters kept), and the keyboard Done bar: one process-wide
// holder of the field that wants the bar, and the view that draws it on top of the on-screen keyboard.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QValidator>
#include <QWidget>

#include <optional>

namespace kavro {

// A text with its cursor, as an edit leaves it.
struct KavroTextEdit {
  QString text;
  int cursor = 0;
  bool operator==(const KavroTextEdit&) const = default;
};

// What the filter of the numeric, phone, date and code fields keeps besides ASCII digits.
struct KavroDigitsSettings {
  bool allowDecimal = false;  // one "." is kept, the first
  bool commaIsPoint = false;  // with allowDecimal, a "," is taken as the decimal point ("12,5" is 12.5)
  QString extraChars = {};    // further characters kept as typed ("+()- " for phones)
  bool allowLetters = false;  // ASCII letters kept, in capitals
  bool operator==(const KavroDigitsSettings&) const = default;
};

// That filter, usable as the validator of a QLineEdit: it rewrites each edit rather than refusing it.
class KavroDigitsFormatter : public QValidator {
 public:
  using Settings = KavroDigitsSettings;

  explicit KavroDigitsFormatter(Settings settings = {}, QObject* parent = nullptr);
  const Settings& settings() const { return settings_; }

  // Arabic-Indic and Extended Arabic-Indic digits become ASCII digits, the Arabic decimal separator
  // becomes "." and the Arabic thousands separator is dropped; everything else is kept.
  static QString foldDigits(QStringView text);
  // The digit a key typed, in any of those scripts (an Arabic keyboard layout sends its own digits):
  // its value for a text of exactly one such digit, else none. What a keypad that reads the keyboard
  // (the PIN pad, a quantity key) takes, so that it reads the same digits as the fields.
  static std::optional<int> typedDigit(QStringView text);

  // The edit to show for `typed`: itself when nothing had to change (so a selection stays), else the
  // filtered text with the cursor kept at the same distance from the end.
  KavroTextEdit formatEditUpdate(const KavroTextEdit& typed) const;

  State validate(QString& input, int& pos) const override;

 private:
  Settings settings_;
};

// Who wants the keyboard Done bar now: the focused field of a kind that needs it, or nobody. Fields
// claim it when they gain focus and release it when they lose focus or go; the shell frame sets the
// button's label. A change asked for while a frame steps its animations lands after that frame.
class KavroKeyboardDone : public QObject {
  Q_OBJECT

 public:
  static KavroKeyboardDone& instance();

  static QWidget* node();
  static void claim(QWidget* node);
  // Changes nothing unless `node` holds the bar (a field focused meanwhile keeps it).
  static void release(QWidget* node);

  static QString label();
  static void setLabel(const QString& label);

 Q_SIGNALS:
  void nodeChanged();
  void labelChanged();

 private:
  KavroKeyboardDone();
  void set(QWidget* node);
  void store(QWidget* node);

  QPointer<QWidget> node_;
  QMetaObject::Connection nodeGone_;
  QString label_;
};

// Wraps the whole application: while a field holds the Done bar and the on-screen keyboard is open, a
// 44-high bar lies across the view right on top of the keyboard, its Done button at the end of the
// reading direction; the button takes the focus from the field, which closes the keyboard.
class KavroKeyboardDoneBar : public QWidget {
 public:
  static constexpr int kBarHeight = 44;

  explicit KavroKeyboardDoneBar(QWidget* child, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }
  // The bar itself (hidden while it is not wanted) and its button.
  QWidget* bar() const;
  QWidget* doneButton() const;
  bool isBarShown() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Bar;
  class DoneButton;
  void refresh();

  QWidget* child_;
  Bar* bar_;
};

}  // namespace kavro
