// The text field as a person sees it: every kind empty with its hint and mark, then focused, filled,
// disabled and with a "required" caption; and the keyboard Done bar over a stand-in keyboard. Both
// themes, both reading directions; rendered to build/screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>

#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/gallery_scene.h"
#include "harness/screens.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

using test::kLooks;
using test::Look;
using test::pick;

// Draws text fields in their kinds and states, and the Done bar above a keyboard, and saves a
// picture for each look. A table of samples feeds optionsOf, which turns a row into field options
// in the page's language; the tests then adjust those options for the disabled and required
// states. Each field works on a text controller that the test itself owns. Focus needs an active
// window, so both tests show and activate the window first, then focus a field and let the scene
// settle before taking the picture.
struct Sample {
  KavroFieldKind kind;
  std::optional<KavroGlyph> glyph;
  const char* icon;
  const char* hint;
  const char16_t* arabicHint;
};

// The tests pick rows by position: 1 name, 3 search, 4 phone, 5 digits, 6 decimal and 8 PIN. Add
// new kinds at the end, or update those indices. A row has either a glyph or an icon name, with
// the other left empty.
const Sample kSamples[] = {
    {KavroFieldKind::text, KavroGlyph::edit, "", "Label", u"التسمية"},
    {KavroFieldKind::name, KavroGlyph::user, "", "Customer name", u"اسم العميل"},
    {KavroFieldKind::note, KavroGlyph::note, "", "Kitchen note", u"ملاحظة للمطبخ"},
    {KavroFieldKind::search, KavroGlyph::search, "", "Search orders", u"ابحث في الطلبات"},
    {KavroFieldKind::phone, KavroGlyph::phone, "", "Phone", u"الهاتف"},
    {KavroFieldKind::digits, KavroGlyph::grid, "", "Covers", u"عدد الأشخاص"},
    {KavroFieldKind::decimal, KavroGlyph::banknote, "", "Amount", u"المبلغ"},
    {KavroFieldKind::code, std::nullopt, "lock.open", "Activation code", u"رمز التفعيل"},
    {KavroFieldKind::pin, std::nullopt, "lock", "Manager PIN", u"رمز المدير"},
    {KavroFieldKind::email, std::nullopt, "envelope", "E-mail", u"البريد الإلكتروني"},
    {KavroFieldKind::password, std::nullopt, "lock", "Password", u"كلمة المرور"},
    {KavroFieldKind::url, KavroGlyph::printer, "", "Printer address", u"عنوان الطابعة"},
    {KavroFieldKind::date, KavroGlyph::calendar, "", "Date", u"التاريخ"},
};

// Fills in only what a row knows; enabled and trailing keep their defaults until a test changes
// them.
KavroFieldOptions optionsOf(const Sample& s, bool ar) {
  KavroFieldOptions options{.kind = s.kind, .hint = pick(ar, s.hint, QString::fromUtf16(s.arabicHint))};
  options.glyph = s.glyph;
  options.icon = QString::fromLatin1(s.icon);
  return options;
}

QWidget* caption(const QString& text) {
  auto* label = new KavroClippedText(text, KavroType::labelSm());
  return label;
}

