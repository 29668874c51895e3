// simcore's side of every operation: per area an abstract handler (one method per operation) and the
// glue that decodes every argument, refuses a call with bytes left over, calls the area's handler and
// encodes its result or its KavroError; and the registration that takes one handler per area.
#include "ops_common.h"

#include <set>
#include <sstream>
#include <vector>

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

// "cart" answers through CartHandler.
std::string handlerClass(const std::string& area) {
  return joinedWords(area, true) + "Handler";
}


bool isMinor(const std::string& name) {
  return name.size() > 5 && name.compare(name.size() - 5, 5, "Minor") == 0;
}

// What one number the core takes is held to, by its name: an amount (an i64 named ...Minor) within
// the till's ceiling, a count of things (qty, quantity) within the cart's.
enum class Bound { none, amount, quantity };

Bound numberBound(const Type& type, const std::string& name) {
  const Type& t = type.kind == K::Optional ? type.elem() : type;
  if (isMinor(name) && t.kind == K::I64) return Bound::amount;
  if ((name == "qty" || name == "quantity") && (t.kind == K::I32 || t.kind == K::I64 || t.kind == K::U32))
    return Bound::quantity;
  return Bound::none;
}

// Checks of one value the core takes, at any depth: texts within their bound, amounts within the
// till's ceiling and, with intoRecords, the fields of records and of lists and options of them. A value
// out of bounds is refused. (Counts are the handlers' to judge, in their own words.)
void emitChecks(std::ostringstream& c, const Schema& s, const Type& type, const std::string& expr,
                const std::string& name, const std::string& indent, int depth, bool intoRecords = true) {
  const bool text = type.kind == K::String ||
                    ((type.kind == K::Optional || type.kind == K::List) && type.elem().kind == K::String);
  if (text) {
    c << indent << "glue::checkText(\"" << name << "\", " << expr << ");\n";
    return;
  }
  if (numberBound(type, name) == Bound::amount) {
    c << indent << "glue::checkAmount(\"" << name << "\", " << expr << ");\n";
    return;
  }
  if (!intoRecords || depth > 8) return;
  std::string var = "v";
  var += std::to_string(depth);
  if (type.kind == K::Named) {
    const Record* record = s.record(type.name);
    if (!record) return;
    for (const auto& f : record->fields)
      if (f.type.kind != K::Absent)
        emitChecks(c, s, f.type, expr + "." + cppName(f.name) + "()", f.name, indent, depth + 1);
  } else if ((type.kind == K::Optional || type.kind == K::List) && type.elem().kind == K::Named &&
             s.record(type.elem().name)) {
    std::ostringstream inner;
    emitChecks(inner, s, type.elem(), var, name, indent + "    ", depth + 1);
    if (inner.str().empty()) return;
    if (type.kind == K::Optional)
      c << indent << "if (" << expr << ") {\n" << indent << "    const auto &" << var << " = *" << expr << ";\n";
    else
      c << indent << "for (const auto &" << var << " : " << expr << ") {\n";
    c << inner.str() << indent << "}\n";
  }
}

// The record a value is or holds (in a list or an option), if any.
const Record* recordOf(const Schema& s, const Type& type) {
  if (type.kind == K::Named) return s.record(type.name);
  if ((type.kind == K::Optional || type.kind == K::List) && type.elem().kind == K::Named)
    return s.record(type.elem().name);
  return nullptr;
}

bool isText(const Type& type) {
  return type.kind == K::String ||
         ((type.kind == K::Optional || type.kind == K::List) && type.elem().kind == K::String);
}

bool isFraction(const Type& type) {
  return type.kind == K::F64 || (type.kind == K::Optional && type.elem().kind == K::F64);
}

