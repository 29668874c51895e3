set(KAVRO_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDebug> <QtCore/QHash> <QtCore/QList> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QFont> <QtGui/QPainter>
  <algorithm> <cstdint> <functional> <memory> <optional> <string> <utility> <variant> <vector>)

# Shared settings for every target of this project: warnings and the precompiled Qt headers.
function(kavro_target_setup target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KAVRO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CCACHE_PROGRAM)
    # ccache needs the preprocessed form to hash a precompiled header.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
  # Listed as <...> so the generated precompiled header names no absolute path: a clone in another
  # folder then produces the same header and still hits ccache.
  target_precompile_headers(${target} PRIVATE ${KAVRO_PCH_HEADERS})
endfunction()

# kavro_add_library(target): the library of the src/ folder this file sits in. Its headers
# are found as "<folder>/x.h" through an include root of its own that holds that folder alone, so a
# source sees only its own folder and the folders its target links: an include against the layering
# fails to compile.
function(kavro_add_library target)
  add_library(${target} STATIC)
  kavro_target_setup(${target})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  kavro_include_root(_root ${_folder} ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(${target} PUBLIC ${_root})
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
