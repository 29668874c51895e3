// Emptying a layout: each meaning does to the widgets what it says, an inner layout's widgets share the
// outer ones' fate, and a kept widget is only taken out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "toolkit/empty_layout.h"

namespace kavro {
namespace {

// A shown host with two widgets directly in its column and one in an inner row. All three are
// children of the host, since a layout does not become a widget's parent. The QPointers turn null
// when a widget is deleted, which is how the tests tell deletion from removal.
struct Filled {
  QWidget host;
  QVBoxLayout* column = new QVBoxLayout(&host);
  QPointer<QWidget> top = new QWidget(&host);
  QPointer<QWidget> nested = new QWidget(&host);  // in a row inside the column
  QPointer<QWidget> kept = new QWidget(&host);

  Filled() {
    column->addWidget(top);
    auto* row = new QHBoxLayout;
    row->addWidget(nested);
    column->addLayout(row);
    column->addWidget(kept);
    // Shown so that a later isVisible() of false means the widget was hidden, not that it had
    // never been shown.
    host.show();
  }
};

// Deferred deletes normally wait for control to return to the event loop; asking for that event
// type by name carries them out here, for all objects.
void runDeferredDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(EmptyLayout, DeleteNowDeletesEveryWidgetIncludingAnInnerLayouts) {
  Filled f;
  emptyLayout(f.column, Emptying::deleteNow);
  EXPECT_EQ(f.column->count(), 0);
  EXPECT_TRUE(f.top.isNull());
  EXPECT_TRUE(f.nested.isNull()) << "the inner row's widget would stay standing on the host";
  EXPECT_TRUE(f.kept.isNull());
}

TEST(EmptyLayout, DeleteLaterHidesAndDetachesNowAndDeletesOnceTheLoopIsBack) {
  Filled f;
  emptyLayout(f.column, Emptying::deleteLater);
  EXPECT_EQ(f.column->count(), 0);
  ASSERT_FALSE(f.top.isNull()) << "a widget handling its own tap must outlive the call";
  EXPECT_FALSE(f.top->isVisible());
  EXPECT_EQ(f.top->parentWidget(), nullptr) << "a lookup on the host finds only what is built next";
  EXPECT_TRUE(f.host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
  runDeferredDeletes();
  EXPECT_TRUE(f.top.isNull());
  EXPECT_TRUE(f.nested.isNull());
}

TEST(EmptyLayout, KeepWidgetsAndAKeptWidgetAreOnlyTakenOut) {
  {
    Filled f;
    emptyLayout(f.column, Emptying::keepWidgets);
    // Would expose a deletion that had been put off instead of not done.
    runDeferredDeletes();
    EXPECT_EQ(f.column->count(), 0);
    for (QWidget* w : {f.top.data(), f.nested.data(), f.kept.data()}) {
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->parentWidget(), &f.host);
    }
  }
  {
    Filled f;
    // The predicate picks what survives; the kept widget stays a child of the host, which deletes
    // it in the end.
    emptyLayout(f.column, Emptying::deleteNow, [&f](QWidget* w) { return w == f.kept; });
    EXPECT_TRUE(f.top.isNull());
    ASSERT_FALSE(f.kept.isNull());
    EXPECT_EQ(f.kept->parentWidget(), &f.host);
    EXPECT_EQ(f.column->indexOf(f.kept), -1);
  }
}

}  // namespace
}  // namespace kavro