bool endsWith(const std::string& name, const std::string& tail) {
  return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// How an operation that cannot refuse takes one value that is not a record: held within its bound (a
// text cut, an amount or a count clamped, a fraction made a finite number), or as it came (empty).
std::string boundedExpr(const Type& type, const std::string& name, const std::string& expr) {
  if (isText(type)) return "glue::cutText(\"" + name + "\", " + expr + ")";
  switch (numberBound(type, name)) {
    case Bound::amount:
      return "glue::clampAmount(" + expr + ")";
    case Bound::quantity:
      return "glue::clampQuantity(" + expr + ")";
    case Bound::none:
      break;
  }
  if (isFraction(type)) {
    if (endsWith(name, "Rate")) return "glue::clampRate(" + expr + ")";
    if (name == "quantity") return "glue::clampQuantity(" + expr + ")";
    return "glue::finiteNumber(" + expr + ")";
  }
  return std::string();
}

// Whether the operation decides whether an act may go ahead (its answer an ActDecisionView).
bool decidesAnAct(const Operation& op) {
  return op.result.kind == K::Named && op.result.name == "ActDecisionView";
}

// Whether a record holds, at any depth, a value that an operation which cannot refuse takes bounded.
bool holdsBoundedValues(const Schema& s, const Record& record, std::set<std::string>& seen) {
  if (!seen.insert(record.name).second) return false;
  for (const auto& f : record.fields) {
    if (f.type.kind == K::Absent) continue;
    if (!boundedExpr(f.type, f.name, "x").empty()) return true;
    if (const Record* inner = recordOf(s, f.type); inner && holdsBoundedValues(s, *inner, seen)) return true;
  }
  return false;
}

bool clamped(const Schema& s, const Type& type) {
  const Record* record = recordOf(s, type);
  std::set<std::string> seen;
  return record && holdsBoundedValues(s, *record, seen);
}

// Every record that an operation which cannot refuse takes bounded, and those inside them.
void collectClamped(const Schema& s, const Record& record, std::vector<const Record*>& out) {
  for (const Record* r : out)
    if (r == &record) return;
  out.push_back(&record);
  for (const auto& f : record.fields)
    if (f.type.kind != K::Absent && clamped(s, f.type)) collectClamped(s, *recordOf(s, f.type), out);
}

// glue::bounded for each such record: a copy with every amount and count clamped into its bound.
void emitBounded(const Schema& s, Files& out) {
  std::vector<const Record*> records;
  for (const auto& op : s.operations)
    if (!op.fallible)
      for (const auto& a : op.args)
        if (a.type.kind != K::Absent && a.type.kind != K::Stream && clamped(s, a.type))
          collectClamped(s, *recordOf(s, a.type), records);
  std::set<std::string> modules;
  for (const Record* r : records) modules.insert(r->module);

  std::ostringstream h;
  h << kBanner << "#pragma once\n// What an operation that cannot refuse takes from a record: every text, "
    << "amount, count and fraction\n// held within its bound (operation_glue.h).\n\n#include <QList>\n\n"
    << "#include <optional>\n\n";
  for (const auto& m : modules) h << "#include \"core_bridge/generated/api/" << m << ".h\"\n";
  h << "\nnamespace simcore::glue {\n\n";
  for (const Record* r : records) h << "kavro::" << r->name << " bounded(const kavro::" << r->name << " &value);\n";
  h << "\ntemplate <typename T>\nQList<T> bounded(const QList<T> &values) {\n    QList<T> out;\n"
    << "    out.reserve(values.size());\n    for (const T &value : values) out.append(bounded(value));\n"
    << "    return out;\n}\n\ntemplate <typename T>\nstd::optional<T> bounded(const std::optional<T> &value) {\n"
    << "    if (!value) return std::nullopt;\n    return bounded(*value);\n}\n\n}  // namespace simcore::glue\n";
  out["simcore/generated/bounded.h"] = h.str();

  std::ostringstream c;
  c << kBanner << "#include \"simcore/generated/bounded.h\"\n\n#include \"operation_glue.h\"\n\n"
    << "namespace simcore::glue {\n";
  for (const Record* r : records) {
    c << "\nkavro::" << r->name << " bounded(const kavro::" << r->name << " &value) {\n    kavro::" << r->name
      << " out = value;\n";
    for (const auto& f : r->fields) {
      if (f.type.kind == K::Absent) continue;
      const std::string get = "value." + cppName(f.name) + "()";
      std::string expr = boundedExpr(f.type, f.name, get);
      if (expr.empty() && clamped(s, f.type)) expr = "bounded(" + get + ")";
      if (!expr.empty()) c << "    out = out.with" << capitalised(f.name) << '(' << expr << ");\n";
    }
    c << "    return out;\n}\n";
  }
  c << "\n}  // namespace simcore::glue\n";
  out["simcore/generated/bounded.cpp"] = c.str();
}

}  // namespace

