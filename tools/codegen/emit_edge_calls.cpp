// For the tests of operations without a typed error: per such operation, its arguments written at the
// edges of what the wire can carry (amounts and counts at either end of 64 bits, texts far beyond every
// bound, fractions that are no number), straight as wire bytes.
#include "ops_common.h"

#include <sstream>

namespace codegen {

namespace {

using K = Type::Kind;

// The length test must come first: for a name shorter than the tail, the unsigned subtraction
// would wrap to a huge position and compare would throw. "feeMinor" matches "Minor", and so does
// "Minor" itself; case counts.
bool endsWithText(const std::string& name, const std::string& tail) {
  return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// What the emitted code writes for one value; `depth` stops records that hold themselves.
void emitEdge(std::ostringstream& c, const Schema& s, const Type& type, const std::string& name, int depth) {
  const std::string in = "    ";
  switch (type.kind) {
    case K::Bool:
      c << in << "w.writeBool(true);\n";
      return;
    case K::I32:
    case K::U16:
    case K::U32:
    case K::U64:
      if (name == "qty" || name == "quantity") {
        if (type.kind == K::I32) c << in << "w.writeI32(high ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min());\n";
        else if (type.kind == K::U32) c << in << "w.writeU32(high ? std::numeric_limits<quint32>::max() : 0);\n";
        else if (type.kind == K::U16) c << in << "w.writeU16(0);\n";
        else c << in << "w.writeU64(0);\n";
      } else if (type.kind == K::I32) {
        c << in << "w.writeI32(0);\n";
      } else if (type.kind == K::U16) {
        c << in << "w.writeU16(0);\n";
      } else if (type.kind == K::U32) {
        c << in << "w.writeU32(0);\n";
      } else {
        c << in << "w.writeU64(0);\n";
      }
      return;
    case K::I64:
      // Amounts are known by name alone. Optionals and lists hand their own name down to the
      // element, so a list called "qty" gets an extreme element, while any other 64-bit field
      // stays 0.
      if (endsWithText(name, "Minor") || name == "qty" || name == "quantity")
        c << in << "w.writeI64(high ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min());\n";
      else
        c << in << "w.writeI64(0);\n";
      return;
    case K::F64:
      c << in << "w.writeF64(high ? 1e300 : std::numeric_limits<double>::quiet_NaN());\n";
      return;
    case K::String:
      c << in << "w.writeString(longText());\n";
      return;
    case K::Bytes:
      c << in << "w.writeBytes(QByteArray());\n";
      return;
    case K::Absent:
      // An absent field still takes its place on the wire, since the record decoder reads a marker
      // for it; leaving it out would shift every later field.
      c << in << "w.writeU8(0);\n";
      return;
    case K::Optional:
      // Each option, list and record level adds one to depth. For a record whose field is an
      // option of itself, the records sit at depths 0, 2 and 4, and the option at 5 is written as
      // none, which ends the recursion.
      if (depth > 4) {
        c << in << "w.writeBool(false);\n";
        return;
      }
      c << in << "w.writeBool(true);\n";
      emitEdge(c, s, type.elem(), name, depth + 1);
      return;
    case K::List:
      if (depth > 4) {
        c << in << "w.writeI32(0);\n";
        return;
      }
      c << in << "w.writeI32(1);\n";
      emitEdge(c, s, type.elem(), name, depth + 1);
      return;
    case K::Named:
      if (const Record* r = s.record(type.name)) {
        // Fields go out in schema order, the order the generated decoder reads them, and each
        // brings its own name for the amount and count rules.
        for (const auto& f : r->fields) emitEdge(c, s, f.type, f.name, depth + 1);
      } else if (const Enum* e = s.enumeration(type.name)) {
        int index = 0;
        // Takes the first value that is not reserved, because the decoder refuses reserved ones:
        // with 0 reserved and 1 free, 1 is written.
        for (const auto& v : e->values)
          if (!v.reserved) {
            index = v.index;
            break;
          }
        c << in << "w.writeI32(" << index << ");\n";
      } else if (const Union* u = s.unionType(type.name)) {
        // The tag goes first, as the union decoder switches on it before reading fields. A union
        // needs at least one variant here, because front() of an empty list is undefined.
        const Variant& v = u->variants.front();
        c << in << "w.writeI32(" << v.tag << ");\n";
        for (const auto& f : v.fields) emitEdge(c, s, f.type, f.name, depth + 1);
      }
      return;
    case K::Stream:
    case K::Nothing:
    case K::Handle:
      return;
  }
}

// Looks at the arguments' own types only, not inside options or lists.
bool takesStream(const Operation& op) {
  for (const auto& a : op.args)
    if (a.type.kind == K::Stream) return true;
  return false;
}

}  // namespace

void emitEdgeCalls(const Schema& s, Files& out) {
  std::ostringstream h, c;
  h << kBanner << "#pragma once\n\n#include <vector>\n\nnamespace kavro {\nclass WireWriter;\n}\n\n"
    << "namespace kavro::test {\n\n"
    << "// An operation without a typed error, and a writer of its arguments (after the handle) at the edges:\n"
    << "// `high` writes every amount and count at the top of its type and every fraction as 1e300, else at\n"
    << "// the bottom and as NaN; every text is far beyond any bound, every option present, every list of one.\n"
    << "struct EdgeCall {\n    int number;\n    const char *name;\n    bool async;\n"
    << "    void (*write)(WireWriter &w, bool high);\n};\n\n"
    << "const std::vector<EdgeCall> &edgeCalls();\n\n}  // namespace kavro::test\n";
  // The text is 1500 + 600 * 2 = 2700 UTF-16 units. Past 1500, a cut at an odd position such as
  // 2001 splits a surrogate pair.
  c << kBanner << "#include \"test_support/edge_calls.h\"\n\n#include <QByteArray>\n#include <QString>\n\n"
    << "#include <limits>\n\n#include \"core_bridge/wire/wire_writer.h\"\n\nnamespace kavro::test {\n\nnamespace {\n\n"
    << "// Longer than every bound of a text, with a character of two UTF-16 units at the cut.\n"
    << "const QString &longText() {\n    static const QString text = QString(1500, QLatin1Char('x')) + "
       "QString::fromUcs4(U\"\\U0001F600\").repeated(600);\n    return text;\n}\n\n";
  // Rows gather apart from the functions, so one pass fills both and each function is defined
  // before the table takes its address.
  std::ostringstream table;
  for (const auto& op : s.operations) {
    if (op.fallible || op.isStatic || op.mode == Mode::Stream || takesStream(op)) continue;
    // The casts keep unused-parameter warnings away when an operation has no arguments or none
    // that depend on `high`.
    c << "void edge_" << op.name << "(WireWriter &w, bool high) {\n    (void)w;\n    (void)high;\n";
    for (const auto& a : op.args) emitEdge(c, s, a.type, a.name, 0);
    c << "}\n\n";
    // The order must follow EdgeCall's members, as the row is a plain aggregate: number, name,
    // async, write.
    table << "        {" << op.id << ", \"" << op.name << "\", " << (op.mode == Mode::Async ? "true" : "false")
          << ", &edge_" << op.name << "},\n";
  }
  c << "}  // namespace\n\nconst std::vector<EdgeCall> &edgeCalls() {\n    static const std::vector<EdgeCall> calls = {\n"
    << table.str() << "    };\n    return calls;\n}\n\n}  // namespace kavro::test\n";
  out["test_support/edge_calls.h"] = h.str();
  out["test_support/edge_calls.cpp"] = c.str();
}

}  // namespace codegen
