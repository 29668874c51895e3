// kavro_codegen SCHEMA_DIR OUT_DIR [--census | --census-only]
// Reads the core interface from SCHEMA_DIR and writes the C++ of both sides of the boundary under
// OUT_DIR; --census also prints what the schema holds, --census-only prints it and writes nothing. A file is rewritten only when its contents change, so an edit to one operation rebuilds
// only what depends on it.
#include "emit.h"
#include "schema.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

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

std::string censusLine(const codegen::Census& c) {
  std::ostringstream out;
  out << c.records << " records, " << c.enums << " enumerations, " << c.unions << " unions, " << c.operations
      << " operations (" << c.sync << " synchronous, " << c.async << " asynchronous, " << c.stream
      << " stream), " << c.fallible << " declaring KavroError, " << c.infallible << " not";
  return out.str();
}

void emitInfo(const codegen::Schema& s, codegen::Files& out) {
  const auto c = codegen::census(s);
  char hash[16];
  std::snprintf(hash, sizeof hash, "0x%08x", codegen::contentHash(s));
  std::ostringstream h;
  h << "// Generated from schema/ by kavro_codegen. Do not edit.\n#pragma once\n\n"
    << "// What the schema holds, as the generator counted it.\nnamespace kavro::schema_census {\n"
    << "inline constexpr int records = " << c.records << ";\n"
    << "inline constexpr int enumerations = " << c.enums << ";\n"
    << "inline constexpr int unions = " << c.unions << ";\n"
    << "inline constexpr int operations = " << c.operations << ";\n"
    << "inline constexpr int synchronous = " << c.sync << ";\n"
    << "inline constexpr int asynchronous = " << c.async << ";\n"
    << "inline constexpr int stream = " << c.stream << ";\n"
    << "inline constexpr int fallible = " << c.fallible << ";\n"
    << "inline constexpr int infallible = " << c.infallible << ";\n"
    << "inline constexpr const char *text = \"" << censusLine(c)
    << "\";\n}  // namespace kavro::schema_census\n";
  out["core_bridge/generated/schema_census.h"] = h.str();

  // C, since the core's side of the boundary includes it too.
  std::ostringstream k;
  k << "/* Generated from schema/ by kavro_codegen. Do not edit.\n"
    << " * The content hash both sides compile in: a hash of the schema, compared at start-up. */\n"
    << "#ifndef KAVRO_CORE_CONTENT_HASH_H\n#define KAVRO_CORE_CONTENT_HASH_H\n\n"
    << "#define KAVRO_CORE_CONTENT_HASH ((int32_t)" << hash
    << "u)\n\n#endif /* KAVRO_CORE_CONTENT_HASH_H */\n";
  out["kavro/core_content_hash.h"] = k.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string option = argc > 3 ? argv[3] : "";
  if (argc < 3 || argc > 4 || !(option.empty() || option == "--census" || option == "--census-only")) {
    std::cerr << "usage: kavro_codegen SCHEMA_DIR OUT_DIR [--census | --census-only]\n";
    return 2;
  }
  try {
    const codegen::Schema schema = codegen::loadSchema(argv[1]);
    if (option == "--census" || option == "--census-only") {
      std::cout << "kavro_codegen: " << censusLine(codegen::census(schema)) << "\n";
    }
    if (option == "--census-only") return 0;
    codegen::Files files;
    emitInfo(schema, files);
    codegen::emitRecords(schema, files);
    codegen::emitCodec(schema, files);
    codegen::emitBridge(schema, files);
    codegen::emitFake(schema, files);
    codegen::emitSimcore(schema, files);
    codegen::emitTestSupport(schema, files);
    codegen::emitEdgeCalls(schema, files);
    for (const auto& [path, contents] : files) writeIfChanged(fs::path(argv[2]) / path, contents);
  } catch (const std::exception& e) {
    std::cerr << "kavro_codegen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
