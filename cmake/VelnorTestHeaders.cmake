# Precompiled headers for the tests. Every test is one translation unit that
# parses GoogleTest, gMock and often Qt Widgets and QTest; each set below is
# compiled once per directory by a target of its own and reused by every test
# of its kind. GCC uses a precompiled header only with the flags it was made
# with (position-independent code) and only where every macro it was made
# with is defined alike, so each set is made with the fewest Qt macros its
# tests all share; a test of the wrong kind stops the -Werror builds with
# -Winvalid-pch.

set(VELNOR_TEST_HEADERS_plain <gtest/gtest.h> <gmock/gmock.h> <algorithm> <functional> <memory>
    <optional> <string> <thread> <vector>)
# Qt Core's macro only (the tests that see Qt through the program's library
# have no other): the other modules' headers by their folder.
set(VELNOR_TEST_HEADERS_qt ${VELNOR_TEST_HEADERS_plain} <QtCore/QByteArray> <QtCore/QString>
    <QtGui/QImage> <QtWidgets/QApplication> <QtWidgets/QWidget>)
set(VELNOR_TEST_HEADERS_qt_test ${VELNOR_TEST_HEADERS_qt} <QTest>)
set(VELNOR_TEST_LIBS_plain GTest::gtest GTest::gmock)
set(VELNOR_TEST_LIBS_qt ${VELNOR_TEST_LIBS_plain} Qt6::Core)
set(VELNOR_TEST_LIBS_qt_test ${VELNOR_TEST_LIBS_plain} Qt6::Widgets Qt6::Test)

# velnor_test_headers(target kind): kind is plain (no Qt), qt (Qt, through
# any library) or qt_test (Qt Widgets and QTest: the application main).
function(velnor_test_headers target kind)
    string(MD5 dir_key ${CMAKE_CURRENT_SOURCE_DIR})
    string(SUBSTRING ${dir_key} 0 8 dir_key)
    set(donor velnor_test_headers_${kind}_${dir_key})
    if(NOT TARGET ${donor})
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${donor}.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "// Only the headers are built here.\n")
        add_library(${donor} OBJECT ${source})
        target_link_libraries(${donor} PRIVATE ${VELNOR_TEST_LIBS_${kind}} velnor_options)
        target_precompile_headers(${donor} PRIVATE ${VELNOR_TEST_HEADERS_${kind}})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()
