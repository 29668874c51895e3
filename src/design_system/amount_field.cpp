/*
 * Shows an amount entry as a decimal text field with its currency label, and translates between
 * the typed text and a count of minor units. Typing runs through `changed`, which parses the text
 * and reports the result; values from outside come in through setValue, which rewrites the text.
 * `lastEmitted_` links the two ways: it holds the value last reported or set, so a value that
 * comes back unchanged does not disturb what the user is typing.
 */
#include "design_system/amount_field.h"

#include <QPainter>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

const KavroTextStyle& amountStyle() {
  // Static because the field's look keeps the address of this style, which must stay valid after
  // the constructor returns.
  static const KavroTextStyle style = styleWith(KavroType::moneyDisplay(), {.size = 28});
  return style;
}

// The currency's label for the shown locale, muted, before the amount.
class CurrencyLabel : public QWidget {
 public:
  explicit CurrencyLabel(QString currency) : currency_(std::move(currency)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  // Worked out on each call from the widget's current locale, so measuring and painting agree
  // after a change of language.
  QString text() const { return KavroFormat::currencyLabel(currency_, KavroFormat::localeOf(this)); }
  QSize sizeHint() const override {
    // The very large width keeps the label on one line while it is measured; rounding up keeps a
    // fraction of a pixel from being cut off.
    const TextMetrics m = TextPainter::measure(text(), KavroType::title(), 1e6);
    return {int(std::ceil(m.size.width())), int(std::ceil(KavroType::title().lineHeight()))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(KavroColors::of(this).textMuted);
    TextOptions options;
    options.alignment = Qt::AlignCenter;
    TextPainter::paint(p, QRectF(rect()), text(), KavroType::title(), options);
  }
  void changeEvent(QEvent* event) override {
    // The label may be wider or narrower in the new locale, and the layout asks for the size hint
    // again only when told.
    if (event->type() == QEvent::LocaleChange) updateGeometry();
    QWidget::changeEvent(event);
  }

 private:
  QString currency_;
};

}  // namespace

// `lastEmitted_` starts as the initial value, so a first setValue with that same value changes
// nothing. It reads `options_`, which must therefore stay declared before it in the class.
KavroAmountField::KavroAmountField(KavroAmountFieldOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), lastEmitted_(options_.value) {
  controller_ = new KavroTextController(textFor(options_.value), this);
  KavroFieldOptions field;
  field.kind = KavroFieldKind::decimal;
  field.hint = QStringLiteral("0.00");
  field.look = {kHeight, 14, 20, &amountStyle()};
  field.leading = new CurrencyLabel(options_.currency);
  field.autofocus = options_.autofocus;
  field.onChanged = [this](const QString& text) { changed(text); };
  // The callback is looked up in `options_` at the time of submitting, and may be unset.
  field.onSubmitted = [this](const QString& text) {
    if (options_.onSubmitted) options_.onSubmitted(textToMinor(text));
  };
  // Longer whole parts are refused as typed or pasted: they could not be held as hundredths.
  field.accepts = [](const QString& text) { return amountTextFits(text); };
  field_ = new KavroField(controller_, std::move(field), this);
  // An amount that was given, not typed, is selected on focus, so the first key replaces it.
  // `changed` turns this off once the user has edited the text, and setValue turns it on again.
  field_->setSelectsAllOnFocus(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(field_);
  // Focus given to this widget goes on to the inner field, so callers need not know of it.
  setFocusProxy(field_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

KavroAmountField::~KavroAmountField() = default;

QString KavroAmountField::textFor(std::optional<qint64> value) {
  // No value and zero both give an empty text, which lets the hint show instead of a zero the user
  // would have to delete.
  return !value || *value == 0 ? QString() : minorToText(*value);
}

QString KavroAmountField::text() const {
  return controller_->text();
}

void KavroAmountField::setName(const QString& name) {
  // Set on every rebuild: the same name again is no news to a listener.
  if (field_->input()->accessibleName() != name) field_->input()->setAccessibleName(name);
}

void KavroAmountField::setValue(std::optional<qint64> value) {
  // The echo of the field's own report (or an unchanged value) keeps the text as typed.
  if (value == lastEmitted_) return;
  // The text is set first: should that run `changed`, the two lines below still have the last word
  // on the remembered value and the selection.
  controller_->setText(textFor(value));
  lastEmitted_ = value;
  field_->setSelectsAllOnFocus(true);
}

void KavroAmountField::changed(const QString& text) {
  const std::optional<qint64> v = amountTextToMinor(text);
  // Remembered before the callbacks run, because one of them may call setValue with the same value
  // at once. If `v` is 0, for example, a late update would let setValue replace the typed text
  // with an empty one.
  lastEmitted_ = v;
  field_->setSelectsAllOnFocus(false);
  if (options_.onChangedNullable) options_.onChangedNullable(v);
  // This callback cannot tell a text without a value from zero, as both arrive as 0; the nullable
  // one above keeps them apart.
  if (options_.onChanged) options_.onChanged(v.value_or(0));
}

}  // namespace kavro
