# cairnbox_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
# One Qt Test executable per unit, registered with CTest under its own name.

set(CAIRNBOX_TEST_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
if(CAIRNBOX_SANITIZE)
    # Every finding fails its test. Full stacks (no fast unwinding, which stops at system
    # libraries built without frame pointers) let a suppression name the library a leak is in.
    list(APPEND CAIRNBOX_TEST_ENVIRONMENT
        ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
        LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp)
endif()

function(cairnbox_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test cairnbox_test_support ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${CAIRNBOX_TEST_ENVIRONMENT}"
        TIMEOUT 600)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