void emitSimcore(const Schema& given, Files& out) {
  // simcore takes and answers plain texts where the front-end has typed identities (its records are the
  // front-end's own, ids and all).
  Schema s = given;
  for (auto& op : s.operations) {
    for (auto& a : op.args) a.type = withoutIds(a.type);
    op.result = withoutIds(op.result);
  }
  emitBounded(s, out);
  // One abstract handler per area: the object that answers an area's operations sees only its own.
  for (const auto& area : s.areas) {
    const std::string cls = handlerClass(area);
    std::ostringstream h;
    h << kBanner << "#pragma once\n\n"
      << signatureIncludes(s)
      << "#include <memory>\n#include <optional>\n\nnamespace simcore {\n\nclass Instance;\n\n"
      << "using namespace kavro;  // the records are the front-end's own types\n\n"
      << "// What simcore does for each operation of the area \"" << area
      << "\". A method receives the decoded\n"
      << "// arguments and returns the value to encode; throwing a KavroError answers with that error where "
         "the\n"
      << "// operation declares one. An operation without a typed error answers from bounded values and "
         "never\n"
      << "// with an error: what its method throws is answered with a panic, as any other exception is.\n"
      << "// Stream operations get the numbers of the ports to post their items to.\n"
      << "class " << cls << " {\npublic:\n    virtual ~" << cls << "();\n\n";
    for (const auto* op : opsOf(s, area))
      h << "    virtual " << handlerResult(*op) << ' ' << op->name << '(' << handlerParams(*op, s)
        << ") = 0;\n";
    h << "};\n\n}  // namespace simcore\n";
    out["simcore/generated/handler_" + area + ".h"] = h.str();
  }

  std::ostringstream h;
  h << kBanner << "#pragma once\n\nnamespace simcore {\n\nclass Runtime;\n";
  for (const auto& area : s.areas) h << "class " << handlerClass(area) << ";\n";
  h << "\n// The object that answers each area's operations; each must outlive every call.\n"
    << "struct AreaHandlers {\n";
  for (const auto& area : s.areas) h << "    " << handlerClass(area) << " &" << cppName(area) << ";\n";
  h << "};\n\n// Registers every operation with the runtime. Operations registered by hand afterwards "
       "replace the\n"
    << "// generated ones.\nvoid registerOperations(Runtime &runtime, const AreaHandlers &handlers);\n\n"
    << "}  // namespace simcore\n";
  out["simcore/generated/operations.h"] = h.str();

  std::ostringstream reg;
  reg << kBanner << "#include \"simcore/generated/operations.h\"\n\n"
      << "namespace simcore {\n\nnamespace generated {\n";
  for (const auto& area : s.areas)
    reg << "void register_" << area << "(Runtime &runtime, " << handlerClass(area) << " &handler);\n";
  reg << "}  // namespace generated\n\n"
      << "void registerOperations(Runtime &runtime, const AreaHandlers &handlers) {\n";
  for (const auto& area : s.areas)
    reg << "    generated::register_" << area << "(runtime, handlers." << cppName(area) << ");\n";
  reg << "}\n\n}  // namespace simcore\n";
  out["simcore/generated/operations.cpp"] = reg.str();

  for (const auto& area : s.areas) {
    const auto ops = opsOf(s, area);
    const std::string cls = handlerClass(area);
    // Compiled a few areas per unit: the name of the installed handler differs between areas.
    const std::string installed = area + "Handler";
    std::ostringstream c;
    c << kBanner << "#include \"simcore/generated/handler_" << area
      << ".h\"\n\n#include \"operation_glue.h\"\n#include \"simcore/generated/bounded.h\"\n"
      << "#include \"core_bridge/generated/codec/error.h\"\n";
    for (const auto& m : modulesOfArea(s, area))
      if (m != "error") c << "#include \"core_bridge/generated/codec/" << m << ".h\"\n";
    c << "#include \"simcore/runtime.h\"\n\nnamespace simcore {\n\n"
      << cls << "::~" << cls << "() = default;\n\n"
      << "namespace {\n\n"
      << cls << " *" << installed << " = nullptr;\n\n";
    for (const auto* op : ops) {
      c << "void handle_" << op->name << "(Call &call) {\n";
      if (!op->args.empty()) c << "    WireReader &r = call.args();\n";
      for (const auto& a : op->args) {
        if (a.type.kind != K::Absent && a.type.kind != K::Stream) c << "    r.setArgument(\"" << a.name << "\");\n";
        if (a.type.kind == K::Absent)
          c << "    kavro::codec::expectAbsent(r, \"" << op->name << '.' << a.name << "\");\n";
        else if (a.type.kind == K::Stream)
          c << "    const qint64 " << cppName(a.name + "Port") << " = glue::readPortArgument(r);\n";
        else if (!op->fallible && clamped(s, a.type))
          // An operation that cannot refuse takes what a record holds bounded.
          c << "    const auto " << cppName(a.name) << " = glue::bounded(" << decodeExpr(a.type, "r") << ");\n";
        // An act's decision sees an amount as sent: one past the ceiling is denied there, before anyone is
        // asked to approve what would then be refused.
        else if (const std::string bounded = boundedExpr(a.type, a.name, decodeExpr(a.type, "r"));
                 !op->fallible && !bounded.empty() && !(decidesAnAct(*op) && numberBound(a.type, a.name) == Bound::amount))
          c << "    const auto " << cppName(a.name) << " = " << bounded << ";\n";
        else
          c << "    const auto " << cppName(a.name) << " = " << decodeExpr(a.type, "r") << ";\n";
      }
      if (!op->args.empty()) c << "    r.setArgument(nullptr);\n";
      // A call with bytes to spare is malformed: refused before the handler can change anything.
      c << "    if (call.refuseUnreadArguments(\"" << op->name << "\")) return;\n";
      std::string args = op->isStatic ? "" : "*call.instance()";
      for (const auto& p : params(*op, s)) args += (args.empty() ? "" : ", ") + p.name;
      const std::string target = installed + "->" + op->name + '(' + args + ')';
      // An operation that can refuse: every text and amount the call carries within its bound before the
      // handler sees it (inside records too), and a KavroError it throws is the error reply. One that
      // cannot refuse took its arguments bounded above, and has no error reply to give: what its
      // handler throws, the runtime answers with a panic.
      std::string indent = "    ";
      if (op->fallible) {
        c << "    glue::answer(call, [&] {\n";
        indent = "        ";
        for (const auto& a : op->args)
          if (a.type.kind != K::Absent && a.type.kind != K::Stream)
            emitChecks(c, s, a.type, cppName(a.name), a.name, indent, 0);
      }
      if (op->result.kind == K::Nothing) {
        c << indent << target << ";\n" << indent << "call.value();\n";
      } else if (op->result.kind == K::Handle) {
        c << indent << "glue::answerNewInstance(call, " << target << ");\n";
      } else {
        c << indent << "const auto result = " << target << ";\n"
          << indent << "WireWriter &w = call.value();\n" << indent << encodeStmt(op->result, "w", "result") << "\n";
      }
      c << (op->fallible ? "    });\n}\n\n" : "}\n\n");
    }
    c << "}  // namespace\n\nnamespace generated {\n\nvoid register_" << area << "(Runtime &runtime, " << cls
      << " &handler) {\n    " << installed << " = &handler;\n";
    for (const auto* op : ops)
      c << "    runtime.registerOperation({" << op->id << ", \"" << op->name << "\", "
        << (op->mode != Mode::Sync                          ? "Mode::Async"
            : op->access == Operation::Access::Read ? "Mode::Read"
                                                    : "Mode::Sync")
        << ", "
        << (op->isStatic ? "Receiver::None" : "Receiver::Instance") << ", &handle_" << op->name
        << (op->fallible ? ", Errors::Typed" : ", Errors::None") << "});\n";
    c << "}\n\n}  // namespace generated\n\n}  // namespace simcore\n";
    out["simcore/generated/operations_" + area + ".cpp"] = c.str();
  }
}

}  // namespace codegen
