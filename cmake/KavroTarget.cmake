set(KAVRO_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDebug> <QtCore/QHash> <QtCore/QList> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QFont> <QtGui/QPainter>
  <algorithm> <cstdint> <functional> <memory> <optional> <string> <utility> <variant> <vector>)
# What nearly every front-end source includes on top: widgets and tasks.
set(KAVRO_FRONTEND_PCH_HEADERS ${KAVRO_PCH_HEADERS} <QtWidgets/QWidget> <QCoro/QCoroTask>)

# Warnings of every target of this project.
function(kavro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KAVRO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CCACHE_PROGRAM)
    # ccache can hash a precompiled header only from GCC's preprocessed form, or from Clang's made
    # without its timestamp.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    else()
      target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
  endif()
endfunction()

# Shared settings for a target of its own: warnings and a precompiled header (the Qt headers, or
# the given list).
function(kavro_target_setup target)
  kavro_warnings(${target})
  set(_headers ${ARGN})
  if(NOT _headers)
    set(_headers ${KAVRO_PCH_HEADERS})
  endif()
  # Listed as <...> so the generated precompiled header names no absolute path: a clone in another
  # folder then produces the same header and still hits ccache.
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()

# Shared settings of a front-end target (a library of src/, the application, a benchmark): warnings
# and the one precompiled header they share. GCC takes a precompiled header only where every macro
# it was made with is defined the same way, so it is made by a target of its own (`kavro_pch`) with
# the macros every front-end target has (Qt Core, Gui and Widgets) and no others.
function(kavro_frontend_setup target)
  if(NOT TARGET kavro_pch)
    set(_source ${PROJECT_BINARY_DIR}/kavro_pch.cpp)
    if(NOT EXISTS ${_source})
      file(WRITE ${_source} "")
    endif()
    add_library(kavro_pch OBJECT ${_source})
    # Nothing in it for moc or uic to read.
    set_target_properties(kavro_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(kavro_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets QCoro6::Core)
    kavro_target_setup(kavro_pch ${KAVRO_FRONTEND_PCH_HEADERS})
  endif()
  kavro_warnings(${target})
  target_precompile_headers(${target} REUSE_FROM kavro_pch)
endfunction()

# kavro_add_library(target): the library of the src/ folder this file sits in. Its headers
# are found as "<folder>/x.h" through an include root of its own that holds that folder alone, so a
# source sees only its own folder and the folders its target links: an include against the layering
# fails to compile.
function(kavro_add_library target)
  if(KAVRO_SHARED_LIBS)
    add_library(${target} SHARED)
    # No export macro is used: without its definition the compile commands are those of the static
    # build, so both share ccache's entries.
    set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  else()
    add_library(${target} STATIC)
  endif()
  kavro_frontend_setup(${target})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  kavro_include_root(_root ${_folder} ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(${target} PUBLIC ${_root})
  # A folder made before its first source (a feature whose screens are still to come) is a library all
  # the same: once the folder's file has run, an empty source stands in when it listed none.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _kavro_library_without_sources ${target})")
endfunction()

function(_kavro_library_without_sources target)
  get_target_property(_sources ${target} SOURCES)
  if(_sources)
    return()
  endif()
  # Not empty: AUTOMOC warns about an empty source each time it scans.
  set(_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
  file(CONFIGURE OUTPUT ${_source} CONTENT "// This folder has no source yet.\n")
  target_sources(${target} PRIVATE ${_source})
endfunction()

# kavro_include_headers(target name dir headers...): an interface library whose include root shows
# only the given headers of `dir` (paths relative to it) as "<name>/<header>": a target that links it
# sees those headers and no other header of the folder.
function(kavro_include_headers target name dir)
  set(_root ${PROJECT_BINARY_DIR}/include_roots/${target})
  foreach(_header IN LISTS ARGN)
    if(NOT EXISTS ${_root}/${name}/${_header})
      get_filename_component(_parent ${_root}/${name}/${_header} DIRECTORY)
      file(MAKE_DIRECTORY ${_parent})
      file(CREATE_LINK ${dir}/${_header} ${_root}/${name}/${_header} SYMBOLIC)
    endif()
  endforeach()
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${_root})
endfunction()

# kavro_include_root(out name dir): a folder under the build tree whose only entry is `name`, a link
# to `dir`.
function(kavro_include_root out name dir)
  set(_root ${PROJECT_BINARY_DIR}/include_roots/${name})
  if(NOT EXISTS ${_root}/${name})
    file(MAKE_DIRECTORY ${_root})
    file(CREATE_LINK ${dir} ${_root}/${name} SYMBOLIC)
  endif()
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

# kavro_unity(target name size files...): compiles the given .cpp files of `target` as unity batches
# of `size` files (one translation unit each; file-local names must then differ between them). The
# target's other sources stay compiled one by one.
function(kavro_unity target name size)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(_index 0)
  foreach(_file IN LISTS ARGN)
    if(_file MATCHES "\\.cpp$")
      math(EXPR _batch "${_index} / ${size}")
      set_source_files_properties(${_file} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${name}_${_batch})
      math(EXPR _index "${_index} + 1")
    endif()
  endforeach()
endfunction()

# kavro_state_changes(target headers...): the partial copy of each state in the given headers of the
# current folder (written by kavro_state_changes): "<folder>/<header>_change.h", which the header
# includes at its end, and the source of its `with`, compiled into `target`.
function(kavro_state_changes target)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_root ${CMAKE_CURRENT_BINARY_DIR}/state_changes)
  foreach(_header IN LISTS ARGN)
    get_filename_component(_stem ${_header} NAME_WE)
    set(_h ${_root}/${_folder}/${_stem}_change.h)
    set(_cpp ${_root}/${_folder}/${_stem}_change.cpp)
    add_custom_command(
      OUTPUT ${_h} ${_cpp}
      COMMAND kavro_state_changes ${CMAKE_CURRENT_SOURCE_DIR}/${_header} ${_folder}/${_header} ${_h} ${_cpp}
      DEPENDS kavro_state_changes ${CMAKE_CURRENT_SOURCE_DIR}/${_header}
      COMMENT "Writing the changes of ${_folder}/${_header}"
      VERBATIM)
    target_sources(${target} PRIVATE ${_h} ${_cpp})
  endforeach()
  target_include_directories(${target} PUBLIC ${_root})
endfunction()
