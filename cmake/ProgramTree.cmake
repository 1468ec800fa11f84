# The program tree around the programs, in the build folder and under
# `cmake --install`: BuildOptions.cfg and the help file at the top, the
# Configuration folder beside Analysis. Defaults are written only where no
# file exists, so settings made by the user survive rebuilds and reinstalls.

find_program(CHMCMD chmcmd REQUIRED)

set(VELMORA_HELP_SOURCE ${PROJECT_SOURCE_DIR}/docs/help)
set(VELMORA_HELP_WORK ${CMAKE_BINARY_DIR}/help)
file(GLOB VELMORA_HELP_FILES CONFIGURE_DEPENDS ${VELMORA_HELP_SOURCE}/*)

add_custom_command(
  OUTPUT ${VELMORA_TREE}/VelmoraHelp.chm
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELMORA_HELP_WORK}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VELMORA_HELP_SOURCE} ${VELMORA_HELP_WORK}
  COMMAND ${CMAKE_COMMAND} -E chdir ${VELMORA_HELP_WORK} ${CHMCMD} --verbosity 0 VelmoraHelp.hhp
  COMMAND ${CMAKE_COMMAND} -E copy ${VELMORA_HELP_WORK}/VelmoraHelp.chm ${VELMORA_TREE}/VelmoraHelp.chm
  DEPENDS ${VELMORA_HELP_FILES}
  COMMENT "Compiling the help file VelmoraHelp.chm"
  VERBATIM)
add_custom_target(velmora_help ALL DEPENDS ${VELMORA_TREE}/VelmoraHelp.chm)

add_custom_target(velmora_tree_defaults ALL
  COMMAND ${CMAKE_COMMAND} -DTREE=${VELMORA_TREE} -P ${PROJECT_SOURCE_DIR}/cmake/TreeDefaults.cmake
  COMMENT "Laying out the program tree"
  VERBATIM)

install(FILES ${VELMORA_TREE}/VelmoraHelp.chm DESTINATION .)
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DTREE=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\" -P \"${PROJECT_SOURCE_DIR}/cmake/TreeDefaults.cmake\")")
