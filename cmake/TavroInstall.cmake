# cmake --install: the program, its shared libraries, its desktop menu entry
# with the icon, and the udev rules for device access. The installed files
# find each other relative to their own place, so any prefix works.

# The program finds the libraries in the library folder beside its own
# folder; Netkiln finds Plugrin beside itself.
file(RELATIVE_PATH _tavro_bin_to_lib /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
set_target_properties(tavrotool PROPERTIES INSTALL_RPATH "$ORIGIN/${_tavro_bin_to_lib}")
install(TARGETS tavrotool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(lib plugrin netkiln airvane socklane)
  if(TARGET ${lib})
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${lib} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()

# The desktop entry starts the program where it is installed; the prefix is
# known only when installing (cmake --install --prefix).
set(_tavro_entry ${PROJECT_BINARY_DIR}/tavrotool.desktop)
install(CODE "
  set(TAVRO_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavrotool\")
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/tavrotool/tavrotool.desktop.in\" \"${_tavro_entry}\" @ONLY)
")
install(FILES ${_tavro_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tavrotool/tavrotool.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

# Device access for the user at the seat (udev reads /usr/lib/udev/rules.d
# and /usr/local/lib/udev/rules.d).
install(FILES ${PROJECT_SOURCE_DIR}/resources/udev/70-tavrotool.rules DESTINATION lib/udev/rules.d)
