# Build settings as interface targets: every target of ours links
# velnor_options privately; nothing is set for the whole directory tree.

add_library(velnor_warnings INTERFACE)
target_compile_options(velnor_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    $<$<BOOL:${VELNOR_WERROR}>:-Werror>)

add_library(velnor_sanitizers INTERFACE)
if(VELNOR_SANITIZE)
    target_compile_options(velnor_sanitizers INTERFACE
        -fsanitize=${VELNOR_SANITIZE} -fno-omit-frame-pointer)
    target_link_options(velnor_sanitizers INTERFACE -fsanitize=${VELNOR_SANITIZE})
endif()

add_library(velnor_options INTERFACE)
target_compile_features(velnor_options INTERFACE cxx_std_20)
target_link_libraries(velnor_options INTERFACE velnor_warnings velnor_sanitizers)

# The program's version, from project(): one source for both programs and the tests.
add_library(velnor_version INTERFACE)
target_compile_definitions(velnor_version INTERFACE VELNOR_VERSION="${PROJECT_VERSION}")
