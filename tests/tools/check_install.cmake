# Installs the build into PREFIX and checks that every file a desktop needs is
# there, with the manual pages, the licence and the demo.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(expected bin/kavelin bin/kavconv bin/kavtool share/applications/kavelin.desktop
    share/icons/hicolor/scalable/apps/kavelin.svg share/mime/packages/kavelin.xml
    share/metainfo/org.kavelin.Kavelin.metainfo.xml share/doc/kavelin/copyright share/doc/kavelin/changelog.gz
    share/man/man1/kavelin.1.gz share/man/man1/kavconv.1.gz share/man/man1/kavtool.1.gz
    share/kavelin/samples/demo.mod share/kavelin/samples/parts/face.x share/kavelin/samples/effect/effect1.bmp)
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# Translations are installed as they are built; without any, not even their folder.
file(GLOB qm ${BUILD}/translations/*.qm)
if(NOT qm AND EXISTS ${PREFIX}/share/kavelin/translations)
  message(FATAL_ERROR "a translations folder is installed, but no translation was built")
endif()
file(READ ${PREFIX}/share/applications/kavelin.desktop entry)
if(NOT entry MATCHES "MimeType=application/x-kavelin-choreography;" OR NOT entry MATCHES "Exec=kavelin %f")
  message(FATAL_ERROR "the menu entry does not open choreographies in the editor")
endif()
