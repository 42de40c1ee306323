# The hash lists of the default installation, in the program folder's
# "signatures" folder. As with the settings, a copy is redone only when its
# source changes, so lists the user has since edited there survive a rebuild.

file(GLOB BRINDLE_DEFAULT_SIGNATURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/signatures/*)

set(BRINDLE_SIGNATURE_OUTPUTS "")
foreach(source IN LISTS BRINDLE_DEFAULT_SIGNATURES)
  get_filename_component(name "${source}" NAME)
  set(target_file "${BRINDLE_PROGRAM_DIR}/signatures/${name}")
  add_custom_command(OUTPUT "${target_file}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${BRINDLE_PROGRAM_DIR}/signatures"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${target_file}"
    DEPENDS "${source}"
    COMMENT "Installing signatures/${name} into the program folder" VERBATIM)
  list(APPEND BRINDLE_SIGNATURE_OUTPUTS "${target_file}")
endforeach()
add_custom_target(brindle_default_signatures ALL DEPENDS ${BRINDLE_SIGNATURE_OUTPUTS})

install(FILES ${BRINDLE_DEFAULT_SIGNATURES} DESTINATION ${CMAKE_INSTALL_DATADIR}/brindle/signatures)
