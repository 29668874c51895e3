// What the emitters of the call layer, the fake and simcore share about operations.
#pragma once

#include "emit.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace codegen {

inline const char* kBanner = "// Generated from schema/ by kavro_codegen. Do not edit.\n";

struct Param {
  std::string type;  // as a parameter
  std::string name;
  const Field* field;
};

// The C++ parameters of an operation: always-absent arguments are left out (the wrapper sends them
// absent), a stream argument is the number of the port its items go to.
inline std::vector<Param> params(const Operation& op, const Schema& s) {
  std::vector<Param> out;
  for (const auto& a : op.args) {
    if (a.type.kind == Type::Kind::Absent) continue;
    if (a.type.kind == Type::Kind::Stream)
      out.push_back({"qint64", cppName(a.name + "Port"), &a});
    else
      out.push_back({paramType(a.type, s), cppName(a.name), &a});
  }
  return out;
}

inline std::string paramList(const std::vector<Param>& ps, bool leadingComma) {
  std::string out;
  for (const auto& p : ps) {
    if (!out.empty() || leadingComma) out += ", ";
    out += p.type + (p.type.back() == '&' ? "" : " ") + p.name;
  }
  return out;
}

inline std::string argList(const std::vector<Param>& ps, bool leadingComma) {
  std::string out;
  for (const auto& p : ps) {
    if (!out.empty() || leadingComma) out += ", ";
    out += p.name;
  }
  return out;
}

inline std::string valueType(const Operation& op) {
  return cppType(op.result);
}

inline std::string returnType(const Operation& op) {
  return op.mode == Mode::Sync ? valueType(op) : "QCoro::Task<" + valueType(op) + ">";
}

// Names of the record modules whose types an operation names.
inline void modulesOf(const Type& t, const Schema& s, std::set<std::string>& out) {
  if (t.kind == Type::Kind::Named) out.insert(s.moduleOf.at(t.name));
  for (const auto& a : t.args) modulesOf(a, s, out);
}

inline std::set<std::string> modulesOf(const Operation& op, const Schema& s) {
  std::set<std::string> out;
  for (const auto& a : op.args) modulesOf(a.type, s, out);
  modulesOf(op.result, s, out);
  return out;
}

inline std::vector<const Operation*> opsOf(const Schema& s, const std::string& area);

// The record modules an area's operations name.
inline std::set<std::string> modulesOfArea(const Schema& s, const std::string& area) {
  std::set<std::string> out;
  for (const auto& op : s.operations)
    if (op.area == area)
      for (const auto& m : modulesOf(op, s)) out.insert(m);
  return out;
}

// Includes of what a declaration of operations needs: the records' names only, never their definitions.
// The identities' header only where a signature carries one: most of the tree includes these.
inline std::string signatureIncludes(const Schema& s) {
  bool ids = false;
  for (const auto& op : s.operations) {
    ids = ids || carriesId(op.result);
    for (const auto& a : op.args) ids = ids || carriesId(a.type);
  }
  return std::string("#include \"core_bridge/generated/api/forward.h\"\n") +
         (ids ? "#include \"core_bridge/generated/api/ids.h\"\n" : "") +
         "\n#include <QByteArray>\n#include <QList>\n#include <QString>\n#include <QStringList>\n\n";
}

inline std::vector<const Operation*> opsOf(const Schema& s, const std::string& area) {
  std::vector<const Operation*> out;
  for (const auto& op : s.operations)
    if (op.area == area) out.push_back(&op);
  return out;
}

// A C++ identifier for a type, for helper functions named after it.
// A name for a type in C++ identifiers: its schema spelling, and the identity it carries if any (a
// String and a TicketId decode apart).
inline std::string typeTag(const Type& t) {
  std::string out;
  for (char c : t.text()) out += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  const Type* text = &t;
  while (!text->args.empty()) text = &text->args.front();
  if (!text->id.empty()) out += "_" + text->id;
  return out;
}

}  // namespace codegen