TEST(FieldGallery, EveryKindAndEveryState) {
  for (const Look& look : kLooks) {
    // The height has to hold 18 captioned fields: the 13 kinds plus focused, filled PIN, filled
    // phone, disabled and required.
    test::Scene scene(look, {390, 1560});
    auto* page = new QWidget(&scene.window);
    page->setGeometry(scene.window.rect());
    page->setAutoFillBackground(true);
    QPalette canvas = page->palette();
    canvas.setColor(QPalette::Window, KavroColors::of(page).canvas);
    page->setPalette(canvas);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // Fields keep a plain pointer to their controller, so the controllers are held through
    // unique_ptr: their addresses stay the same when the vector grows.
    std::vector<std::unique_ptr<KavroTextController>> texts;
    auto add = [&](const QString& label, KavroFieldOptions options, const QString& text = {}) {
      column->addWidget(caption(label));
      texts.push_back(std::make_unique<KavroTextController>(text));
      auto* field = new KavroField(texts.back().get(), std::move(options));
      column->addWidget(field);
      return field;
    };
    const bool ar = look.rtl;
    // Captions stay in English for every look so that the pictures can be compared; only the hint
    // inside the field is translated.
    for (const Sample& s : kSamples) add(QString::fromLatin1(s.hint), optionsOf(s, ar));

    KavroField* focused = add(QStringLiteral("focused"), optionsOf(kSamples[3], ar), pick(ar, "latte", QStringLiteral("لاتيه")));
    add(QStringLiteral("filled pin"), optionsOf(kSamples[8], ar), QStringLiteral("4821"));
    // The country code is written in Arabic-Indic digits and the rest in Latin ones, which shows
    // both digit forms in one field.
    add(QStringLiteral("filled phone"), optionsOf(kSamples[4], ar), QString::fromUtf16(u"+\u0662\u0660 10 123 4567"));
    KavroFieldOptions disabled = optionsOf(kSamples[1], ar);
    disabled.enabled = false;
    add(QStringLiteral("disabled"), disabled, pick(ar, "Sara Haddad", QStringLiteral("سارة حداد")));
    KavroFieldOptions required = optionsOf(kSamples[6], ar);
    // The caption goes into the field as its trailing widget, in the danger colour of the page's
    // theme.
    auto* needed = new KavroClippedText(pick(ar, "Required", QStringLiteral("مطلوب")), KavroType::labelSm());
    needed->setColor(KavroColors::of(page).danger);
    required.trailing = needed;
    add(QStringLiteral("error: required"), required);
    column->addStretch();

    scene.window.show();
    // Qt gives keyboard focus only within the active window, so without this setFocus would not
    // take effect.
    QApplication::setActiveWindow(&scene.window);
    focused->setFocus();
    scene.settle();
    EXPECT_TRUE(focused->isFocusedLook());
    const QImage image(test::renderScreen(&scene.window, QStringLiteral("fields_%1").arg(look.name)));
    ASSERT_FALSE(image.isNull());
    // The focused box is drawn in ink, the others in the line colour.
    const QPoint edge = focused->mapTo(&scene.window, QPoint(focused->width() / 2, 0));
    EXPECT_NE(image.pixelColor(edge * image.devicePixelRatio()).rgb(), KavroColors::of(page).line.rgb());
    // The states up close, where the focus ring and the bullets can be told apart.
    const QRect states(0, focused->mapTo(&scene.window, QPoint(0, 0)).y() - 30, 390, 330);
    // The copy is cut in picture pixels and then brought to twice the page size, 780 by 660,
    // whatever the pixel ratio of the screen.
    const QImage close = image.copy(QRect(states.topLeft() * image.devicePixelRatio(),
                                          states.size() * image.devicePixelRatio()))
                             .scaled(states.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(test::saveScreen(close, QStringLiteral("fields_states_%1").arg(look.name)));
    // Focus is given up while the scene and the controllers are both still alive, and the field
    // settles before the next look begins.
    focused->input()->clearFocus();
    scene.settle();
  }
}

TEST(FieldGallery, TheDoneBarOverTheKeyboard) {
  for (const Look& look : kLooks) {
    test::Scene scene(look, {390, 844});
    const bool ar = look.rtl;
    auto* form = new QWidget;
    form->setAutoFillBackground(true);
    QPalette canvas = form->palette();
    // The form has no parent yet, so the colours are looked up through the window.
    canvas.setColor(QPalette::Window, KavroColors::of(&scene.window).canvas);
    form->setPalette(canvas);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 24, 16, 16);
    column->setSpacing(12);
    KavroTextController covers(QStringLiteral("4"));
    auto* field = new KavroField(&covers, optionsOf(kSamples[5], ar));
    column->addWidget(field);
    column->addStretch();
    auto* host = new KavroKeyboardDoneBar(form, &scene.window);
    host->setGeometry(scene.window.rect());
    // A stand-in for the on-screen keyboard under the bar.
    auto* keys = new QWidget(host);
    // A plain widget does not paint its palette's window colour by itself; without this the grey
    // would not show.
    keys->setAutoFillBackground(true);
    QPalette grey = keys->palette();
    grey.setColor(QPalette::Window, QColor(0xAE, 0xB3, 0xBC));
    keys->setPalette(grey);
    keys->setGeometry(0, 844 - 300, 390, 300);
    // The inset matches the height of the grey block, which starts at 844 - 300 = 544, so the bar
    // should sit right on top of it.
    overrideMedia(&scene.window, MediaOverride{.keyboardInset = 300});
    // The label is set through a static call and is not tied to this scene, which is why it is put
    // back at the end of each round.
    KavroKeyboardDone::setLabel(pick(ar, "Done", QStringLiteral("تم")));
    scene.window.show();
    QApplication::setActiveWindow(&scene.window);
    field->setFocus();
    scene.settle();
    EXPECT_TRUE(host->isBarShown());
    test::renderScreen(&scene.window, QStringLiteral("done_bar_%1").arg(look.name));
    field->input()->clearFocus();
    // No settling in between: the bar has to count as hidden as soon as the field loses focus.
    EXPECT_FALSE(host->isBarShown());
    KavroKeyboardDone::setLabel(QCoreApplication::translate("KavroKeyboardDone", "Done"));
    clearMediaOverride(&scene.window);
  }
}

}  // namespace
}  // namespace kavro
