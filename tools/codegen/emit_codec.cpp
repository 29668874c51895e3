// Encoders and decoders of every record, enumeration and union, one pair per type. The front-end and
// simcore link the same functions: the front-end encodes what it sends and decodes what it receives,
// simcore the other way round.
#include "emit.h"

#include <set>
#include <sstream>

namespace codegen {
namespace {

using K = Type::Kind;

const char* kBanner = "// Generated from schema/ by kavro_codegen. Do not edit.\n";

std::string builtinSuffix(const Type& t) {
  if (!t.id.empty()) return {};  // an identity reads and writes its text through its own type
  switch (t.kind) {
    case K::Bool:
      return "Bool";
    case K::I32:
      return "I32";
    case K::U16:
      return "U16";
    case K::U32:
      return "U32";
    case K::I64:
      return "I64";
    case K::U64:
      return "U64";
    case K::F64:
      return "F64";
    case K::String:
      return "String";
    case K::Bytes:
      return "Bytes";
    default:
      return {};
  }
}

}  // namespace

std::string decodeExpr(const Type& t, const std::string& r);
std::string encodeStmt(const Type& t, const std::string& w, const std::string& v);

// An expression that reads one value of type t from the reader r.
std::string decodeExpr(const Type& t, const std::string& r) {
  if (!builtinSuffix(t).empty()) return r + ".read" + builtinSuffix(t) + "()";
  switch (t.kind) {
    case K::String:
      return "kavro::" + t.id + "(" + r + ".readString())";
    case K::Named:
      return "kavro::codec::decode" + t.name + "(" + r + ")";
    case K::Optional:
      if (!builtinSuffix(t.elem()).empty()) return r + ".readOpt" + builtinSuffix(t.elem()) + "()";
      if (t.elem().kind == K::Named)
        return r + ".readOpt<" + cppType(t.elem()) + ">(&kavro::codec::decode" + t.elem().name + ")";
      return r + ".readOpt<" + cppType(t.elem()) + ">(+[](kavro::WireReader &in) { return " +
             decodeExpr(t.elem(), "in") + "; })";
    case K::List:
      if (t.elem().kind == K::String && t.elem().id.empty()) return r + ".readStringList()";
      if (t.elem().kind == K::Named)
        return r + ".readList<" + cppType(t.elem()) + ">(&kavro::codec::decode" + t.elem().name + ")";
      return r + ".readList<" + cppType(t.elem()) + ">(+[](kavro::WireReader &in) { return " +
             decodeExpr(t.elem(), "in") + "; })";
    default:
      return "?";
  }
}

// A statement that writes the value v of type t with the writer w.
std::string encodeStmt(const Type& t, const std::string& w, const std::string& v) {
  if (!builtinSuffix(t).empty()) return w + ".write" + builtinSuffix(t) + "(" + v + ");";
  switch (t.kind) {
    case K::String:
      return w + ".writeString(" + v + ".wire());";
    case K::Named:
      return "kavro::codec::encode" + t.name + "(" + w + ", " + v + ");";
    case K::Absent:
      return w + ".writePresence(false);";
    case K::Optional:
      if (!builtinSuffix(t.elem()).empty()) return w + ".writeOpt" + builtinSuffix(t.elem()) + "(" + v + ");";
      if (t.elem().kind == K::Named)
        return w + ".writeOpt<" + cppType(t.elem()) + ">(" + v + ", &kavro::codec::encode" + t.elem().name +
               ");";
      return w + ".writeOpt<" + cppType(t.elem()) + ">(" + v + ", +[](kavro::WireWriter &out, const " +
             cppType(t.elem()) + " &x) { " + encodeStmt(t.elem(), "out", "x") + " });";
    case K::List:
      if (t.elem().kind == K::String && t.elem().id.empty()) return w + ".writeStringList(" + v + ");";
      if (t.elem().kind == K::Named)
        return w + ".writeList<" + cppType(t.elem()) + ">(" + v + ", &kavro::codec::encode" + t.elem().name +
               ");";
      return w + ".writeList<" + cppType(t.elem()) + ">(" + v + ", +[](kavro::WireWriter &out, const " +
             cppType(t.elem()) + " &x) { " + encodeStmt(t.elem(), "out", "x") + " });";
    default:
      return "?";
  }
}

// Reading an always-absent item: anything but the absent marker is refused.
std::string skipAbsent(const std::string& r, const std::string& what) {
  return "kavro::codec::expectAbsent(" + r + ", \"" + what + "\");";
}

void emitCodec(const Schema& s, Files& out) {
  for (const auto& module : s.modules) {
    std::ostringstream h, c;
    h << kBanner << "#pragma once\n\n#include \"core_bridge/generated/api/" << module << ".h\"\n"
      << "#include \"core_bridge/codec_support.h\"\n\nnamespace kavro::codec {\n\n";
    std::set<std::string> deps;
    auto addDeps = [&](const Type& t, auto&& self) -> void {
      if (t.kind == K::Named && s.moduleOf.at(t.name) != module) deps.insert(s.moduleOf.at(t.name));
      for (const auto& a : t.args) self(a, self);
    };
    std::ostringstream body;
    for (const auto& e : s.enums) {
      if (e.module != module) continue;
      // Taken by reference like every other encoder, so options and lists of enums share the templates.
      h << e.name << " decode" << e.name << "(WireReader &r);\nvoid encode" << e.name
        << "(WireWriter &w, const " << e.name << " &value);\n\n";
      body << e.name << " decode" << e.name << "(WireReader &r) {\n    const qint32 index = r.readEnum("
           << e.values.size() << ", \"" << e.name << "\");\n";
      for (const auto& v : e.values)
        if (v.reserved)
          body << "    if (index == " << v.index << ") refuseReservedEnumValue(\"" << e.name
               << "\", index);\n";
      body << "    return static_cast<" << e.name << ">(index);\n}\n\nvoid encode" << e.name
           << "(WireWriter &w, const " << e.name
           << " &value) {\n    w.writeEnum(static_cast<qint32>(value));\n}\n\n";
    }
    for (const auto& u : s.unions) {
      if (u.module != module) continue;
      h << u.name << " decode" << u.name << "(WireReader &r);\nvoid encode" << u.name
        << "(WireWriter &w, const " << u.name << " &value);\n\n";
      body << u.name << " decode" << u.name << "(WireReader &r) {\n    switch (r.readI32()) {\n";
      for (const auto& v : u.variants) {
        body << "    case " << v.tag << ": {\n";
        for (const auto& f : v.fields) {
          addDeps(f.type, addDeps);
          body << "        auto " << cppName(f.name) << " = " << decodeExpr(f.type, "r") << ";\n";
        }
        body << "        return " << u.name << "::" << cppName(v.name) << "(";
        for (size_t i = 0; i < v.fields.size(); ++i)
          body << (i ? ", " : "") << "std::move(" << cppName(v.fields[i].name) << ")";
        body << ");\n    }\n";
      }
      body << "    }\n    throwUnknownUnionTag();\n}\n\n";
      body << "void encode" << u.name << "(WireWriter &w, const " << u.name << " &value) {\n"
           << "    w.writeI32(static_cast<qint32>(value.tag()));\n    switch (value.tag()) {\n";
      for (const auto& v : u.variants) {
        body << "    case " << u.name << "::Tag::" << cppName(v.name) << ": {\n";
        if (!v.fields.empty()) body << "        const auto &v = *value.as" << capitalised(v.name) << "();\n";
        for (const auto& f : v.fields)
          body << "        " << encodeStmt(f.type, "w", "v." + cppName(f.name)) << "\n";
        body << "        break;\n    }\n";
      }
      body << "    }\n}\n\n";
      if (u.name == "KavroError") {
        // The error decoder of every fallible operation: decodes the error and throws it.
        h << "[[noreturn]] void raiseKavroError(WireReader &r);\n\n";
        body << "void raiseKavroError(WireReader &r) {\n    throw decodeKavroError(r);\n}\n\n";
      }
    }
    for (const auto& r : s.records) {
      if (r.module != module) continue;
      h << r.name << " decode" << r.name << "(WireReader &r);\nvoid encode" << r.name
        << "(WireWriter &w, const " << r.name << " &value);\n\n";
      body << r.name << " decode" << r.name << "(WireReader &r) {\n";
      std::vector<std::string> names;
      for (const auto& f : r.fields) {
        addDeps(f.type, addDeps);
        if (f.type.kind == K::Absent) {
          body << "    " << skipAbsent("r", r.name + "." + f.name) << "\n";
          continue;
        }
        body << "    auto " << cppName(f.name) << " = " << decodeExpr(f.type, "r") << ";\n";
        names.push_back(cppName(f.name));
      }
      body << "    return " << r.name << "({";
      for (size_t i = 0; i < names.size(); ++i)
        body << (i ? ", " : "") << '.' << names[i] << " = std::move(" << names[i] << ")";
      body << "});\n}\n\n";
      body << "void encode" << r.name << "(WireWriter &w, const " << r.name << " &value) {\n";
      for (const auto& f : r.fields)
        body << "    " << encodeStmt(f.type, "w", "value." + cppName(f.name) + "()") << "\n";
      if (r.fields.empty()) body << "    (void)w;\n    (void)value;\n";
      body << "}\n\n";
    }
    h << "}  // namespace kavro::codec\n";
    c << kBanner << "#include \"core_bridge/generated/codec/" << module << ".h\"\n";
    for (const auto& d : deps) c << "#include \"core_bridge/generated/codec/" << d << ".h\"\n";
    c << "\nnamespace kavro::codec {\n\n" << body.str() << "}  // namespace kavro::codec\n";
    out["core_bridge/generated/codec/" + module + ".h"] = h.str();
    out["core_bridge/generated/codec/" + module + ".cpp"] = c.str();
  }
}

}  // namespace codegen
