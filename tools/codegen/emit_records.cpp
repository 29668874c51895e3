// Records, enumerations and unions as C++ value types, one header and source per record module.
#include "emit.h"

#include <functional>
#include <set>
#include <sstream>

namespace codegen {
namespace {

using K = Type::Kind;

const char* kBanner = "// Generated from schema/ by kavro_codegen. Do not edit.\n";

// Names of other declarations a type needs complete (as a member).
void namedIn(const Type& t, std::set<std::string>& out) {
  if (t.kind == K::Named) out.insert(t.name);
  for (const auto& a : t.args) namedIn(a, out);
}

bool hasList(const Type& t) {
  if (t.kind == K::List) return true;
  for (const auto& a : t.args)
    if (hasList(a)) return true;
  return false;
}

// A record of numbers and flags only copies as plain memory; any other keeps its copies, moves and
// destructor out of line, compiled once instead of in every file that copies one.
bool copiesInline(const std::vector<Field>& fields, const Schema& s) {
  for (const auto& f : fields)
    if (!isScalar(f.type, s) && !(f.type.kind == K::Optional && isScalar(f.type.args[0], s))) return false;
  return true;
}

std::vector<Field> stored(const std::vector<Field>& fields) {
  std::vector<Field> out;
  for (const auto& f : fields)
    if (f.type.kind != K::Absent) out.push_back(f);
  return out;
}

// Equality of one field: lists (and options of lists) by identity, everything else by value.
std::string equalExpr(const Type& t, const std::string& a, const std::string& b) {
  if (t.kind == K::List) return a + ".isSharedWith(" + b + ")";
  if (t.kind == K::Optional && hasList(t)) return "kavro::record::sameOptionalList(" + a + ", " + b + ")";
  return a + " == " + b;
}

std::string hashExpr(const Type& t, const Schema& s, const std::string& v) {
  switch (t.kind) {
    case K::F64:
      return "kavro::record::hashDouble(" + v + ")";
    case K::List:
      return "kavro::record::hashIdentity(" + v + ")";
    case K::Optional:
      return "kavro::record::hashOptional(" + v + ")";
    case K::Named:
      if (s.kinds.at(t.name) == DeclKind::Enum) return "::qHash(static_cast<qint32>(" + v + "))";
      return "qHash(" + v + ")";
    case K::String:
      return t.id.empty() ? "::qHash(" + v + ")" : "qHash(" + v + ")";
    default:
      return "::qHash(" + v + ")";
  }
}

// Text of one value for the text forms of unions ("KavroError.server(status: 409, ...)").
std::string textExpr(const Type& t, const std::string& v) {
  switch (t.kind) {
    case K::String:
      return t.id.empty() ? v : v + ".wire()";
    case K::Bool:
      return "QString::fromLatin1(" + v + " ? \"true\" : \"false\")";
    case K::I32:
    case K::U16:
    case K::U32:
    case K::I64:
    case K::U64:
    case K::F64:
      return "QString::number(" + v + ")";
    default:
      return "QStringLiteral(\"" + t.text() + "\")";
  }
}

// "pay_in" -> "payIn": a member of a set of words in C++.
std::string memberName(const std::string& wire) {
  return cppName(joinedWords(wire, false));
}

std::string lowerFirst(const std::string& s) {
  std::string out = s;
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out;
}

void emitWordsDecl(std::ostream& h, const Words& w) {
  if (!w.doc.empty()) h << "// " << w.doc << "\n";
  h << "enum class " << w.name << " : qint32 {\n";
  for (const auto& m : w.members) {
    h << "    " << memberName(m.wire) << ",";
    if (memberName(m.wire) != m.wire || !m.doc.empty()) {
      h << "  // \"" << m.wire << "\"";
      if (!m.doc.empty()) h << ": " << m.doc;
    }
    h << "\n";
  }
  h << "};\n";
  h << "// Every member, in the schema's order.\n";
  h << "inline constexpr " << w.name << " k" << w.name << "Members[] = {";
  for (size_t i = 0; i < w.members.size(); ++i)
    h << (i ? ", " : "") << w.name << "::" << memberName(w.members[i].wire);
  h << "};\n";
  h << "// The text the core sends for the member.\n";
  h << "QLatin1String wireText(" << w.name << " value) noexcept;\n";
  h << "// The member a text names; none for a text outside the set (a newer core's word).\n";
  h << "std::optional<" << w.name << "> " << lowerFirst(w.name) << "FromWire(QStringView text) noexcept;\n";
  h << "// A field's text against a member: `table.status() == TableStatus::seated`.\n";
  h << "inline bool operator==(const QString &text, " << w.name
    << " value) noexcept { return text == wireText(value); }\n";
  h << "inline size_t qHash(" << w.name
    << " value, size_t seed = 0) noexcept { return ::qHash(static_cast<qint32>(value), seed); }\n\n";
}

void emitWordsDef(std::ostream& c, const Words& w) {
  c << "QLatin1String wireText(" << w.name << " value) noexcept {\n    switch (value) {\n";
  for (const auto& m : w.members)
    c << "    case " << w.name << "::" << memberName(m.wire) << ": return QLatin1String(\"" << m.wire << "\");\n";
  c << "    }\n    return {};\n}\n\n";
  c << "std::optional<" << w.name << "> " << lowerFirst(w.name) << "FromWire(QStringView text) noexcept {\n";
  for (const auto& m : w.members)
    c << "    if (text == QLatin1String(\"" << m.wire << "\")) return " << w.name << "::" << memberName(m.wire)
      << ";\n";
  c << "    return std::nullopt;\n}\n\n";
}

// What a field carries, above its getter: the schema's comment and the set of words it is one of.
void emitFieldDoc(std::ostream& h, const Field& f) {
  std::string text = f.doc;
  if (!f.words.empty()) text += (text.empty() ? "One of " : " (one of ") + f.words + (text.empty() ? "." : ")");
  if (text.empty()) return;
  // Wrapped at word ends into lines of at most 100 columns.
  std::istringstream in(text);
  std::string line;
  for (std::string word; in >> word;) {
    if (!line.empty() && 7 + line.size() + 1 + word.size() > 100) {
      h << "    // " << line << "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  h << "    // " << line << "\n";
}

struct Module {
  std::vector<const Words*> words;
  std::vector<const Enum*> enums;
  std::vector<const Record*> records;
  std::vector<const Union*> unions;
};

void emitEnumDecl(std::ostream& h, const Enum& e) {
  h << "enum class " << e.name << " : qint32 {\n";
  for (const auto& v : e.values) {
    if (v.reserved)
      h << "    // " << v.index << ": " << v.name << ", the core's; never sent, refused when received\n";
    else
      h << "    " << cppName(v.name) << " = " << v.index << ",\n";
  }
  h << "};\n";
  h << "// \"" << e.name << ".\" and the value's name.\n";
  h << "QString toString(" << e.name << " value);\n";
  h << "inline size_t qHash(" << e.name
    << " value, size_t seed = 0) noexcept { return ::qHash(static_cast<qint32>(value), seed); }\n\n";
}

void emitEnumDef(std::ostream& c, const Enum& e) {
  c << "QString toString(" << e.name << " value) {\n    switch (value) {\n";
  for (const auto& v : e.values)
    if (!v.reserved)
      c << "    case " << e.name << "::" << cppName(v.name) << ": return QStringLiteral(\"" << e.name << "."
        << v.name << "\");\n";
  c << "    }\n    return QStringLiteral(\"" << e.name
    << ".\") + QString::number(static_cast<qint32>(value));\n}\n\n";
}

// A record of more fields than this is built by naming them only.
constexpr size_t kPositionalFields = 4;

// Fields of a record held by value with no default: they must be named when it is built.
bool mustBeNamed(const Type& t, const Schema& s) {
  return t.kind == K::Named && s.kinds.at(t.name) != DeclKind::Enum;
}

void emitRecordDecl(std::ostream& h, const Record& r, const Schema& s) {
  const auto fields = stored(r.fields);
  h << "class " << r.name << " {\npublic:\n";
  // Built by name: `CartMeta({.orderType = ..., .guests = 2})`; a field left out is empty, none, false or 0.
  h << "    struct Fields {\n";
  for (const auto& f : fields)
    h << "        " << cppType(f.type) << ' ' << cppName(f.name) << (mustBeNamed(f.type, s) ? "" : " = {}") << ";\n";
  h << "    };\n    explicit " << r.name << "(Fields fields);\n";
  if (fields.size() <= kPositionalFields) {
    h << "    ";
    if (fields.size() == 1) h << "explicit ";
    h << r.name << "(";
    for (size_t i = 0; i < fields.size(); ++i)
      h << (i ? ", " : "") << cppType(fields[i].type) << ' ' << cppName(fields[i].name);
    h << ");\n";
  }
  if (!copiesInline(fields, s)) {
    const std::string& n = r.name;
    h << "    " << n << "(const " << n << " &other);\n    " << n << '(' << n << " &&other) noexcept;\n    " << n
      << " &operator=(const " << n << " &other);\n    " << n << " &operator=(" << n << " &&other) noexcept;\n    ~"
      << n << "();\n";
  }
  h << "\n";
  for (const auto& f : fields) {
    const std::string n = cppName(f.name);
    emitFieldDoc(h, f);
    if (isScalar(f.type, s))
      h << "    " << cppType(f.type) << ' ' << n << "() const noexcept { return m_" << f.name << "; }\n";
    else
      h << "    const " << cppType(f.type) << " &" << n << "() const noexcept { return m_" << f.name
        << "; }\n";
    // A field of a set also reads as its member, for rules written as switches over every member.
    if (!f.words.empty()) {
      const bool optional = f.type.kind == K::Optional;
      h << "    // The member its text names; none for a word outside the set" << (optional ? " or no text" : "")
        << ".\n    std::optional<" << f.words << "> " << n << "Word() const noexcept { return "
        << (optional ? "m_" + f.name + " ? " : "") << lowerFirst(f.words) << "FromWire("
        << (optional ? "*m_" : "m_") << f.name << ")" << (optional ? " : std::nullopt" : "") << "; }\n";
    }
  }
  if (r.direction == Direction::Both) {
    // Records that go back to the core change only by copying with some fields replaced.
    h << "\n";
    for (const auto& f : fields)
      h << "    [[nodiscard]] " << r.name << " with" << capitalised(f.name) << '(' << cppType(f.type)
        << " value) const;\n";
  }
  h << "\n    friend bool operator==(const " << r.name << " &a, const " << r.name
    << " &b) noexcept;\n\nprivate:\n";
  for (const auto& f : fields) h << "    " << cppType(f.type) << " m_" << f.name << ";\n";
  h << "};\nsize_t qHash(const " << r.name << " &value, size_t seed = 0) noexcept;\n\n";
}

void emitRecordDef(std::ostream& c, const Record& r, const Schema& s) {
  const auto fields = stored(r.fields);
  c << r.name << "::" << r.name << "(Fields fields)";
  for (size_t i = 0; i < fields.size(); ++i)
    c << (i ? "\n    , " : "\n    : ") << "m_" << fields[i].name << "(std::move(fields." << cppName(fields[i].name)
      << "))";
  if (fields.empty()) c << "\n{\n    (void)fields;\n}\n\n";
  else c << "\n{\n}\n\n";
  if (fields.size() <= kPositionalFields) {
    c << r.name << "::" << r.name << "(";
    for (size_t i = 0; i < fields.size(); ++i)
      c << (i ? ", " : "") << cppType(fields[i].type) << ' ' << cppName(fields[i].name);
    c << ")";
    for (size_t i = 0; i < fields.size(); ++i)
      c << (i ? "\n    , " : "\n    : ") << "m_" << fields[i].name << "(std::move(" << cppName(fields[i].name)
        << "))";
    c << "\n{\n}\n\n";
  }
  if (!copiesInline(fields, s)) {
    // Moves are declared noexcept (a QList moves such elements when it grows): every field must too.
    const std::string& n = r.name;
    c << "static_assert(kavro::record::nothrowMovable<";
    for (size_t i = 0; i < fields.size(); ++i) c << (i ? ", " : "") << cppType(fields[i].type);
    c << ">);\n"
      << n << "::" << n << "(const " << n << " &) = default;\n"
      << n << "::" << n << '(' << n << " &&) noexcept = default;\n"
      << n << " &" << n << "::operator=(const " << n << " &) = default;\n"
      << n << " &" << n << "::operator=(" << n << " &&) noexcept = default;\n"
      << n << "::~" << n << "() = default;\n\n";
  }
  if (r.direction == Direction::Both)
    for (const auto& f : fields)
      c << r.name << ' ' << r.name << "::with" << capitalised(f.name) << '(' << cppType(f.type)
        << " value) const {\n    " << r.name << " copy = *this;\n    copy.m_" << f.name
        << " = std::move(value);\n    return copy;\n}\n\n";
  c << "bool operator==(const " << r.name << " &a, const " << r.name << " &b) noexcept {\n    return ";
  for (size_t i = 0; i < fields.size(); ++i)
    c << (i ? "\n        && " : "")
      << equalExpr(fields[i].type, "a.m_" + fields[i].name, "b.m_" + fields[i].name);
  c << ";\n}\n\n";
  c << "size_t qHash(const " << r.name << " &value, size_t seed) noexcept {\n    return seed";
  for (const auto& f : fields) c << "\n        ^ " << hashExpr(f.type, s, "value." + cppName(f.name) + "()");
  c << ";\n}\n\n";
}

// KavroError is thrown: it is one of the bridge's own failures.
bool isError(const Union& u) {
  return u.name == "KavroError";
}

void emitUnionDecl(std::ostream& h, const Union& u, const Schema& s) {
  h << "class " << u.name << (isError(u) ? " : public BridgeException" : "") << " {\npublic:\n";
  h << "    enum class Tag : qint32 {";
  for (const auto& v : u.variants) h << (v.tag ? ", " : " ") << cppName(v.name) << " = " << v.tag;
  h << " };\n\n";
  for (const auto& v : u.variants) {
    h << "    struct " << capitalised(v.name) << " {\n";
    for (const auto& f : v.fields) h << "        " << cppType(f.type) << ' ' << cppName(f.name) << ";\n";
    h << "        friend bool operator==(const " << capitalised(v.name) << " &, const " << capitalised(v.name)
      << " &) = default;\n    };\n";
  }
  h << "    using Value = std::variant<";
  for (const auto& v : u.variants) h << (v.tag ? ", " : "") << capitalised(v.name);
  h << ">;\n\n";
  for (const auto& v : u.variants) {
    h << "    static " << u.name << ' ' << cppName(v.name) << '(';
    for (size_t i = 0; i < v.fields.size(); ++i)
      h << (i ? ", " : "") << cppType(v.fields[i].type) << ' ' << cppName(v.fields[i].name);
    h << ");\n";
  }
  h << "    explicit " << u.name << "(Value value);\n\n";
  h << "    Tag tag() const noexcept { return static_cast<Tag>(m_value.index()); }\n";
  h << "    const Value &value() const noexcept { return m_value; }\n";
  for (const auto& v : u.variants)
    h << "    const " << capitalised(v.name) << " *as" << capitalised(v.name)
      << "() const noexcept { return std::get_if<" << capitalised(v.name) << ">(&m_value); }\n";
  h << "    // \"" << u.name << ".variant(field: value, ...)\", for logs and crash reports.\n";
  h << "    QString toString() const { return describe(m_value); }\n";
  h << "\n    friend bool operator==(const " << u.name << " &a, const " << u.name
    << " &b) noexcept { return a.m_value == b.m_value; }\n\nprivate:\n"
    << "    static QString describe(const Value &value);\n\n    Value m_value;\n";
  h << "};\nsize_t qHash(const " << u.name << " &value, size_t seed = 0) noexcept;\n\n";
  (void)s;
}

void emitUnionDef(std::ostream& c, const Union& u, const Schema& s) {
  // An error's message is its text form.
  c << u.name << "::" << u.name << "(Value value)\n    : ";
  if (isError(u)) c << "BridgeException(describe(value))\n    , ";
  c << "m_value(std::move(value))\n{\n}\n\n";
  for (const auto& v : u.variants) {
    c << u.name << ' ' << u.name << "::" << cppName(v.name) << '(';
    for (size_t i = 0; i < v.fields.size(); ++i)
      c << (i ? ", " : "") << cppType(v.fields[i].type) << ' ' << cppName(v.fields[i].name);
    c << ") {\n    return " << u.name << "(Value(" << capitalised(v.name) << '{';
    for (size_t i = 0; i < v.fields.size(); ++i)
      c << (i ? ", " : "") << "std::move(" << cppName(v.fields[i].name) << ')';
    c << "}));\n}\n\n";
  }
  c << "QString " << u.name
    << "::describe(const Value &value) {\n    switch (static_cast<Tag>(value.index())) {\n";
  for (const auto& v : u.variants) {
    c << "    case Tag::" << cppName(v.name) << ": {\n";
    if (!v.fields.empty()) c << "        const auto &v = std::get<" << capitalised(v.name) << ">(value);\n";
    c << "        return QStringLiteral(\"" << u.name << '.' << v.name << "(";
    for (size_t i = 0; i < v.fields.size(); ++i) {
      c << (i ? ", " : "") << v.fields[i].name << ": \")\n            + "
        << textExpr(v.fields[i].type, "v." + cppName(v.fields[i].name))
        << "\n            + QStringLiteral(\"";
    }
    c << ")\");\n    }\n";
  }
  c << "    }\n    return {};\n}\n\n";
  c << "size_t qHash(const " << u.name << " &value, size_t seed) noexcept {\n"
    << "    size_t h = seed ^ ::qHash(static_cast<qint32>(value.tag()));\n    switch (value.tag()) {\n";
  for (const auto& v : u.variants) {
    c << "    case " << u.name << "::Tag::" << cppName(v.name) << ": {\n";
    if (!v.fields.empty()) c << "        const auto &v = *value.as" << capitalised(v.name) << "();\n";
    for (const auto& f : v.fields)
      c << "        h ^= " << hashExpr(f.type, s, "v." + cppName(f.name)) << ";\n";
    c << "        break;\n    }\n";
  }
  c << "    }\n    return h;\n}\n\n";
}

// One class per identity: built only explicitly from its text, so a ticket's id never stands where a
// table's is taken; the text goes back to the wire with wire().
void emitIds(const Schema& s, Files& out) {
  std::ostringstream h;
  h << kBanner << "#pragma once\n\n#include <QHashFunctions>\n#include <QString>\n\n#include <iosfwd>\n#include <utility>\n\n"
    << "class QDebug;\n\nnamespace kavro {\n\n";
  for (const auto& id : s.ids) {
    const std::string& n = id.name;
    if (!id.doc.empty()) h << "// " << id.doc << "\n";
    h << "class " << n << " {\npublic:\n"
      << "    " << n << "() = default;  // none: the empty text\n"
      << "    explicit " << n << "(QString wire) noexcept : m_wire(std::move(wire)) {}\n"
      << "    // The text the core sends and takes.\n"
      << "    const QString &wire() const noexcept { return m_wire; }\n"
      << "    bool isEmpty() const noexcept { return m_wire.isEmpty(); }\n"
      << "    friend bool operator==(const " << n << " &a, const " << n << " &b) noexcept { return a.m_wire == b.m_wire; }\n"
      << "    friend bool operator<(const " << n << " &a, const " << n << " &b) noexcept { return a.m_wire < b.m_wire; }\n"
      << "    // Found through the argument only, so they hide no qHash or print of another type here.\n"
      << "    friend size_t qHash(const " << n << " &id, size_t seed = 0) noexcept { return ::qHash(id.m_wire, seed); }\n"
      << "    friend QDebug operator<<(QDebug debug, const " << n << " &id);\n"
      << "    friend void PrintTo(const " << n << " &id, std::ostream *out);  // in test failures\n\n"
      << "private:\n    QString m_wire;\n};\n\n";
  }
  h << "}  // namespace kavro\n";
  out["core_bridge/generated/api/ids.h"] = h.str();

  std::ostringstream c;
  c << kBanner << "#include \"core_bridge/generated/api/ids.h\"\n\n#include <QDebug>\n\n#include <ostream>\n\n"
    << "namespace kavro {\n\n";
  for (const auto& id : s.ids) {
    const std::string& n = id.name;
    c << "QDebug operator<<(QDebug debug, const " << n << " &id) {\n"
      << "    const QDebugStateSaver saver(debug);\n"
      << "    debug.nospace() << \"" << n << "(\" << id.wire() << ')';\n    return debug;\n}\n\n"
      << "void PrintTo(const " << n << " &id, std::ostream *out) {\n"
      << "    *out << \"" << n << "(\\\"\" << id.wire().toStdString() << \"\\\")\";\n}\n\n";
  }
  c << "}  // namespace kavro\n";
  out["core_bridge/generated/api/ids.cpp"] = c.str();
}

}  // namespace

void emitRecords(const Schema& s, Files& out) {
  emitIds(s, out);
  std::map<std::string, Module> modules;
  for (const auto& e : s.enums) modules[e.module].enums.push_back(&e);
  for (const auto& w : s.words) modules[w.module].words.push_back(&w);
  for (const auto& u : s.unions) modules[u.module].unions.push_back(&u);
  for (const auto& r : s.records) modules[r.module].records.push_back(&r);

  for (const auto& name : s.modules) {
    const Module& m = modules[name];
    std::set<std::string> needed;
    bool words = !m.words.empty();
    for (auto* r : m.records)
      for (const auto& f : r->fields) {
        namedIn(f.type, needed);
        words = words || !f.words.empty();
      }
    for (auto* u : m.unions)
      for (const auto& v : u->variants)
        for (const auto& f : v.fields) namedIn(f.type, needed);
    std::set<std::string> deps;
    for (const auto& n : needed)
      if (s.moduleOf.at(n) != name) deps.insert(s.moduleOf.at(n));

    std::ostringstream h;
    bool ids = false;
    for (auto* r : m.records)
      for (const auto& f : r->fields) ids = ids || carriesId(f.type);
    h << kBanner << "#pragma once\n\n#include \"core_bridge/record_support.h\"\n";
    if (ids) h << "#include \"core_bridge/generated/api/ids.h\"\n";
    if (words) h << "#include \"core_bridge/generated/api/words.h\"\n";
    for (auto* u : m.unions)
      if (isError(*u)) h << "#include \"core_bridge/bridge_exception.h\"\n";
    for (const auto& d : deps) h << "#include \"core_bridge/generated/api/" << d << ".h\"\n";
    h << "\nnamespace kavro {\n\n";
    for (auto* e : m.enums) emitEnumDecl(h, *e);

    // Records and unions of the module, each after the ones it holds.
    std::set<std::string> done;
    std::function<void(const std::string&)> place = [&](const std::string& n) {
      if (done.count(n) || s.moduleOf.at(n) != name || s.kinds.at(n) == DeclKind::Enum ||
          s.kinds.at(n) == DeclKind::Words)
        return;
      done.insert(n);
      std::set<std::string> inner;
      if (auto* r = s.record(n)) {
        for (const auto& f : r->fields) namedIn(f.type, inner);
        for (const auto& i : inner) place(i);
        emitRecordDecl(h, *r, s);
      } else if (auto* u = s.unionType(n)) {
        for (const auto& v : u->variants)
          for (const auto& f : v.fields) namedIn(f.type, inner);
        for (const auto& i : inner) place(i);
        emitUnionDecl(h, *u, s);
      }
    };
    for (auto* u : m.unions) place(u->name);
    for (auto* r : m.records) place(r->name);
    h << "}  // namespace kavro\n";
    out["core_bridge/generated/api/" + name + ".h"] = h.str();

    std::ostringstream c;
    c << kBanner << "#include \"core_bridge/generated/api/" << name << ".h\"\n\nnamespace kavro {\n\n";
    for (auto* e : m.enums) emitEnumDef(c, *e);
    for (auto* u : m.unions) emitUnionDef(c, *u, s);
    for (auto* r : m.records) emitRecordDef(c, *r, s);
    c << "}  // namespace kavro\n";
    out["core_bridge/generated/api/" + name + ".cpp"] = c.str();
  }

  // Every set of words in one header that needs nothing of the records: a record of one module may
  // name a set of another whose records hold its own.
  std::ostringstream wh;
  wh << kBanner << "#pragma once\n\n#include \"core_bridge/record_support.h\"\n\nnamespace kavro {\n\n";
  for (const auto& w : s.words) emitWordsDecl(wh, w);
  wh << "}  // namespace kavro\n";
  out["core_bridge/generated/api/words.h"] = wh.str();
  std::ostringstream wc;
  wc << kBanner << "#include \"core_bridge/generated/api/words.h\"\n\nnamespace kavro {\n\n";
  for (const auto& w : s.words) emitWordsDef(wc, w);
  wc << "}  // namespace kavro\n";
  out["core_bridge/generated/api/words.cpp"] = wc.str();

  // Declarations only: the interface names every type without making its users compile them.
  std::ostringstream f;
  f << kBanner << "#pragma once\n\n#include <QtGlobal>\n\nnamespace kavro {\n\n";
  for (const auto& e : s.enums) f << "enum class " << e.name << " : qint32;\n";
  for (const auto& u : s.unions) f << "class " << u.name << ";\n";
  for (const auto& r : s.records) f << "class " << r.name << ";\n";
  f << "\n}  // namespace kavro\n";
  out["core_bridge/generated/api/forward.h"] = f.str();

  // Everything, for the few places that see the whole boundary (the call layer, simcore).
  std::ostringstream all;
  all << kBanner << "#pragma once\n\n";
  for (const auto& m : s.modules) all << "#include \"core_bridge/generated/api/" << m << ".h\"\n";
  out["core_bridge/generated/api/all.h"] = all.str();
}

}  // namespace codegen
