# Warnings and sanitizers shared by every target of the project.
add_library(tavro_options INTERFACE)
target_compile_options(tavro_options INTERFACE -Wall -Wextra)
target_compile_definitions(tavro_options INTERFACE
  TAVRO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TAVRO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TAVRO_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  TAVRO_VERSION_TWEAK=${PROJECT_VERSION_TWEAK})

if(TAVRO_SANITIZE)
  add_compile_options(-fsanitize=${TAVRO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TAVRO_SANITIZE})
endif()

# tavro_target(<target>): applies the shared options to a target of ours.
function(tavro_target tgt)
  target_link_libraries(${tgt} PRIVATE tavro_options)
endfunction()

# tavro_export_only(<shared library target> <version script>): the library
# exports only the symbols its version script lists (hidden visibility, the
# symbols of the static libraries it links kept inside) and resolves every
# symbol when it is linked.
function(tavro_export_only tgt map)
  set_target_properties(${tgt} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${map})
  target_link_options(${tgt} PRIVATE
    -Wl,--version-script=${map}
    -Wl,--exclude-libs,ALL
    -Wl,--no-undefined)
endfunction()

# tavro_add_area_dirs(): adds every folder below the current source folder
# that has a CMakeLists.txt (the areas of tests/ and bench/).
macro(tavro_add_area_dirs)
  file(GLOB _tavro_areas LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_tavro_dir ${_tavro_areas})
    if(IS_DIRECTORY ${_tavro_dir} AND EXISTS ${_tavro_dir}/CMakeLists.txt)
      add_subdirectory(${_tavro_dir})
    endif()
  endforeach()
endmacro()
