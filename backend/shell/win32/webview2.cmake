# The WebView2 host (tessaly_webview2_host), built against the WebView2 SDK: the NuGet
# package that tools/webview2-sdk/restore keeps in a cache outside the clone. MinGW links
# the loader DLL through its import library where a test calls it directly; the programs load it
# at run time. The DLL goes beside every program built here.
# (The SDK's static loader is built for MSVC's runtime and does not link with MinGW.)
set(TESSALY_WEBVIEW2_SDK "" CACHE PATH "The restored Microsoft.Web.WebView2 package (empty: restore it now)")
if(NOT TESSALY_WEBVIEW2_SDK)
  execute_process(COMMAND ${TESSALY_REPO_ROOT}/tools/webview2-sdk/restore
    OUTPUT_VARIABLE restored OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE restore_status)
  if(NOT restore_status EQUAL 0)
    message(FATAL_ERROR "The WebView2 SDK could not be restored by tools/webview2-sdk/restore (its answer is above).")
  endif()
  set(TESSALY_WEBVIEW2_SDK ${restored} CACHE PATH "The restored Microsoft.Web.WebView2 package" FORCE)
endif()
set(TESSALY_WEBVIEW2_NATIVE ${TESSALY_WEBVIEW2_SDK}/build/native)
if(NOT EXISTS ${TESSALY_WEBVIEW2_NATIVE}/include/WebView2.h)
  message(FATAL_ERROR "${TESSALY_WEBVIEW2_SDK} holds no WebView2 SDK (build/native/include/WebView2.h is missing).")
endif()

# WebView2.h includes "EventToken.h", which MinGW spells eventtoken.h.
set(TESSALY_WEBVIEW2_COMPAT ${CMAKE_CURRENT_BINARY_DIR}/webview2-compat)
file(WRITE ${TESSALY_WEBVIEW2_COMPAT}/EventToken.h "#include <eventtoken.h>\n")

# Imported, so its headers count as the system's: their MSVC pragmas raise no warnings.
add_library(webview2_loader SHARED IMPORTED GLOBAL)
set_target_properties(webview2_loader PROPERTIES
  IMPORTED_LOCATION ${TESSALY_WEBVIEW2_NATIVE}/x64/WebView2Loader.dll
  IMPORTED_IMPLIB ${TESSALY_WEBVIEW2_NATIVE}/x64/WebView2Loader.dll.lib
  INTERFACE_INCLUDE_DIRECTORIES "${TESSALY_WEBVIEW2_NATIVE}/include;${TESSALY_WEBVIEW2_COMPAT}")

set(TESSALY_WEBVIEW2_LOADER_DLL ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/WebView2Loader.dll)
add_custom_command(OUTPUT ${TESSALY_WEBVIEW2_LOADER_DLL}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TESSALY_WEBVIEW2_NATIVE}/x64/WebView2Loader.dll
    ${TESSALY_WEBVIEW2_LOADER_DLL}
  DEPENDS ${TESSALY_WEBVIEW2_NATIVE}/x64/WebView2Loader.dll
  COMMENT "WebView2Loader.dll beside the programs")
add_custom_target(webview2_loader_dll ALL DEPENDS ${TESSALY_WEBVIEW2_LOADER_DLL})

# The SDK's headers alone: the host loads WebView2Loader.dll at run time (LoadLibrary), so that a
# program copied without it can say so instead of Windows' loader refusing to start it.
add_library(webview2_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(webview2_headers PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${TESSALY_WEBVIEW2_NATIVE}/include;${TESSALY_WEBVIEW2_COMPAT}")

# The window's tests put a stand-in where the web view would be; it lives beside them.
add_library(tessaly_webview2_host STATIC ${CMAKE_CURRENT_LIST_DIR}/webview2_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/web_view_stand_in.cpp)
target_include_directories(tessaly_webview2_host PUBLIC ${CMAKE_CURRENT_LIST_DIR} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
target_link_libraries(tessaly_webview2_host PUBLIC tessaly_shell_core PRIVATE webview2_headers tessaly_platform
  shlwapi ole32 uuid user32 gdi32 dwmapi)
add_dependencies(tessaly_webview2_host webview2_loader_dll)
# Its licence asks to travel with the DLL: the packages carry it.
set(TESSALY_WEBVIEW2_LICENSE ${TESSALY_WEBVIEW2_SDK}/LICENSE.txt)


# Where no runtime is installed (Wine), the host still starts and says why it cannot go on.
add_executable(webview2_host_tests ${CMAKE_CURRENT_LIST_DIR}/tests/webview2_host_test.cpp)
target_link_libraries(webview2_host_tests PRIVATE tessaly_webview2_host webview2_loader GTest::gtest_main)
gtest_discover_tests(webview2_host_tests DISCOVERY_TIMEOUT 60)
