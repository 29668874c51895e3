# The files kavro_codegen writes from schema/, by the record modules (schema/records/*.schema) and the
# operation areas (schema/operations/*.schema). Included at the top so every folder sees the lists;
# tools/ holds the rule that writes them and the target `kavro_generated` that runs it.
set(KAVRO_SCHEMA_DIR ${PROJECT_SOURCE_DIR}/schema)
set(KAVRO_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
file(GLOB KAVRO_RECORD_SCHEMAS CONFIGURE_DEPENDS ${KAVRO_SCHEMA_DIR}/records/*.schema)
file(GLOB KAVRO_OPERATION_SCHEMAS CONFIGURE_DEPENDS ${KAVRO_SCHEMA_DIR}/operations/*.schema)

set(_gen ${KAVRO_GENERATED_DIR})
set(_api ${_gen}/core_bridge/generated)
# Records, enumerations, unions and their codecs: one library that both sides link.
set(KAVRO_GENERATED_API_SOURCES ${_api}/api/forward.h ${_api}/api/all.h ${_api}/api/ids.h ${_api}/api/ids.cpp
    ${_api}/schema_census.h
    ${_gen}/kavro/core_content_hash.h)
foreach(_file IN LISTS KAVRO_RECORD_SCHEMAS)
  get_filename_component(_module ${_file} NAME_WE)
  list(APPEND KAVRO_GENERATED_API_SOURCES
       ${_api}/api/${_module}.h ${_api}/api/${_module}.cpp ${_api}/codec/${_module}.h ${_api}/codec/${_module}.cpp)
endforeach()

# The front-end's call layer: KavroBridge, the wrappers and the facade.
set(KAVRO_GENERATED_CALL_SOURCES ${_api}/kavro_bridge.h ${_api}/kavro_bridge.cpp
    ${_api}/kavro_bridge_impl.h ${_api}/kavro_bridge_impl.cpp)
# simcore: the registration of one handler per area, and per area its abstract handler and glue.
set(KAVRO_GENERATED_SIMCORE_SOURCES ${_gen}/simcore/generated/operations.h ${_gen}/simcore/generated/operations.cpp
    ${_gen}/simcore/generated/bounded.h ${_gen}/simcore/generated/bounded.cpp)
# Tests: the fake KavroBridge and the wire shapes.
set(KAVRO_GENERATED_TEST_SOURCES ${_gen}/test_support/fake_kavro_bridge.h ${_gen}/test_support/fake_kavro_bridge.cpp
    ${_gen}/test_support/wire_shapes.h ${_gen}/test_support/wire_shapes.cpp
    ${_gen}/test_support/edge_calls.h ${_gen}/test_support/edge_calls.cpp)
foreach(_file IN LISTS KAVRO_OPERATION_SCHEMAS)
  get_filename_component(_area ${_file} NAME_WE)
  list(APPEND KAVRO_GENERATED_CALL_SOURCES
       ${_api}/wrappers/${_area}.h ${_api}/wrappers/${_area}.cpp)
  list(APPEND KAVRO_GENERATED_SIMCORE_SOURCES ${_gen}/simcore/generated/handler_${_area}.h
       ${_gen}/simcore/generated/operations_${_area}.cpp)
  list(APPEND KAVRO_GENERATED_TEST_SOURCES ${_gen}/test_support/fake_kavro_bridge_${_area}.cpp)
endforeach()

set(KAVRO_GENERATED_FILES ${KAVRO_GENERATED_API_SOURCES} ${KAVRO_GENERATED_CALL_SOURCES}
    ${KAVRO_GENERATED_SIMCORE_SOURCES} ${KAVRO_GENERATED_TEST_SOURCES})
set_source_files_properties(${KAVRO_GENERATED_FILES} PROPERTIES GENERATED TRUE)

# kavro_add_generated(target [BATCH n] files...): compiles generated files into `target`, once they are
# written, `n` at a time (default 8; they share most of what they include). Fewer to a batch where
# each file costs much: a batch is one compiler process, and the longest one holds up the build.
function(kavro_add_generated target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BATCH" "")
  if(NOT arg_BATCH)
    set(arg_BATCH 8)
  endif()
  target_sources(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS})
  set_source_files_properties(${arg_UNPARSED_ARGUMENTS} TARGET_DIRECTORY ${target} PROPERTIES GENERATED TRUE)
  kavro_unity(${target} generated ${arg_BATCH} ${arg_UNPARSED_ARGUMENTS})
  add_dependencies(${target} kavro_generated)
endfunction()
