/*
 * Turns schema names and types into the C++ spelling used in generated code. cppType does the main
 * work, recursing into options and lists, and paramType wraps its answer for a parameter list, by
 * value or by const reference as isScalar decides. The name functions are plain string transforms.
 * isScalar looks names up in the Schema's kinds, so it expects a schema whose type names have
 * already been checked.
 */
#include "emit.h"

#include <cctype>
#include <set>

namespace codegen {

std::string cppName(const std::string& n) {
  static const std::set<std::string> reserved = {
      "alignas",
      "alignof",
      "and",
      "and_eq",
      "asm",
      "auto",
      "bitand",
      "bitor",
      "bool",
      "break",
      "case",
      "catch",
      "char",
      "char8_t",
      "char16_t",
      "char32_t",
      "class",
      "compl",
      "concept",
      "const",
      "consteval",
      "constexpr",
      "constinit",
      "const_cast",
      "continue",
      "co_await",
      "co_return",
      "co_yield",
      "decltype",
      "default",
      "delete",
      "do",
      "double",
      "dynamic_cast",
      "else",
      "enum",
      "explicit",
      "export",
      "extern",
      "false",
      "float",
      "for",
      "friend",
      "goto",
      "if",
      "inline",
      "int",
      "long",
      "mutable",
      "namespace",
      "new",
      "noexcept",
      "not",
      "not_eq",
      "nullptr",
      "operator",
      "or",
      "or_eq",
      "private",
      "protected",
      "public",
      "register",
      "reinterpret_cast",
      "requires",
      "return",
      "short",
      "signed",
      "sizeof",
      "static",
      "static_assert",
      "static_cast",
      "struct",
      "switch",
      "template",
      "this",
      "thread_local",
      "throw",
      "true",
      "try",
      "typedef",
      "typeid",
      "typename",
      "union",
      "unsigned",
      "using",
      "virtual",
      "void",
      "volatile",
      "wchar_t",
      "while",
      "xor",
      "xor_eq",
      // Macros of the C library and of Qt that would swallow a plain name.
      "major",
      "minor",
      "unix",
      "linux",
      "errno",
      "assert",
      "emit",
      "signals",
      "slots",
      "foreach",
      "forever",
  };
  // The match is case-sensitive: delete becomes delete_, while Delete passes unchanged. Schema
  // field names hold only letters and digits, so no field can already be called delete_.
  return reserved.count(n) ? n + "_" : n;
}

// Drops each underscore and capitalises the character after it: ticket_open gives ticketOpen, or
// TicketOpen with capitalFirst. A leading underscore capitalises the first letter either way.
std::string joinedWords(const std::string& snake, bool capitalFirst) {
  std::string out;
  bool upper = capitalFirst;
  for (char ch : snake) {
    if (ch == '_') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    upper = false;
  }
  return out;
}

std::string capitalised(const std::string& s) {
  std::string out = s;
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string cppType(const Type& t) {
  using K = Type::Kind;
  switch (t.kind) {
    case K::Bool:
      return "bool";
    case K::I32:
      return "qint32";
    case K::U16:
      return "quint16";
    case K::U32:
      return "quint32";
    case K::I64:
      return "qint64";
    case K::U64:
      return "quint64";
    case K::F64:
      return "double";
    case K::String:
      return t.id.empty() ? std::string("QString") : t.id;
    case K::Bytes:
      return "QByteArray";
    case K::Optional:
      return "std::optional<" + cppType(t.elem()) + ">";
    case K::List:
      // A list of plain strings gets Qt's own list type; once the element carries an identity such
      // as TicketId, the list becomes QList<TicketId>.
      return t.elem().kind == K::String && t.elem().id.empty() ? std::string("QStringList")
                                                                : "QList<" + cppType(t.elem()) + ">";
    case K::Named:
      return t.name;
    case K::Nothing:
      return "void";
    case K::Handle:
      return "std::shared_ptr<KavroBridge>";
    case K::Absent:
    case K::Stream:
      break;
  }
  // Not valid as a C++ type. Parameter lists skip absent arguments and pass streams as port
  // numbers, so neither kind should be spelled here.
  return "?";
}

bool carriesId(const Type& t) {
  if (!t.id.empty()) return true;
  for (const auto& a : t.args)
    if (carriesId(a)) return true;
  return false;
}

bool isScalar(const Type& t, const Schema& s) {
  using K = Type::Kind;
  switch (t.kind) {
    case K::Bool:
    case K::I32:
    case K::U16:
    case K::U32:
    case K::I64:
    case K::U64:
    case K::F64:
      return true;
    case K::Named:
      // at() throws for an undeclared name; loadSchema has refused such names by then.
      return s.kinds.at(t.name) == DeclKind::Enum;
    default:
      return false;
  }
}

std::string paramType(const Type& t, const Schema& s) {
  // An option of a scalar is not itself scalar, so i32? gives const std::optional<qint32> &.
  // paramList looks for the trailing & to leave out its space.
  return isScalar(t, s) ? cppType(t) : "const " + cppType(t) + " &";
}

}  // namespace codegen
