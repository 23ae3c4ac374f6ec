# cmake -DSCDOC=<scdoc> -DSOURCE=<page>.scd -DPAGE=<page> -P run_scdoc.cmake
# scdoc reads the source on standard input and writes roff on standard output.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${PAGE})
    message(FATAL_ERROR "scdoc could not read ${SOURCE}")
endif()
