# cmake -DPAGE=<roff file> -P check_man_page.cmake
# The page must go through groff with every warning on, and through man -l as
# a reader would open it, without a single complaint.
execute_process(COMMAND groff -k -ww -z -man -Tutf8 ${PAGE}
                RESULT_VARIABLE groff_result ERROR_VARIABLE groff_errors)
if(NOT groff_result EQUAL 0 OR NOT groff_errors STREQUAL "")
    message(FATAL_ERROR "groff -ww on ${PAGE}:\n${groff_errors}")
endif()

# The pages hold Japanese examples: read them as a reader with a UTF-8 locale
# would, whatever locale the test run has.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l ${PAGE}
                RESULT_VARIABLE man_result OUTPUT_VARIABLE rendered ERROR_VARIABLE man_errors)
if(NOT man_result EQUAL 0 OR NOT man_errors STREQUAL "")
    message(FATAL_ERROR "man -l on ${PAGE}:\n${man_errors}")
endif()
get_filename_component(name ${PAGE} NAME_WE)
if(NOT rendered MATCHES "NAME\n +${name} - ")
    message(FATAL_ERROR "man -l on ${PAGE} shows no NAME section for ${name}:\n${rendered}")
endif()
