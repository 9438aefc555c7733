# Manual pages and shell completion, for every build (cmake --install) and
# the Debian package. The pages are written in Markdown under docs/man/ and
# turned into roff by go-md2man (Debian package go-md2man, installed by
# scripts/bootstrap), then compressed as Debian wants them.

find_program(SLTX_GO_MD2MAN go-md2man)
find_program(SLTX_GZIP gzip REQUIRED)

set(SLTX_MAN_PAGES sltxctl sltx-camsim sltx-remote)
set(SLTX_MAN_DIR "${PROJECT_BINARY_DIR}/man")
set(man_outputs)
if(SLTX_GO_MD2MAN)
  foreach(page IN LISTS SLTX_MAN_PAGES)
    set(source "${PROJECT_SOURCE_DIR}/docs/man/${page}.1.md")
    set(markdown "${SLTX_MAN_DIR}/${page}.1.md")
    set(roff "${SLTX_MAN_DIR}/${page}.1")
    configure_file("${source}" "${markdown}" @ONLY)
    add_custom_command(OUTPUT "${roff}.gz"
      COMMAND ${SLTX_GO_MD2MAN} -in "${markdown}" -out "${roff}"
      COMMAND ${SLTX_GZIP} -9nf "${roff}"
      DEPENDS "${source}" "${markdown}"
      COMMENT "Manual page ${page}(1)")
    list(APPEND man_outputs "${roff}.gz")
  endforeach()
  add_custom_target(man-pages ALL DEPENDS ${man_outputs})
  install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "go-md2man not found: no manual pages (scripts/bootstrap installs it)")
endif()

install(FILES "${PROJECT_SOURCE_DIR}/res/completion/sltxctl"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
