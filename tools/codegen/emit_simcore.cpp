// simcore's side of every operation: the handler interface (one method per operation, whose default
// answers KavroError.internal naming the operation), and per area the glue that decodes every
// argument, refuses a call with bytes left over, calls the handler and encodes its result or its
// KavroError.
#include "ops_common.h"

#include <sstream>

namespace codegen {
namespace {

using K = Type::Kind;

std::string handlerParams(const Operation& op, const Schema& s) {
  return (op.isStatic ? std::string() : std::string("Instance &instance")) +
         paramList(params(op, s), !op.isStatic);
}

std::string handlerResult(const Operation& op) {
  return op.result.kind == K::Handle ? "std::unique_ptr<Instance>" : valueType(op);
}

}  // namespace

void emitSimcore(const Schema& s, Files& out) {
  std::ostringstream h;
  h << kBanner << "#pragma once\n\n"
    << kSignatureIncludes
    << "#include <memory>\n#include <optional>\n\nnamespace simcore {\n\nclass Instance;\nclass Runtime;\n\n"
    << "using namespace kavro;  // the records are the front-end's own types\n\n"
    << "// What simcore does for each operation. A method receives the decoded arguments and returns the\n"
    << "// value to encode; throwing a KavroError answers with that error (for an operation without a typed\n"
    << "// error the front-end then sees an unusable reply); any other exception answers with a panic. The\n"
    << "// defaults answer KavroError.internal naming the operation: nothing is made up. Stream operations\n"
    << "// get the numbers of the ports to post their items to.\n"
    << "class Operations {\npublic:\n    virtual ~Operations();\n\n";
  for (const auto& area : s.areas) {
    h << "    // " << area << "\n";
    for (const auto* op : opsOf(s, area))
      h << "    virtual " << handlerResult(*op) << ' ' << op->name << '(' << handlerParams(*op, s) << ");\n";
    h << "\n";
  }
  h << "};\n\n// Registers every operation with the runtime, answering through `operations`, which must "
       "outlive every\n"
    << "// call. Operations registered by hand afterwards replace the generated ones.\n"
    << "void registerOperations(Runtime &runtime, Operations &operations);\n\n}  // namespace simcore\n";
  out["simcore/generated/operations.h"] = h.str();

  std::ostringstream reg;
  reg << kBanner << "#include \"simcore/generated/operations.h\"\n\n#include \"operation_glue.h\"\n\n"
      << "namespace simcore {\n\nnamespace generated {\n";
  for (const auto& area : s.areas) reg << "void register_" << area << "(Runtime &runtime);\n";
  reg << "}  // namespace generated\n\nOperations::~Operations() = default;\n\n"
      << "void registerOperations(Runtime &runtime, Operations &operations) {\n    "
         "glue::install(operations);\n";
  for (const auto& area : s.areas) reg << "    generated::register_" << area << "(runtime);\n";
  reg << "}\n\n}  // namespace simcore\n";
  out["simcore/generated/operations.cpp"] = reg.str();

  for (const auto& area : s.areas) {
    const auto ops = opsOf(s, area);
    std::ostringstream c;
    c << kBanner << "#include \"simcore/generated/operations.h\"\n\n#include \"operation_glue.h\"\n"
      << "#include \"core_bridge/generated/codec/error.h\"\n";
    for (const auto& m : modulesOfArea(s, area))
      if (m != "error") c << "#include \"core_bridge/generated/codec/" << m << ".h\"\n";
    c << "#include \"simcore/runtime.h\"\n\nnamespace simcore {\n\n";
    // The defaults.
    for (const auto* op : ops) {
      c << handlerResult(*op) << " Operations::" << op->name << '(' << handlerParams(*op, s) << ") {\n";
      if (!op->isStatic) c << "    (void)instance;\n";
      for (const auto& p : params(*op, s)) c << "    (void)" << p.name << ";\n";
      c << "    glue::notImplemented(\"" << op->name << "\");\n}\n\n";
    }
    c << "namespace {\n\n";
    for (const auto* op : ops) {
      c << "void handle_" << op->name << "(Call &call) {\n";
      if (!op->args.empty()) c << "    WireReader &r = call.args();\n";
      for (const auto& a : op->args) {
        if (a.type.kind == K::Absent)
          c << "    kavro::codec::expectAbsent(r, \"" << op->name << '.' << a.name << "\");\n";
        else if (a.type.kind == K::Stream)
          c << "    const qint64 " << cppName(a.name + "Port") << " = glue::readPortArgument(r);\n";
        else
          c << "    const auto " << cppName(a.name) << " = " << decodeExpr(a.type, "r") << ";\n";
      }
      // A call with bytes to spare is malformed: refused before the handler can change anything.
      c << "    if (call.refuseUnreadArguments(\"" << op->name << "\")) return;\n";
      std::string args = op->isStatic ? "" : "*call.instance()";
      for (const auto& p : params(*op, s)) args += (args.empty() ? "" : ", ") + p.name;
      c << "    glue::answer(call, [&] {\n";
      // Every text argument within its bound, before the handler sees it.
      for (const auto& a : op->args) {
        const bool text = a.type.kind == K::String ||
                          ((a.type.kind == K::Optional || a.type.kind == K::List) && !a.type.args.empty() &&
                           a.type.args[0].kind == K::String);
        if (text) c << "        glue::checkText(\"" << a.name << "\", " << cppName(a.name) << ");\n";
        // Amounts (i64 arguments named ...Minor) within the till's ceiling either way.
        const bool amount = a.name.size() > 5 && a.name.compare(a.name.size() - 5, 5, "Minor") == 0 &&
                            (a.type.kind == K::I64 || (a.type.kind == K::Optional && !a.type.args.empty() &&
                                                       a.type.args[0].kind == K::I64));
        if (amount) c << "        glue::checkAmount(\"" << a.name << "\", " << cppName(a.name) << ");\n";
      }
      if (op->result.kind == K::Nothing) {
        c << "        glue::operations()." << op->name << '(' << args << ");\n        call.value();\n";
      } else if (op->result.kind == K::Handle) {
        c << "        glue::answerNewInstance(call, glue::operations()." << op->name << '(' << args
          << "));\n";
      } else {
        c << "        const auto result = glue::operations()." << op->name << '(' << args << ");\n"
          << "        WireWriter &w = call.value();\n        " << encodeStmt(op->result, "w", "result")
          << "\n";
      }
      c << "    });\n}\n\n";
    }
    c << "}  // namespace\n\nnamespace generated {\n\nvoid register_" << area << "(Runtime &runtime) {\n";
    for (const auto* op : ops)
      c << "    runtime.registerOperation({" << op->id << ", \"" << op->name << "\", "
        << (op->mode == Mode::Sync ? "Mode::Sync" : "Mode::Async") << ", "
        << (op->isStatic ? "Receiver::None" : "Receiver::Instance") << ", &handle_" << op->name << "});\n";
    c << "}\n\n}  // namespace generated\n\n}  // namespace simcore\n";
    out["simcore/generated/operations_" + area + ".cpp"] = c.str();
  }
}

}  // namespace codegen
