# Precompiled headers for the widget tests: each is one translation unit
# that parses GoogleTest, gMock, Qt Widgets and QTest, made once per
# directory by a target of its own and reused by every test there. GCC uses
# a precompiled header only with the flags it was made with and only where
# every macro it was made with is defined alike (QTest's QT_TESTCASE_BUILDDIR
# names the directory); a test with other flags stops the -Werror builds
# with -Winvalid-pch. The other tests parse less each and are fewer per
# directory: a header of their own costs them more than it saves (measured).

set(VELNOR_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <functional> <memory> <string> <vector>
    <QApplication> <QImage> <QTest> <QWidget>)

# velnor_test_headers(target): target is a test linked with the application main.
function(velnor_test_headers target)
    string(MD5 dir_key ${CMAKE_CURRENT_SOURCE_DIR})
    string(SUBSTRING ${dir_key} 0 8 dir_key)
    set(donor velnor_test_headers_${dir_key})
    if(NOT TARGET ${donor})
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${donor}.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "// Only the headers are built here.\n")
        add_library(${donor} OBJECT ${source})
        target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test
                              velnor_options)
        target_precompile_headers(${donor} PRIVATE ${VELNOR_TEST_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()
