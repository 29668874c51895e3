// A KavroBridge for state-holder tests: one settable hook per operation. An operation whose hook is
// not set fails with KavroError.internal naming it, so a test never runs on made-up answers.
#include "ops_common.h"

#include <sstream>

namespace codegen {
namespace {

std::string hookName(const Operation& op) {
  return "on" + capitalised(op.name);
}

// The hook's signature: the facade's parameters, returning the value (never a task).
std::string hookType(const Operation& op, const Schema& s) {
  std::string args;
  for (const auto& p : params(op, s)) args += (args.empty() ? "" : ", ") + p.type;
  return "std::function<" + valueType(op) + "(" + args + ")>";
}

}  // namespace

void emitFake(const Schema& s, Files& out) {
  std::ostringstream h;
  h << kBanner
    << "#pragma once\n\n#include \"core_bridge/generated/kavro_bridge.h\"\n\n#include <functional>\n\n"
    << "namespace kavro::test {\n\n"
    << "// Set the hooks a test needs; an asynchronous operation's hook returns the value and its task\n"
    << "// completes with it (or fails with what the hook throws). Unset hooks fail with "
       "KavroError.internal.\n"
    << "class FakeKavroBridge : public KavroBridge {\npublic:\n"
    << "    FakeKavroBridge();\n    ~FakeKavroBridge() override;\n\n";
  for (const auto& op : s.operations)
    if (!op.isStatic) h << "    " << hookType(op, s) << ' ' << hookName(op) << ";\n";
  h << "\n";
  for (const auto& op : s.operations)
    if (!op.isStatic)
      h << "    " << returnType(op) << ' ' << op.name << '(' << paramList(params(op, s), false)
        << ") override;\n";
  h << "};\n\n}  // namespace kavro::test\n";
  out["test_support/fake_kavro_bridge.h"] = h.str();

  // Building and destroying every hook is long code: once here, not in each test file.
  std::ostringstream c;
  c << kBanner << "#include \"test_support/fake_kavro_bridge.h\"\n\n#include \"core_bridge/generated/api/all.h\"\n\n"
    << "namespace kavro::test {\n\nFakeKavroBridge::FakeKavroBridge() = default;\n"
    << "FakeKavroBridge::~FakeKavroBridge() = default;\n\n}  // namespace kavro::test\n";
  out["test_support/fake_kavro_bridge.cpp"] = c.str();

  for (const auto& area : s.areas) {
    std::ostringstream c;
    c << kBanner
      << "#include \"test_support/fake_kavro_bridge.h\"\n\n#include \"test_support/fake_support.h\"\n";
    for (const auto& m : modulesOfArea(s, area))
      c << "#include \"core_bridge/generated/api/" << m << ".h\"\n";
    c << "\nnamespace kavro::test {\n\n";
    for (const auto* op : opsOf(s, area)) {
      if (op->isStatic) continue;
      const auto ps = params(*op, s);
      c << returnType(*op) << " FakeKavroBridge::" << op->name << '(' << paramList(ps, false) << ") {\n";
      if (op->mode == Mode::Sync) {
        c << "    if (!" << hookName(*op) << ") fake::noHook(\"" << op->name << "\");\n"
          << "    return " << hookName(*op) << '(' << argList(ps, false) << ");\n}\n\n";
      } else {
        // The arguments are copied: the task may run after the caller's references are gone.
        c << "    return fake::settle<" << valueType(*op) << ">([hook = " << hookName(*op);
        for (const auto& p : ps) c << ", " << p.name;
        c << "]() -> " << valueType(*op) << " {\n        if (!hook) fake::noHook(\"" << op->name << "\");\n"
          << "        return hook(" << argList(ps, false) << ");\n    });\n}\n\n";
      }
    }
    c << "}  // namespace kavro::test\n";
    out["test_support/fake_kavro_bridge_" + area + ".cpp"] = c.str();
  }
}

}  // namespace codegen
