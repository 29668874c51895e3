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
  target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/qt_pch.h")
endfunction()
