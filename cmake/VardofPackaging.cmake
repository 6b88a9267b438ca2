# Installation and the Debian package.
#
# cmake --install BUILD --prefix P puts the launcher in P/bin, libVardoF.so
# (versioned, with its soname) in P/lib/<multiarch>, the header a host
# includes in P/include/vardof and the man page in P/share/man/man1. On
# Windows the same rules put VardoF.dll beside vardof.exe in P/bin, its
# import library and VardoF.def in P/lib.
# cpack -G DEB (in the build folder, after the build) makes from the same
# rules, under /usr, the three packages Debian would: libvardof<soversion>
# (the library, named after its soname), vardof (the launcher and its man
# page) and libvardof-dev (the header and the link a host compiles with).
# Each install() names its component, which is its package.

# The one maintainer address: the packages' Maintainer field and the
# changelog's signature.
set(VARDOF_MAINTAINER "Manutentori di VardoF <maintainers@users.noreply.c-seed-b7051eb7.example>")

set(vardof_lib_package libvardof${PROJECT_VERSION_MAJOR})
install(TARGETS vardof RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vardof)
install(TARGETS VardoF
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lib
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/include/vardof/VardoF.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vardof
        COMPONENT dev)
if(WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/src/exports/VardoF.def DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
else()
    # Man pages and changelogs are installed compressed, as Debian's are.
    find_program(VARDOF_GZIP gzip REQUIRED)
    set(vardof_debian ${PROJECT_SOURCE_DIR}/cmake/debian)
    # A new version needs its changelog entry first.
    file(STRINGS ${vardof_debian}/changelog.in vardof_changelog_top LIMIT_COUNT 1)
    if(NOT vardof_changelog_top MATCHES "^vardof \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "cmake/debian/changelog.in: the first entry is not version ${PROJECT_VERSION}")
    endif()
    configure_file(${vardof_debian}/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
    set(vardof_man ${PROJECT_SOURCE_DIR}/doc/vardof.1)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/vardof.1.gz ${CMAKE_BINARY_DIR}/doc/changelog.gz
        COMMAND ${VARDOF_GZIP} -9 -n -c ${vardof_man} > ${CMAKE_BINARY_DIR}/doc/vardof.1.gz
        COMMAND ${VARDOF_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/doc/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DEPENDS ${vardof_man} ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)
    add_custom_target(vardof_man ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/vardof.1.gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
    install(FILES ${CMAKE_BINARY_DIR}/doc/vardof.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT vardof)
    # Every package carries its copyright and the changelog in its own folder.
    foreach(component_package IN ITEMS "lib;${vardof_lib_package}" "vardof;vardof" "dev;libvardof-dev")
        list(GET component_package 0 component)
        list(GET component_package 1 package)
        install(FILES ${vardof_debian}/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    endforeach()
endif()

set(CPACK_PACKAGE_NAME vardof)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VardoF")
set(CPACK_PACKAGE_CONTACT "${VARDOF_MAINTAINER}")
# Each package's description has its own first line (the synopsis): no
# common summary, which CPack would put before each.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
if(NOT CPACK_GENERATOR)
    set(CPACK_GENERATOR DEB)
endif()
set(CPACK_COMPONENTS_ALL lib vardof dev)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE vardof)
# Our wrapper of CMake's Debian generator (the ldconfig trigger).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack/ProjectConfig.cmake)
# The libraries the files link come from dpkg-shlibdeps (libfbclient2, Qt,
# libxlsxwriter...); the library's shlibs file names its package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

# The library: the thirteen entries a host loads. Beside what it links, what
# it loads or runs without linking it: the embedded Firebird engine (a plain
# database path), Qt's window system plugins, and, recommended, LibreOffice
# Calc for the XLS exports and Qt's Italian texts. dpkg runs ldconfig once
# for its trigger.
set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${vardof_lib_package})
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIB_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-qpa-plugins")
set(CPACK_DEBIAN_LIB_PACKAGE_RECOMMENDS "libreoffice-calc-nogui | libreoffice-calc, qt6-translations-l10n")
set(CPACK_DEBIAN_LIB_PACKAGE_SUGGESTS "xdg-utils")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIB_DESCRIPTION "strumenti da ufficio su database Firebird (libreria)
La libreria libVardoF, che un programma gestionale carica per aprire i suoi
tredici strumenti: query, istruzioni SQL memorizzate, editor di tabelle,
importazione CSV, conversioni, aggiornamenti e sincronizzazioni tra database,
manutenzione.")

# The launcher loads the library of its own version by its soname.
set(CPACK_DEBIAN_VARDOF_PACKAGE_NAME vardof)
set(CPACK_DEBIAN_VARDOF_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_VARDOF_PACKAGE_DEPENDS "${vardof_lib_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_VARDOF_DESCRIPTION "strumenti da ufficio su database Firebird (programma vardof)
Il programma vardof apre gli strumenti della libreria libVardoF senza il
programma gestionale, prepara un ambiente dimostrativo ed esegue dalla riga
di comando importazioni, conversioni, aggiornamenti, sincronizzazioni, query
e istruzioni SQL memorizzate.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvardof-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${vardof_lib_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "strumenti da ufficio su database Firebird (sviluppo)
L'intestazione vardof/VardoF.h, con le tredici funzioni esportate e la loro
convenzione di chiamata, e il collegamento libVardoF.so per compilare un
programma ospite che carica la libreria libVardoF.")
include(CPack)
