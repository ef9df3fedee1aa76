# What of the browser edition builds natively, tested in the ordinary suite:
# the utf8proc stand-in against the library, and the page's session.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/unicode ${CMAKE_BINARY_DIR}/web/unicode)

add_executable(web_session_tests ${CMAKE_CURRENT_LIST_DIR}/Session.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionTest.cpp)
target_include_directories(web_session_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/translator/tests)
target_link_libraries(web_session_tests PRIVATE translator arith_version arith_warnings GTest::gtest_main)
gtest_discover_tests(web_session_tests PROPERTIES LABELS unit)
