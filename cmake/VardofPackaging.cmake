# Installation and the Debian package.
#
# cmake --install BUILD --prefix P puts the launcher in P/bin, libVardoF.so
# (versioned, with its soname) in P/lib/<multiarch>, the header a host
# includes in P/include/vardof and the man page in P/share/man/man1. On
# Windows the same rules put VardoF.dll beside vardof.exe in P/bin, its
# import library and VardoF.def in P/lib.
# cpack -G DEB (in the build folder, after the build) makes
# vardof_<version>_<arch>.deb from the same rules under /usr.

install(TARGETS vardof VardoF
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vardof/VardoF.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vardof)
if(WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/src/exports/VardoF.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
else()
    # Man pages are installed compressed, as Debian's are.
    find_program(VARDOF_GZIP gzip)
    set(vardof_man ${PROJECT_SOURCE_DIR}/doc/vardof.1)
    if(VARDOF_GZIP)
        add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/vardof.1.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
            COMMAND ${VARDOF_GZIP} -9 -n -c ${vardof_man} > ${CMAKE_BINARY_DIR}/doc/vardof.1.gz
            DEPENDS ${vardof_man} VERBATIM)
        add_custom_target(vardof_man ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/vardof.1.gz)
        set(vardof_man ${CMAKE_BINARY_DIR}/doc/vardof.1.gz)
    endif()
    install(FILES ${vardof_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME vardof)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VardoF")
set(CPACK_PACKAGE_CONTACT "VardoF <vardof@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "strumenti da ufficio su database Firebird (libreria e programma vardof)")
set(CPACK_PACKAGE_DESCRIPTION "La libreria libVardoF, che un programma gestionale carica per aprire \
i suoi tredici strumenti (query, istruzioni SQL memorizzate, editor di tabelle, importazione CSV, \
conversioni, aggiornamenti e sincronizzazioni tra database, manutenzione), e il programma vardof, \
che li apre senza il gestionale, prepara un ambiente dimostrativo ed esegue le elaborazioni dalla \
riga di comando.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
if(NOT CPACK_GENERATOR)
    set(CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the files link come from dpkg-shlibdeps (libfbclient2, Qt,
# libxlsxwriter...); then what they load or run without linking it: the
# embedded Firebird engine (a plain database path), Qt's window system
# plugins, and, recommended, LibreOffice Calc for the XLS exports and Qt's
# Italian texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc-nogui | libreoffice-calc, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
include(CPack)
