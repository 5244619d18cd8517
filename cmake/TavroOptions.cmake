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
