// Every scroll area's bar has the application's look: thin, no arrow buttons, a thumb sized by the page
// and moved by the value, on the start edge's opposite side in either direction.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <memory>

#include "design_system/scroll_style.h"

namespace kavro {
namespace {

QStyleOptionSlider optionOf(QScrollBar& bar) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.pageStep = bar.pageStep();
  option.upsideDown = false;
  return option;
}

TEST(ScrollStyle, AScrollAreasBarIsThinWithoutArrowsAndItsThumbFollowsThePage) {
  installKavroScrollStyle();
  QScrollArea area;
  auto content = std::make_unique<QWidget>();
  content->setFixedSize(200, 1200);
  area.setWidget(content.release());
  area.resize(240, 400);
  area.show();
  QScrollBar& bar = *area.verticalScrollBar();
  ASSERT_TRUE(bar.isVisible());
  EXPECT_EQ(bar.width(), KavroScrollStyle::kExtent);

  QStyle& style = *bar.style();
  QStyleOptionSlider option = optionOf(bar);
  for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
    EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).isEmpty());
  const QRect top = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
  EXPECT_EQ(top.top(), 0);
  EXPECT_NEAR(double(top.height()) / bar.height(), double(bar.pageStep()) / (bar.maximum() + bar.pageStep()), 0.02);

  bar.setValue(bar.maximum());
  option = optionOf(bar);
  const QRect bottom = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
  EXPECT_EQ(bottom.bottom(), bar.height() - 1);
  // A press on the track below the thumb pages, as it did with the platform's bar.
  EXPECT_EQ(style.hitTestComplexControl(QStyle::CC_ScrollBar, &option, QPoint(4, top.bottom() + 1), &bar),
            QStyle::SC_ScrollBarSubPage);
}

}  // namespace
}  // namespace kavro
