// Galleries of money texts, banners, status pieces, cards, rows, money bars and section headers in
// both themes and both reading directions, rendered to build/screens for a person to look at.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/format.h"
#include "design_system/money.h"
#include "design_system/spinner.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "harness/screens.h"
#include "design_system/design_support.h"

namespace kavro {
namespace {

using test::caption;
using test::kLooks;
using test::Look;
using test::ThemedPage;

// Picks one of two UTF-8 literals by the page's direction, so say(true, "Open", "مفتوح") gives the
// Arabic word. Both texts sit side by side at the call, which keeps a translation next to what it
// translates.
QString say(bool ar, const char* en, const char* arabic) {
  return ar ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
}

TEST(FeedbackGallery, MoneyTexts) {
  for (const Look& look : kLooks) {
    // Declared before the page, so it is destroyed after it: widgets torn down with the page still
    // have a clock.
    ScopedFakeClock clock;
    ThemedPage page(look);
    auto* grid = new QGridLayout(&page);
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(16);
    struct Sample {
      const char* name;
      MoneyLook money;
    };
    // Built inside the loop because the last sample takes its colour from this look's page. The
    // text styles are passed by address, so those functions have to return references, not
    // temporaries. The samples lean on edges: a split amount of only -5, a lower-case code, an
    // empty code, and the lowest qint64, whose magnitude does not fit in a qint64, so formatting
    // that merely flipped the sign would overflow.
    const Sample samples[] = {
        {"plain", {123456, "EGP", false, false, nullptr, std::nullopt}},
        {"negative", {-1250, "SAR", false, false, nullptr, std::nullopt}},
        {"signed", {100, "AED", true, false, nullptr, std::nullopt}},
        {"split", {987654321, "KWD", false, true, &KavroType::moneyMd(), std::nullopt}},
        {"split negative", {-5, "QAR", false, true, &KavroType::moneyMd(), std::nullopt}},
        {"other code", {123456, "usd", false, false, nullptr, std::nullopt}},
        {"no currency", {-250, "", false, false, nullptr, std::nullopt}},
        {"display", {std::numeric_limits<qint64>::min(), "JOD", false, false, &KavroType::moneyDisplay(), std::nullopt}},
        {"coloured", {4200, "OMR", true, true, &KavroType::moneyLg(), KavroColors::of(&page).success}},
    };
    // Lives outside the loop because the animated text goes below the samples: nine samples fill
    // rows 0 to 8 and it lands on row 9.
    int row = 0;
    for (const Sample& s : samples) {
      grid->addWidget(caption(QString::fromLatin1(s.name)), row, 0);
      // Created without a parent; adding it to the grid makes the page its parent, and the page
      // then deletes it.
      grid->addWidget(new MoneyText(s.money), row, 1);
      // The same amount in a sentence of the page's language, where the isolate keeps its order.
      auto* sentence = new QLabel(say(look.rtl, "Total ", "الإجمالي ") +
                                  KavroFormat::money(s.money.amount, s.money.currency, look.rtl ? u"ar" : u"en") +
                                  say(look.rtl, " due", " مستحق"));
      sentence->setFont(KavroType::body().font);
      grid->addWidget(sentence, row, 2);
      ++row;
    }
    // Starts at 1000 and gets its new amount only once the page is shown, so the picture can catch
    // the change under way.
    auto* animated = new AnimatedMoneyText({1000, "BHD", false, true, &KavroType::moneyLg(), std::nullopt});
    grid->addWidget(caption(QStringLiteral("animated, mid-switch")), row, 0);
    grid->addWidget(animated, row++, 1);
    // Takes the size hint but never goes narrower than 640: a hint of 500 by 400 becomes 640 by
    // 400. The 0 leaves the height to the hint.
    page.resize(page.sizeHint().expandedTo(QSize(640, 0)));
    page.show();
    animated->setAmount(2550);
    // Stops fake time partway through the change from 1000 to 2550. The step has to stay shorter
    // than the animation, or the picture would show just the final amount.
    clock.advance(Millis{96});
    // The look's name is part of the picture's name, so one look's picture does not replace
    // another's.
    const QImage image(test::renderScreen(&page, QStringLiteral("money_%1").arg(QLatin1StringView(look.name))));
    // A failed ASSERT returns from the test body, so the looks after this one are not rendered.
    ASSERT_FALSE(image.isNull());
  }
}

TEST(FeedbackGallery, BannersAndStatusPieces) {
  for (const Look& look : kLooks) {
    ScopedFakeClock clock;
    ThemedPage page(look);
    const bool ar = look.rtl;
    auto* column = new QVBoxLayout(&page);
    column->setSpacing(10);
    // Paired with ChipTone by index through the casts below, so the order has to follow the enum
    // for an English label to name the tone it is drawn in.
    const char* tones[] = {"info", "accent", "success", "warning", "danger", "neutral"};
    for (int t = 0; t < 6; ++t) {
      auto* banner = new NoticeBanner(say(ar, "The printer is offline; receipts wait in the queue.",
                                          "الطابعة غير متصلة؛ الإيصالات تنتظر في الطابور."),
                                      ChipTone(t));
      // Odd tones get the printer and even ones the triangle, so both icons appear in three tones
      // each.
      banner->setIcon(t % 2 ? QStringLiteral("printer") : QStringLiteral("exclamationmark.triangle"));
      // Index 4, the danger banner, is the one with an action and a trailing pill. The action is
      // empty because nothing here presses it.
      if (t == 4) {
        banner->setAction([] {});
        banner->setTrailing(BannerActionPill{say(ar, "Retry", "أعد المحاولة")});
      }
      // The object name stays English in both languages, unlike the text.
      banner->setObjectName(QString::fromLatin1(tones[t]));
      column->addWidget(banner);
    }
    column->addWidget(new FreshnessBanner(
        say(ar, "These figures may be out of date. Pull to refresh them when the connection is back.",
            "قد تكون هذه الأرقام قديمة. اسحب لتحديثها عند عودة الاتصال.")));

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (int t = 0; t < 6; ++t) {
      // In Arabic the six chips share one word, so they differ by tone and by the checkmark on
      // index 2.
      auto* chip = new StatusChip(say(ar, tones[t], "حالة"), ChipTone(t));
      if (t == 2) chip->setIcon(QStringLiteral("checkmark"));
      chips->addWidget(chip);
    }
    auto* cut = new StatusChip(say(ar, "Waiting for the kitchen to confirm", "بانتظار تأكيد المطبخ للطلب"),
                               ChipTone::warning);
    // Holds the chip to 120 whatever its long label asks for, to show how text is fitted when room
    // is short.
    cut->setFixedWidth(120);
    chips->addWidget(cut);
    // The stretch takes the spare width, so the chips keep their own sizes at the reading start.
    chips->addStretch();
    column->addLayout(chips);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    const char* statuses[] = {"Draft", "Open", "Paid", "Late", "Void"};
    // Walks the first five KavroTone values by cast, pairing them with the labels by index. The
    // accent pill after the loop adds the case with a glyph.
    for (int t = 0; t < 5; ++t) {
      pills->addWidget(new KavroStatusPill({say(ar, statuses[t], "مفتوح"), KavroTone(t), std::nullopt}));
    }
    pills->addWidget(new KavroStatusPill({say(ar, "Flagged", "مميز"), KavroTone::accent, KavroGlyph::bookmark}));
    for (qreal size : {16.0, 20.0, 32.0}) pills->addWidget(new KavroSpinner(size));
    pills->addStretch();
    column->addLayout(pills);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    auto* sales = new KavroStatCard(say(ar, "Net sales", "صافي المبيعات"));
    sales->setAmount(1234567, QStringLiteral("EGP"));
    sales->setGlyph(KavroGlyph::banknote);
    sales->setStatus(KavroStatus{say(ar, "Open", "مفتوح"), KavroTone::success, std::nullopt});
    sales->setCaption(say(ar, "Since 08:00", "منذ 08:00"));
    auto* orders = new KavroStatCard(say(ar, "Orders", "الطلبات"));
    // A count is given as ready text, while the cards beside it pass an amount and a currency for
    // the card to format.
    orders->setValue(QStringLiteral("128"));
    orders->setGlyph(KavroGlyph::receipt);
    orders->setCompact(true);
    auto* narrow = new KavroStatCard(say(ar, "Cash", "النقد"));
    // Eleven digits, beyond what 32 bits hold, in a card fixed at 150: a test of both the integer
    // type and the fitting.
    narrow->setAmount(98765432100, QStringLiteral("SAR"));
    narrow->setCompact(true);
    narrow->setFixedWidth(150);
    // Stretch 2 against 1 shares the free width between these two cards; the third has no stretch
    // and keeps its fixed 150.
    cards->addWidget(sales, 2);
    cards->addWidget(orders, 1);
    cards->addWidget(narrow);
    column->addLayout(cards);
    // Wrapped text makes the height depend on the width, so the height is asked for at 760. A
    // widget whose layout has no such dependence answers -1, and then the size hint's height is
    // used.
    page.resize(760, page.heightForWidth(760) > 0 ? page.heightForWidth(760) : page.sizeHint().height());
    page.show();
    // The picture is taken 300 ms of fake time after show, so whatever that clock drives is at the
    // same point in every run.
    clock.advance(Millis{300});
    const QImage image(test::renderScreen(&page, QStringLiteral("banners_status_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
  }
}

TEST(FeedbackGallery, CardsRowsMoneyBarsAndSectionHeaders) {
  for (const Look& look : kLooks) {
    ScopedFakeClock clock;
    ThemedPage page(look);
    const bool ar = look.rtl;
    auto* column = new QVBoxLayout(&page);
    column->setSpacing(12);

    auto* header = new KavroSectionHeader(say(ar, "Printer and drawer", "الطابعة والدرج"));
    header->setGlyph(KavroGlyph::printer);
    header->setTrailing(new KavroTag(say(ar, "online", "متصل"), KavroTone::success));
    column->addWidget(header);

    // The three rows cover different endings: a subtitle with an action, a plain value text, and a
    // compact row with a tag and a chevron.
    auto* printer = new KavroRow(say(ar, "Receipt printer", "طابعة الإيصالات"));
    printer->setGlyph(KavroGlyph::printer);
    printer->setSubtitle(say(ar, "Bluetooth · TM-m30 in the front counter", "بلوتوث · عند الكاشير الأمامي"));
    printer->setAction([] {});
    // The trailing underscore is there because float is a keyword.
    auto* float_ = new KavroRow(say(ar, "Opening float", "رصيد الافتتاح"));
    float_->setGlyph(KavroGlyph::wallet);
    float_->setValueText(KavroFormat::money(50000, u"EGP", ar ? u"ar" : u"en"));
    auto* drawer = new KavroRow(say(ar, "Kick drawer on cash", "افتح الدرج عند الدفع نقدا"));
    drawer->setCompact(true);
    drawer->setTrailing(new KavroTag(say(ar, "on", "مفعل"), KavroTone::accent));
    drawer->setChevron(true);
    // Spacing 0 lets the hairlines touch the rows they divide. The padded card below passes 12
    // instead and is not flush, so the two can be compared.
    auto* card = new KavroCard({printer, new KavroHairline, float_, new KavroHairline, drawer}, 0);
    card->setFlush(true);
    column->addWidget(card);

    auto* padded = new KavroCard({new NoticeBanner(say(ar, "Padded card, children 12 apart", "بطاقة بحشوة"),
                                                   ChipTone::info),
                                  new StatusChip(say(ar, "second child", "العنصر الثاني"), ChipTone::neutral)},
                                 12);
    column->addWidget(padded);

    column->addWidget(new KavroSectionHeader(say(ar, "Charge", "الدفع")));
    // This bar and the next four carry the same amount, so what differs between them is the size
    // or the state: default, bar size, disabled with a note, disabled without one, and busy.
    auto* charge = new KavroMoneyBar(say(ar, "Charge", "ادفع"), 12550, QStringLiteral("EGP"), [] {});
    auto* bar = new KavroMoneyBar(say(ar, "Charge", "ادفع"), 12550, QStringLiteral("EGP"), [] {});
    bar->setBarSize(KavroButtonSize::bar);
    auto* note = new KavroMoneyBar(say(ar, "Charge", "ادفع"), 12550, QStringLiteral("EGP"), [] {});
    note->setBarEnabled(false);
    note->setNote(say(ar, "Open the till first", "افتح الدرج أولا"));
    auto* muted = new KavroMoneyBar(say(ar, "Charge", "ادفع"), 12550, QStringLiteral("EGP"), [] {});
    muted->setBarEnabled(false);
    auto* busy = new KavroMoneyBar(say(ar, "Charging", "جار الدفع"), 12550, QStringLiteral("EGP"), [] {});
    busy->setBusy(true);
    // The worst case for width: a longer label and a thirteen-digit amount in a bar held to 300.
    auto* squeezed = new KavroMoneyBar(say(ar, "Charge table 12", "ادفع الطاولة 12"), 9876543210987,
                                       QStringLiteral("SAR"), [] {});
    squeezed->setBarSize(KavroButtonSize::bar);
    squeezed->setFixedWidth(300);
    for (QWidget* w : {(QWidget*)charge, (QWidget*)bar, (QWidget*)note, (QWidget*)muted, (QWidget*)busy})
      column->addWidget(w);
    // Leading follows the reading direction, so the 300 wide bar sits at the left in English and
    // at the right in Arabic.
    column->addWidget(squeezed, 0, Qt::AlignLeading);
    column->addStretch();
    page.resize(520, page.sizeHint().height());
    page.show();
    clock.advance(Millis{300});
    const QImage image(test::renderScreen(&page, QStringLiteral("cards_rows_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
  }
}

}  // namespace
}  // namespace kavro
