# The page's session over the core, a library of its own: the module links
# it, and natively its tests and session_bench.
add_library(web_session STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/Session.cpp ${CMAKE_CURRENT_LIST_DIR}/Session.h)
target_include_directories(web_session PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(web_session PUBLIC translator PRIVATE arith_version arith_warnings)
