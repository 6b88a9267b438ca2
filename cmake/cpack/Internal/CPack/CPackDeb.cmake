# CMake's Debian generator, then one change: a package that declares the
# ldconfig trigger (a "triggers" file among its control files) gets no
# generated postinst and postrm calling ldconfig, as Debian asks of a
# library package (dpkg runs ldconfig once, at the end, for the trigger).
include("${CMAKE_ROOT}/Modules/Internal/CPack/CPackDeb.cmake")

foreach(vardof_extra IN LISTS GEN_CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA)
    get_filename_component(vardof_extra_name "${vardof_extra}" NAME)
    if(vardof_extra_name STREQUAL "triggers")
        set(GEN_CPACK_DEBIAN_GENERATE_POSTINST 0)
        set(GEN_CPACK_DEBIAN_GENERATE_POSTRM 0)
    endif()
endforeach()
