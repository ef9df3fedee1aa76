# The page's session natively, tested in the ordinary suite.
add_executable(web_session_tests ${CMAKE_CURRENT_LIST_DIR}/SessionTest.cpp)
target_include_directories(web_session_tests PRIVATE ${PROJECT_SOURCE_DIR}/translator/tests)
target_link_libraries(web_session_tests PRIVATE web_session arith_warnings GTest::gtest_main)
gtest_discover_tests(web_session_tests PROPERTIES LABELS unit)
