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
