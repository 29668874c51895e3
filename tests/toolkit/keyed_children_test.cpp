// Keyed children: a key keeps its widget (and what was typed in it) across updates, a new key makes a
// new widget, a dropped key's widget goes, and the order follows the list.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLayout>
#include <QPointer>

#include "toolkit/keyed_children.h"

namespace kavro {
namespace {

TEST(KeyedChildren, KeepsWidgetsByKeyAndMakesNewOnesOnlyForNewKeys) {
  KeyedChildren column;
  int made = 0;
  const auto field = [&made] {
    ++made;
    return new QLineEdit;
  };
  column.setChildren({{QStringLiteral("a"), field}, {QStringLiteral("b"), field}});
  auto* a = static_cast<QLineEdit*>(column.childFor(QStringLiteral("a")));
  QPointer<QWidget> b = column.childFor(QStringLiteral("b"));
  a->setText(QStringLiteral("typed"));
  EXPECT_EQ(a->objectName(), QStringLiteral("a")) << "the key names the child";

  column.setChildren({{QStringLiteral("c"), field}, {QStringLiteral("a"), field}});
  EXPECT_EQ(made, 3);
  EXPECT_EQ(column.childFor(QStringLiteral("a")), a);
  EXPECT_EQ(a->text(), QStringLiteral("typed"));
  EXPECT_TRUE(b.isNull()) << "a dropped key's widget is deleted";
  EXPECT_EQ(column.keys(), QStringList({"c", "a"}));
  EXPECT_EQ(column.layout()->indexOf(column.childFor(QStringLiteral("c"))), 0) << "laid out in order";
  EXPECT_EQ(column.layout()->indexOf(a), 1);

  QWidget* c = column.show({QStringLiteral("d"), field});
  EXPECT_EQ(c->objectName(), QStringLiteral("d"));
  EXPECT_EQ(column.keys(), QStringList({"d"}));
}

}  // namespace
}  // namespace kavro
