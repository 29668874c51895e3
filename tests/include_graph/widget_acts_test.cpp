// A screen's acts live in its controller and its data in a state holder; a widget renders and
// forwards. So a file that reaches a widget header (directly or through our headers) calls no core
// operation but a synchronous read: an asynchronous one runs on the core's worker beside its writes
// and may write itself, and a synchronous write writes. Nor does it hold a flow that asks a person
// (a sheet, a question, a PIN, a page) and then acts: that sequence is the controller's, which
// reaches the person through the views the widget hands in.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <set>

#include "include_graph/fixture_tree.h"
#include "include_graph/person_flows.h"
#include "include_graph/widget_reach.h"

namespace kavro::test {
namespace {

// The core's operations by name, each with whether a widget may call it.
std::map<QString, bool> operationsIn(const QString& schemaDir) {
  static const QRegularExpression op(QStringLiteral(R"(^op\s+(\w+)\s+\d+\s+(\w+)\s+\w+(.*)$)"),
                                     QRegularExpression::MultilineOption);
  std::map<QString, bool> out;
  for (const QFileInfo& file : QDir(schemaDir).entryInfoList({QStringLiteral("*.schema")}, QDir::Files)) {
    const QString text = readText(file.filePath());
    for (auto match = op.globalMatch(text); match.hasNext();) {
      const auto m = match.next();
      const QStringList words = m.captured(3).split(u' ', Qt::SkipEmptyParts);
      out[m.captured(1)] = m.captured(2) == QStringLiteral("sync") && words.contains(QStringLiteral("read"));
    }
  }
  return out;
}

QString withoutLineComments(QString text) {
  static const QRegularExpression comment(QStringLiteral(R"(//[^\n]*)"));
  return text.remove(comment);
}

// The names a file gives the core's bridge: declared with its type, or set from one of the ways to
// reach it.
QStringList bridgeNames(const QString& text) {
  static const QRegularExpression declared(QStringLiteral(R"(KavroBridge\s*>?\s*(?:const\s*)?[&*]?\s*(\w+))"));
  static const QRegularExpression assigned(QStringLiteral(
      R"((\w+)\s*=\s*\*?\s*(?:bridge\(|localizedBridge\(|[\w.>-]*read\(bridgeProvider\)))"));
  std::set<QString> names;
  for (const auto* pattern : {&declared, &assigned})
    for (auto match = pattern->globalMatch(text); match.hasNext();) names.insert(match.next().captured(1));
  names.erase(QStringLiteral("const"));
  return {names.begin(), names.end()};
}

// The core operations the file calls that a widget may not, one line each ("file: op").
QStringList coreWritesIn(const QString& path, const QString& shownName, const std::map<QString, bool>& operations) {
  const QString text = withoutLineComments(readText(path));
  QStringList receivers{QStringLiteral(R"((?:localized)?[bB]ridge\([^()]*\))"), QStringLiteral(R"(read\(bridgeProvider\))")};
  for (const QString& name : bridgeNames(text)) receivers << QStringLiteral("\\b") + name;
  const QRegularExpression call(QStringLiteral("(?:") + receivers.join(u'|') + QStringLiteral(R"()\s*(?:->|\.)\s*(\w+)\s*\()"));
  QStringList faults;
  for (auto match = call.globalMatch(text); match.hasNext();) {
    const QString op = match.next().captured(1);
    if (const auto found = operations.find(op); found != operations.end() && !found->second)
      faults << shownName + QStringLiteral(": ") + op;
  }
  return faults;
}

QStringList widgetFilesWritingTheCore(WidgetReach& tree, const std::map<QString, bool>& operations) {
  QStringList faults;
  for (const QString& file : tree.files({QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
    const QStringList chain = tree.widgetChain(file);
    if (chain.isEmpty()) continue;
    for (const QString& fault : coreWritesIn(tree.root() + u'/' + file, file, operations))
      faults << fault + QStringLiteral(" (reaches ") + chain.join(QStringLiteral(" -> ")) + u')';
  }
  return faults;
}

TEST(WidgetActs, NoFileReachingAWidgetHeaderCallsACoreWrite) {
  const QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "KAVRO_SOURCE_DIR names the checkout";
  const std::map<QString, bool> operations = operationsIn(root + QStringLiteral("/schema/operations"));
  ASSERT_GT(operations.count(QStringLiteral("recordWaste")), 0u);
  ASSERT_TRUE(operations.at(QStringLiteral("tr")));
  WidgetReach tree(root + QStringLiteral("/src"), qtWidgetHeaders());
  for (const QString& fault : widgetFilesWritingTheCore(tree, operations)) ADD_FAILURE() << fault.toStdString();
}

// Every flow of a widget file, one line each ("file: function [ask: …, act: …]").
QStringList widgetFlows(WidgetReach& tree) {
  QStringList flows;
  for (const QString& file : tree.files({QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
    if (tree.widgetChain(file).isEmpty()) continue;
    for (const PersonFlow& flow : personFlowsIn(readText(tree.root() + u'/' + file)))
      flows << file + QStringLiteral(": ") + flow.function + QStringLiteral(" [") + flow.steps.join(QStringLiteral(", ")) + u']';
  }
  return flows;
}

// The flows not yet moved to a controller, by file and function. The list only shrinks: a flow
// found that it does not name fails, and so does a name it keeps once the flow has moved.
const QStringList kFlowsStillInWidgets{
    QStringLiteral("feature_checkout/charge_sheet.cpp: showCharge"),
    QStringLiteral("feature_checkout/done_view.cpp: DoneSale::askThenReprint"),
};

TEST(WidgetActs, NoWidgetFileAsksAPersonThenActs) {
  const QString root = qEnvironmentVariable("KAVRO_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "KAVRO_SOURCE_DIR names the checkout";
  WidgetReach tree(root + QStringLiteral("/src"), qtWidgetHeaders());
  QStringList left = kFlowsStillInWidgets;
  for (const QString& flow : widgetFlows(tree)) {
    if (left.removeOne(flow.section(QStringLiteral(" ["), 0, 0))) continue;
    ADD_FAILURE() << "a flow in a widget file; move it to the screen's controller: " << flow.toStdString();
  }
  for (const QString& moved : left) ADD_FAILURE() << "no longer a flow; drop it from the list: " << moved.toStdString();
}

// The reading of flows: an ask awaited directly, through a task held in a variable, through a
// lambda's argument or a provided picker, then an act, in a function or a lambda of one; an ask
// alone, an act alone, an act before the ask, control blocks and text in comments and strings are
// no flow.
TEST(WidgetActs, FindsFlowsThatAskAPersonThenAct) {
  const QString text = QStringLiteral(R"cpp(
QCoro::Task<> Page::confirmThenClear() {
  if (ready) {
    const bool yes = co_await showKavroConfirm(this, a, b, c);
    if (yes) co_await notifier.clear();
  }
}
QCoro::Task<> held(QWidget* w) {
  QCoro::Task<std::optional<QString>> sheet = showKavroSheet<QString>(w, build, {.size = 1});
  const std::optional<QString> name = co_await std::move(sheet);
  QCoro::Task<> naming = ref.notifier(p).rename(*name);
  co_await std::move(naming);
}
void Board::discard() {
  launch([](QPointer<Board> self, QCoro::Task<bool> asking) -> QCoro::Task<> {
    if (!co_await std::move(asking)) co_return;
    co_await self->state().discardRefused();
  }(self, showKavroConfirm(this, x)), "discard");
}
struct Sheet {
  QCoro::Task<> runPick() {
    auto picking = ref_.read(tablePickerProvider)(this, ref_, {});
    const auto pick = co_await std::move(picking);
    for (int i = 0; i < 2; ++i) { co_await park(*pick); }
  }
};
QCoro::Task<bool> askOnly(QWidget* w) { co_return co_await showKavroConfirm(w, "co_await x(); // {"); }
QCoro::Task<> actOnly() { co_await core->refresh(); }
QCoro::Task<> actThenAsk() {
  co_await core->refresh();
  // co_await showKavroConfirm(this);
  co_await showReportSheet(this);
}
)cpp");
  QStringList found;
  for (const PersonFlow& flow : personFlowsIn(text))
    found << flow.function + QStringLiteral(" [") + flow.steps.join(QStringLiteral(", ")) + u']';
  EXPECT_EQ(found, (QStringList{"Page::confirmThenClear [ask: showKavroConfirm, act: clear]",
                                "held [ask: showKavroSheet, act: rename]",
                                "Board::discard [ask: showKavroConfirm, act: discardRefused]",
                                "runPick [ask: tablePickerProvider, act: park]"}));
}

// The reading itself: every way a file names the bridge, a widget header reached through ours, the
// synchronous reads and a state holder's method of an operation's name left alone, comments ignored.
TEST(WidgetActs, FindsCoreCallsInWidgetFilesOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  writeFile(dir, QStringLiteral("schema/ops.schema"),
        "op recordWaste 1 async KavroError\n  input WasteInput\n  -> nothing\n"
        "op tr 2 sync none read per-language\nop setLocale 3 sync none write sets-language\n"
        "op cartAdd 4 async KavroError\n");
  writeFile(dir, QStringLiteral("src/f/sheet.h"), "#pragma once\n#include <QLabel>\n");
  writeFile(dir, QStringLiteral("src/f/page.cpp"),
        "#include <QtWidgets/QWidget>\n"
        "void a(std::shared_ptr<KavroBridge> core, Notifier& n) {\n"
        "  core->tr(k);\n  n.recordWaste(x);\n  // core->recordWaste(x) once did this\n"
        "  co_await core->recordWaste(x);\n}\n"
        "void b(WidgetRef& ref_) { launch(ref_.read(bridgeProvider)->cartAdd(1)); bridge(ref_)->setLocale(l); }\n");
  writeFile(dir, QStringLiteral("src/f/sheet.cpp"),
        "#include \"f/sheet.h\"\nvoid c(KavroBridge& b) { b.setLocale(l); }\n"
        "void d(Ref& ref) { auto& c = *localizedBridge(ref); c.cartAdd(2); }\n");
  writeFile(dir, QStringLiteral("src/f/page_controller.cpp"),
        "#include \"f/page_controller.h\"\nvoid e(std::shared_ptr<KavroBridge> core) { core->recordWaste(x); }\n");
  const std::map<QString, bool> operations = operationsIn(dir.filePath(QStringLiteral("schema")));
  EXPECT_EQ(operations, (std::map<QString, bool>{
                            {"recordWaste", false}, {"tr", true}, {"setLocale", false}, {"cartAdd", false}}));
  WidgetReach tree(dir.filePath(QStringLiteral("src")), qtWidgetHeaders());
  EXPECT_EQ(widgetFilesWritingTheCore(tree, operations),
            (QStringList{"f/page.cpp: recordWaste (reaches f/page.cpp -> QtWidgets/QWidget)",
                         "f/page.cpp: cartAdd (reaches f/page.cpp -> QtWidgets/QWidget)",
                         "f/page.cpp: setLocale (reaches f/page.cpp -> QtWidgets/QWidget)",
                         "f/sheet.cpp: setLocale (reaches f/sheet.cpp -> f/sheet.h -> QLabel)",
                         "f/sheet.cpp: cartAdd (reaches f/sheet.cpp -> f/sheet.h -> QLabel)"}));
}

}  // namespace
}  // namespace kavro::test
