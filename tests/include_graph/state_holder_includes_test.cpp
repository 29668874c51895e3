// A state holder (a component named *_state, *_provider or *_providers, and every component of the
// order hub) keeps data and acts for screens and holds no widget: it reaches no widget header of Qt,
// neither directly nor through one of our headers. So it can be read, and tested, without a widget.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "include_graph/widget_reach.h"

namespace kavro::test {
namespace {

bool isStateHolder(const QString& file) {
  if (file.startsWith(QStringLiteral("order_hub/"))) return true;
  const QString stem = QFileInfo(file).completeBaseName();
  return stem.endsWith(QStringLiteral("_state")) || stem.endsWith(QStringLiteral("_provider")) ||
         stem.endsWith(QStringLiteral("_providers"));
}

TEST(StateHolderIncludes, NoStateHolderReachesAWidgetHeader) {
  const QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "KAVRO_SOURCE_DIR names the checkout";
  WidgetReach reach(root + QStringLiteral("/src"), qtWidgetHeaders());
  QStringList holders;
  for (const QString& file : reach.files({QStringLiteral("*.h"), QStringLiteral("*.cpp")}))
    if (isStateHolder(file)) holders << file;
  ASSERT_FALSE(holders.isEmpty());
  for (const QString& file : holders)
    if (const QStringList chain = reach.widgetChain(file); !chain.isEmpty())
      ADD_FAILURE() << file.toStdString() << " reaches a widget header: " << chain.join(QStringLiteral(" -> ")).toStdString();
}

TEST(StateHolderIncludes, StateHoldersAreKnownByNameAndFolder) {
  for (const char* yes : {"feature_till/till_state.h", "app_core/connectivity_state.cpp", "order_hub/cart_notes.cpp",
                          "order_hub/hub_start.cpp", "feature_x/menu_provider.h", "feature_x/order_providers.cpp"})
    EXPECT_TRUE(isStateHolder(QString::fromLatin1(yes))) << yes;
  for (const char* no : {"feature_order/sell_screen.cpp", "feature_x/statement.h", "feature_x/state_chip.h",
                         "feature_order/cart_note_editors.cpp"})
    EXPECT_FALSE(isStateHolder(QString::fromLatin1(no))) << no;
}

}  // namespace
}  // namespace kavro::test
