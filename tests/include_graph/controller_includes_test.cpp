// A screen's controller (a component named *_controller in a feature's folder or app/) is its screen
// without widgets: it includes nothing of
// the design system and no widget header, neither Qt's widget headers nor one of ours that reaches
// them through its own includes. So its flows can be read, and tested, without a widget.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "include_graph/fixture_tree.h"
#include "include_graph/widget_reach.h"

namespace kavro::test {
namespace {

// The controllers' faults, one line each, over the tree read by `reach`.
class Tree {
 public:
  Tree(QString root, QString widgetHeaders) : reach_(std::move(root), std::move(widgetHeaders)) {}

  // What is wrong with the controller's file (relative to the root), one line each.
  QStringList faultsOf(const QString& file) {
    QStringList faults;
    for (const Include& include : includesOf(reach_.root() + u'/' + file)) {
      if (include.quoted && include.name.startsWith(QStringLiteral("design_system/"))) {
        faults << file + QStringLiteral(" includes ") + include.name;
      } else if (reach_.isQtWidgetHeader(include)) {
        faults << file + QStringLiteral(" includes <") + include.name + u'>';
      } else if (reach_.isOurs(include)) {
        if (const QStringList chain = reach_.widgetChain(include.name); !chain.isEmpty())
          faults << file + QStringLiteral(" reaches a widget header: ") + chain.join(QStringLiteral(" -> "));
      }
    }
    return faults;
  }

  // The screens' controllers (the toolkit's animation controller is no screen's).
  QStringList controllerFiles() const {
    QStringList files;
    for (const QString& file : reach_.files({QStringLiteral("*_controller.h"), QStringLiteral("*_controller.cpp")}))
      if (file.startsWith(QStringLiteral("feature_")) || file.startsWith(QStringLiteral("app/"))) files << file;
    return files;
  }

 private:
  WidgetReach reach_;
};

TEST(ControllerIncludes, NoControllerIncludesAWidgetHeader) {
  const QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "KAVRO_SOURCE_DIR names the checkout";
  ASSERT_TRUE(QFileInfo::exists(qtWidgetHeaders() + QStringLiteral("/QWidget"))) << qtWidgetHeaders().toStdString();
  Tree tree(root + QStringLiteral("/src"), qtWidgetHeaders());
  const QStringList files = tree.controllerFiles();
  EXPECT_FALSE(files.isEmpty());
  for (const QString& file : files)
    for (const QString& fault : tree.faultsOf(file)) ADD_FAILURE() << fault.toStdString();
}

// The reading itself: a widget header two of our headers away is found with its chain, the design
// system and Qt's widget headers directly; Qt's other headers and a cycle of our own lead nowhere.
TEST(ControllerIncludes, FindsWidgetHeadersDirectlyAndThroughOurs) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  writeFile(dir, QStringLiteral("feature_f/page_controller.h"), "#pragma once\n#include <QString>\n#include \"feature_f/rules.h\"\n");
  writeFile(dir, QStringLiteral("feature_f/page_controller.cpp"), "#include \"feature_f/page_controller.h\"\n#include \"g/cycle_a.h\"\n");
  writeFile(dir, QStringLiteral("feature_f/rules.h"), "#pragma once\n#include <QList>\n");
  writeFile(dir, QStringLiteral("g/cycle_a.h"), "#pragma once\n#include \"g/cycle_b.h\"\n");
  writeFile(dir, QStringLiteral("g/cycle_b.h"), "#pragma once\n#include \"g/cycle_a.h\"\n");
  writeFile(dir, QStringLiteral("toolkit/motion_controller.h"), "#pragma once\n#include <QWidget>\n");
  Tree clean(dir.path(), qtWidgetHeaders());
  EXPECT_EQ(clean.controllerFiles(), (QStringList{"feature_f/page_controller.cpp", "feature_f/page_controller.h"}));
  EXPECT_TRUE(clean.faultsOf(QStringLiteral("feature_f/page_controller.h")).isEmpty());
  EXPECT_TRUE(clean.faultsOf(QStringLiteral("feature_f/page_controller.cpp")).isEmpty());

  writeFile(dir, QStringLiteral("feature_f/rules.h"), "#pragma once\n#include \"feature_f/sheet.h\"\n");
  writeFile(dir, QStringLiteral("feature_f/sheet.h"), "#pragma once\n#include <QWidget>\n");
  writeFile(dir, QStringLiteral("feature_f/page_controller.cpp"),
        "#include \"feature_f/page_controller.h\"\n#include \"design_system/button.h\"\n#include <QtWidgets/QLabel>\n");
  Tree dirty(dir.path(), qtWidgetHeaders());
  EXPECT_EQ(dirty.faultsOf(QStringLiteral("feature_f/page_controller.h")),
            QStringList{"feature_f/page_controller.h reaches a widget header: feature_f/rules.h -> feature_f/sheet.h -> QWidget"});
  EXPECT_EQ(dirty.faultsOf(QStringLiteral("feature_f/page_controller.cpp")),
            (QStringList{"feature_f/page_controller.cpp reaches a widget header: feature_f/page_controller.h -> feature_f/rules.h -> feature_f/sheet.h -> QWidget",
                         "feature_f/page_controller.cpp includes design_system/button.h",
                         "feature_f/page_controller.cpp includes <QtWidgets/QLabel>"}));
}

}  // namespace
}  // namespace kavro::test
