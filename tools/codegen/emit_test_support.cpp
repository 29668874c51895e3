// For the codec tests: the wire shape of every declared type, and a decode-then-encode entry per type.
#include "emit.h"

#include <sstream>

namespace codegen {

namespace {
std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}
std::string typeList(const std::vector<Field>& fields) {
  std::string out;
  for (const auto& f : fields) {
    if (!out.empty()) out += ',';
    out += f.type.text();
  }
  return out;
}
}  // namespace

void emitTestSupport(const Schema& s, Files& out) {
  std::ostringstream h, c;
  h << "// Generated from schema/ by kavro_codegen. Do not edit.\n#pragma once\n\n"
    << "#include <QByteArray>\n\n#include <string>\n#include <vector>\n\nnamespace kavro::test {\n\n"
    << "// A declared type as its wire shape: a record's field types, an enumeration's usable indices, a\n"
    << "// union's field types per tag (type words as the schema writes them).\n"
    << "struct WireShape {\n    enum class Kind { Record, Enum, Union } kind;\n    std::string name;\n"
    << "    bool bothWays;\n    std::vector<std::string> items;\n};\n\n"
    << "const std::vector<WireShape> &wireShapes();\n\n"
    << "// Decodes one value of the named type from bytes and encodes it again; throws what decoding "
       "throws,\n"
    << "// and a std::invalid_argument when bytes are left over.\n"
    << "QByteArray reencode(const std::string &type, const QByteArray &bytes);\n\n"
    << "// Decodes the bytes twice and compares the two values with the records' own equality.\n"
    << "bool decodedTwiceEqual(const std::string &type, const QByteArray &bytes);\n\n"
    << "}  // namespace kavro::test\n";

  c << "// Generated from schema/ by kavro_codegen. Do not edit.\n#include "
       "\"test_support/wire_shapes.h\"\n\n";
  for (const auto& m : s.modules) c << "#include \"core_bridge/generated/codec/" << m << ".h\"\n";
  c << "\n#include <stdexcept>\n\n"
    << "namespace kavro::test {\n\nconst std::vector<WireShape> &wireShapes() {\n"
    << "    static const std::vector<WireShape> shapes = {\n";
  auto both = [](Direction d) { return d == Direction::Both ? "true" : "false"; };
  for (const auto& r : s.records) {
    c << "        {WireShape::Kind::Record, " << quoted(r.name) << ", " << both(r.direction) << ", {";
    for (size_t i = 0; i < r.fields.size(); ++i) c << (i ? ", " : "") << quoted(r.fields[i].type.text());
    c << "}},\n";
  }
  for (const auto& e : s.enums) {
    c << "        {WireShape::Kind::Enum, " << quoted(e.name) << ", " << both(e.direction) << ", {";
    bool first = true;
    for (const auto& v : e.values)
      if (!v.reserved) {
        c << (first ? "" : ", ") << quoted(std::to_string(v.index));
        first = false;
      }
    c << "}},\n";
  }
  for (const auto& u : s.unions) {
    c << "        {WireShape::Kind::Union, " << quoted(u.name) << ", " << both(u.direction) << ", {";
    for (size_t i = 0; i < u.variants.size(); ++i)
      c << (i ? ", " : "") << quoted(typeList(u.variants[i].fields));
    c << "}},\n";
  }
  c << "    };\n    return shapes;\n}\n\nnamespace {\n\n";
  // Plain functions and a table: this file is compiled often and must stay cheap.
  std::vector<std::string> names;
  for (const auto& r : s.records) names.push_back(r.name);
  for (const auto& u : s.unions) names.push_back(u.name);
  for (const auto& e : s.enums) names.push_back(e.name);
  for (const auto& n : names)
    c << "void reencode" << n << "(WireReader &r, WireWriter &w) { codec::encode" << n << "(w, codec::decode"
      << n << "(r)); }\nbool twiceEqual" << n << "(WireReader &a, WireReader &b) { return codec::decode" << n
      << "(a) == codec::decode" << n << "(b); }\n";
  c << "\nstruct Entry {\n    const char *name;\n    void (*reencode)(WireReader &, WireWriter &);\n"
    << "    bool (*twiceEqual)(WireReader &, WireReader &);\n};\n\nconst Entry entries[] = {\n";
  for (const auto& n : names)
    c << "    {" << quoted(n) << ", &reencode" << n << ", &twiceEqual" << n << "},\n";
  c << "};\n\nconst Entry &entryFor(const std::string &type) {\n"
    << "    for (const Entry &e : entries)\n        if (type == e.name) return e;\n"
    << "    throw std::invalid_argument(\"no type \" + type);\n}\n\n"
    << "WireReader readerOf(const QByteArray &bytes) {\n"
    << "    return WireReader(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size());\n}\n\n"
    << "}  // namespace\n\n"
    << "QByteArray reencode(const std::string &type, const QByteArray &bytes) {\n"
    << "    WireReader reader = readerOf(bytes);\n    WireWriter writer = WireWriter::onHeap();\n"
    << "    entryFor(type).reencode(reader, writer);\n"
    << "    if (reader.remaining() != 0) throw std::invalid_argument(type + \" left bytes over\");\n"
    << "    return QByteArray(reinterpret_cast<const char *>(writer.data()), writer.length());\n}\n\n"
    << "bool decodedTwiceEqual(const std::string &type, const QByteArray &bytes) {\n"
    << "    WireReader a = readerOf(bytes);\n    WireReader b = readerOf(bytes);\n"
    << "    return entryFor(type).twiceEqual(a, b);\n}\n\n}  // namespace kavro::test\n";
  out["test_support/wire_shapes.h"] = h.str();
  out["test_support/wire_shapes.cpp"] = c.str();
}

}  // namespace codegen
