// For the codec tests: the wire shape of every declared type, and a decode-then-encode entry per type.
#include "emit.h"

#include <sstream>

namespace codegen {

namespace {
std::string quoted(const std::string &s) { return "\"" + s + "\""; }
std::string typeList(const std::vector<Field> &fields) {
    std::string out;
    for (const auto &f : fields) out += (out.empty() ? "" : ",") + f.type.text();
    return out;
}
}  // namespace

void emitTestSupport(const Schema &s, Files &out) {
    std::ostringstream h, c;
    h << "// Generated from schema/ by kavro_codegen. Do not edit.\n#pragma once\n\n"
      << "#include <QByteArray>\n\n#include <string>\n#include <vector>\n\nnamespace kavro::test {\n\n"
      << "// A declared type as its wire shape: a record's field types, an enumeration's usable indices, a\n"
      << "// union's field types per tag (type words as the schema writes them).\n"
      << "struct WireShape {\n    enum class Kind { Record, Enum, Union } kind;\n    std::string name;\n"
      << "    bool bothWays;\n    std::vector<std::string> items;\n};\n\n"
      << "const std::vector<WireShape> &wireShapes();\n\n"
      << "// Decodes one value of the named type from bytes and encodes it again; throws what decoding throws,\n"
      << "// and a std::invalid_argument when bytes are left over.\n"
      << "QByteArray reencode(const std::string &type, const QByteArray &bytes);\n\n"
      << "// Decodes the bytes twice and compares the two values with the records' own equality.\n"
      << "bool decodedTwiceEqual(const std::string &type, const QByteArray &bytes);\n\n"
      << "}  // namespace kavro::test\n";

    c << "// Generated from schema/ by kavro_codegen. Do not edit.\n#include \"test_support/wire_shapes.h\"\n\n";
    for (const auto &m : s.modules) c << "#include \"core_bridge/generated/codec/" << m << ".h\"\n";
    c << "#include \"test_support/heap_writer.h\"\n\n#include <functional>\n#include <map>\n#include <stdexcept>\n\n"
      << "namespace kavro::test {\n\nconst std::vector<WireShape> &wireShapes() {\n"
      << "    static const std::vector<WireShape> shapes = {\n";
    auto both = [](Direction d) { return d == Direction::Both ? "true" : "false"; };
    for (const auto &r : s.records) {
        c << "        {WireShape::Kind::Record, " << quoted(r.name) << ", " << both(r.direction) << ", {";
        for (size_t i = 0; i < r.fields.size(); ++i) c << (i ? ", " : "") << quoted(r.fields[i].type.text());
        c << "}},\n";
    }
    for (const auto &e : s.enums) {
        c << "        {WireShape::Kind::Enum, " << quoted(e.name) << ", " << both(e.direction) << ", {";
        bool first = true;
        for (const auto &v : e.values)
            if (!v.reserved) {
                c << (first ? "" : ", ") << quoted(std::to_string(v.index));
                first = false;
            }
        c << "}},\n";
    }
    for (const auto &u : s.unions) {
        c << "        {WireShape::Kind::Union, " << quoted(u.name) << ", " << both(u.direction) << ", {";
        for (size_t i = 0; i < u.variants.size(); ++i) c << (i ? ", " : "") << quoted(typeList(u.variants[i].fields));
        c << "}},\n";
    }
    c << "    };\n    return shapes;\n}\n\nnamespace {\n\n"
      << "struct Entry {\n    std::function<void(WireReader &, WireWriter &)> reencode;\n"
      << "    std::function<bool(WireReader &, WireReader &)> twiceEqual;\n};\n\n"
      << "template <typename T>\nEntry entry(T (*decode)(WireReader &), void (*encode)(WireWriter &, const T &)) {\n"
      << "    return {[=](WireReader &r, WireWriter &w) { encode(w, decode(r)); },\n"
      << "            [=](WireReader &a, WireReader &b) { return decode(a) == decode(b); }};\n}\n\n"
      << "const Entry &entryFor(const std::string &type) {\n    static const std::map<std::string, Entry> entries = {\n";
    for (const auto &r : s.records)
        c << "        {" << quoted(r.name) << ", entry(&codec::decode" << r.name << ", &codec::encode" << r.name << ")},\n";
    for (const auto &u : s.unions)
        c << "        {" << quoted(u.name) << ", entry(&codec::decode" << u.name << ", &codec::encode" << u.name << ")},\n";
    for (const auto &e : s.enums)
        c << "        {" << quoted(e.name) << ", entry(&codec::decode" << e.name << ", &codec::encode" << e.name << ")},\n";
    c << "    };\n    const auto it = entries.find(type);\n"
      << "    if (it == entries.end()) throw std::invalid_argument(\"no type \" + type);\n    return it->second;\n}\n\n"
      << "WireReader readerOf(const QByteArray &bytes) {\n"
      << "    return WireReader(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size());\n}\n\n"
      << "}  // namespace\n\n"
      << "QByteArray reencode(const std::string &type, const QByteArray &bytes) {\n"
      << "    WireReader reader = readerOf(bytes);\n    HeapWriter writer;\n"
      << "    entryFor(type).reencode(reader, writer.writer());\n"
      << "    if (reader.remaining() != 0) throw std::invalid_argument(type + \" left bytes over\");\n"
      << "    return writer.bytes();\n}\n\n"
      << "bool decodedTwiceEqual(const std::string &type, const QByteArray &bytes) {\n"
      << "    WireReader a = readerOf(bytes);\n    WireReader b = readerOf(bytes);\n"
      << "    return entryFor(type).twiceEqual(a, b);\n}\n\n}  // namespace kavro::test\n";
    out["test_support/wire_shapes.h"] = h.str();
    out["test_support/wire_shapes.cpp"] = c.str();
}

}  // namespace codegen
