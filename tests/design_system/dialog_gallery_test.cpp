// Dialogs and the top card as a person sees them, over a list page: a confirmation, a modal with a
// single action, and a card dropped from the top; on a phone and a tablet, in both themes and both
// reading directions. Rendered to build/screens.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/gallery_scene.h"
#include "design_system/modal.h"
#include "design_system/top_card.h"
#include "harness/screens.h"

namespace kavro {
namespace {

using test::Backdrop;
using test::Device;
using test::kLooks;
using test::kPhone;
using test::kTablet;
using test::Look;
using test::pick;
using test::Scene;

// Renders dialogs, a modal and a top card over a list page, once for each device and look, and
// spot-checks the pictures. Both tests go through render, which builds a fresh scene, puts the
// page on it, opens the overlay through the callback it is given and returns the saved picture.
// The order matters there: the page has to exist before the overlay is opened on it, and the
// overlay has to settle before the picture is taken. The checks then read one pixel near the top
// left corner to tell whether the page behind is dimmed.
QString screenName(const char* scene, const char* device, const Look& look) {
  return QStringLiteral("%1_%2_%3")
      .arg(QLatin1StringView(scene), QLatin1StringView(device), QLatin1StringView(look.name));
}

// What a feature puts in a top card: its own surface with a heading, a line and two actions.
class SampleCard : public QWidget {
 public:
  explicit SampleCard(bool ar) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(new KavroClippedText(pick(ar, "Payment complete", QStringLiteral("تم الدفع")), KavroType::h2()));
    column->addWidget(new KavroClippedText(pick(ar, "Change due 7.50", QStringLiteral("الباقي 7.50")), KavroType::body()));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new KavroButton(pick(ar, "Print receipt", QStringLiteral("اطبع الإيصال")), [] {},
                                   KavroButtonVariant::secondary));
    row->addWidget(new KavroButton(pick(ar, "New sale", QStringLiteral("بيع جديد")), [] {}));
    column->addLayout(row);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KavroColors& c = KavroColors::of(this);
    QPainterPath shape;
    // The half-pixel inset keeps the whole 1-wide outline inside the widget: at width 100 the path
    // runs from 0.5 to 99.5, so the pen covers 0 to 1 and 99 to 100. Without it half the line
    // would be cut off at the edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    p.fillPath(shape, c.surface);
    p.setPen(QPen(c.line, 1));
    p.drawPath(shape);
  }
};

// Opens the overlay over a list page, lets it settle and renders the window.
template <class Open>
QImage render(const Look& look, const Device& device, const char* name, Open open) {
  Scene scene(look, device.size);
  QWidget* page = nullptr;
  // The route's builder fills in page, which is null until then, so open may only be called once
  // the route has been built.
  scene.root->pushRoute(
      std::make_unique<PageRoute>([&] { return page = new Backdrop(look.rtl); }, Route::Settings{"orders"}));
  scene.window.show();
  scene.settle();
  open(page);
  scene.settle();
  return QImage(test::renderScreen(&scene.window, screenName(name, device.name, look)));
}

TEST(DialogGallery, AConfirmationAndASingleActionModal) {
  for (const Device& device : {kPhone, kTablet}) {
    for (const Look& look : kLooks) {
      const bool ar = look.rtl;
      const QImage confirm = render(look, device, "confirm", [&](QWidget* page) {
        // Nothing waits for the answer, so the dialog is still open when render takes its picture.
        launch(showKavroConfirm(page, pick(ar, "Cancel", QStringLiteral("إلغاء")),
                                pick(ar, "Discard", QStringLiteral("تجاهل")),
                                pick(ar, "Discard the parked order for Table 4?",
                                     QStringLiteral("تجاهل الطلب المعلّق لطاولة 4؟")),
                                pick(ar, "Its 3 items go back and nothing is sent to the kitchen.",
                                     QStringLiteral("تعود أصنافه الثلاثة ولا يُرسل شيء إلى المطبخ."))));
      });
      ASSERT_FALSE(confirm.isNull());
      // The page behind is dimmed by the scrim.
      const QColor canvas = look.dark ? KavroColors::dark().canvas : KavroColors::light().canvas;
      // The point is in page units and is scaled to the picture's pixels: at a ratio of 2 it reads
      // (12, 12). Half the canvas red is expected, so a canvas red of 240 passes from 118 to 122.
      EXPECT_NEAR(confirm.pixelColor(QPoint(6, 6) * confirm.devicePixelRatio()).red(), canvas.red() / 2, 2);

      const QImage single = render(look, device, "modal", [&](QWidget* page) {
        launch(showKavroModal<bool>(page, [ar] {
          return new KavroModalBody(pick(ar, "Punched in at 09:02", QStringLiteral("سُجّل الحضور الساعة 09:02")),
                                    std::nullopt, KavroModalAction{pick(ar, "Done", QStringLiteral("تم")), [] {}});
        }));
      });
      ASSERT_FALSE(single.isNull());
    }
  }
}

TEST(DialogGallery, ATopCardOverThePage) {
  for (const Device& device : {kPhone, kTablet}) {
    for (const Look& look : kLooks) {
      const bool tablet = device.size.width() > 600;
      // The top and side gaps leave the corner of the window uncovered, so the pixel read below
      // belongs to the page and not to the card.
      const QMarginsF padding = tablet ? QMarginsF(24, 76, 24, 0) : QMarginsF(16, 60, 16, 0);
      const QImage image = render(look, device, "top_card", [&](QWidget* page) {
        launch(showKavroTopCard<int>(
            page, [rtl = look.rtl] { return new SampleCard(rtl); }, padding, 0));
      });
      ASSERT_FALSE(image.isNull());
      const QColor canvas = look.dark ? KavroColors::dark().canvas : KavroColors::light().canvas;
      // An exact match is asked for here, unlike the confirmation's halved red, because even a
      // faint dimming would mean a scrim.
      EXPECT_EQ(image.pixelColor(QPoint(4, 4) * image.devicePixelRatio()), canvas) << "no scrim";
    }
  }
}

}  // namespace
}  // namespace kavro
