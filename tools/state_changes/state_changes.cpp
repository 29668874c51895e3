// kavro_state_changes HEADER INCLUDE_NAME OUT_H OUT_CPP
// Writes the partial copy of every state in HEADER that declares `struct Change;`: the Change (each
// field declared above that line, as a Given of its type) and `with(const Change&)`, which replaces
// the fields given. Fields declared below the line are not part of it. INCLUDE_NAME is how sources
// include HEADER ("feature_till/till_state.h"). A file is rewritten only when its contents change.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Field {
  std::string type;
  std::string name;
};

struct State {
  std::string name;
  std::vector<Field> fields;
};

std::string withoutComment(const std::string& line) {
  const auto at = line.find("//");
  std::string out = at == std::string::npos ? line : line.substr(0, at);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\r')) out.pop_back();
  return out;
}

void writeIfChanged(const fs::path& path, const std::string& contents) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == contents) return;
    }
  }
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: kavro_state_changes HEADER INCLUDE_NAME OUT_H OUT_CPP\n";
    return 2;
  }
  const std::string header = argv[1];
  const std::string includeName = argv[2];
  try {
    std::ifstream in(header);
    if (!in) throw std::runtime_error("cannot read " + header);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    // A data member at the struct's own level: "  Type name;", "  Type name = value;", "  Type name{value};".
    static const std::regex member(R"(^  ([A-Za-z_][^=;{}()]*?[\w>*&])\s+([A-Za-z_]\w*)\s*(=.*|\{.*\})?;$)");
    static const std::regex opening(R"(^struct ([A-Za-z_]\w*)\b[^;]*\{\s*$)");
    static const std::regex ns(R"(^namespace ([\w:]+) \{)");
    std::string space;
    std::vector<State> states;
    std::optional<State> current;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      std::smatch m;
      if (space.empty() && std::regex_search(line, m, ns)) space = m[1];
      if (std::regex_match(line, m, opening)) {
        current = State{m[1], {}};
        continue;
      }
      if (!current) continue;
      if (line == "};") {
        current.reset();
        continue;
      }
      if (line == "  struct Change;") {
        if (current->fields.empty()) throw std::runtime_error(header + ": " + current->name + " has no field for a Change");
        states.push_back(*current);
        current.reset();
        continue;
      }
      const std::string code = withoutComment(line);
      if (!std::regex_match(code, m, member)) continue;
      const std::string type = m[1];
      const std::string first = type.substr(0, type.find(' '));
      if (first == "static" || first == "using" || first == "friend" || first == "return" || first == "typedef" ||
          m[2] == "operator")
        continue;
      current->fields.push_back({type, m[2]});
    }
    if (states.empty()) throw std::runtime_error(header + ": no state declares `struct Change;`");
    if (space.empty()) throw std::runtime_error(header + ": no namespace");

    const std::string banner = "// Generated from " + includeName + " by kavro_state_changes. Do not edit.\n";
    std::ostringstream h;
    h << banner << "#pragma once\n\n#include \"state/copy_with.h\"\n\nnamespace " << space << " {\n";
    for (const State& s : states) {
      h << "\nstruct " << s.name << "::Change {\n";
      for (const Field& f : s.fields) h << "  Given<" << f.type << "> " << f.name << " = {};\n";
      h << "};\n";
    }
    h << "\n}  // namespace " << space << "\n";

    std::ostringstream c;
    c << banner << "#include \"" << includeName << "\"\n\nnamespace " << space << " {\n";
    for (const State& s : states) {
      c << "\n" << s.name << ' ' << s.name << "::with(const Change& change) const {\n  " << s.name
        << " next = *this;\n";
      for (const Field& f : s.fields) c << "  change." << f.name << ".applyTo(next." << f.name << ");\n";
      c << "  return next;\n}\n";
    }
    c << "\n}  // namespace " << space << "\n";
    writeIfChanged(argv[3], h.str());
    writeIfChanged(argv[4], c.str());
  } catch (const std::exception& e) {
    std::cerr << "kavro_state_changes: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
