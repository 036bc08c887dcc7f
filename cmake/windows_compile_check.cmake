# Debian has neither Qt nor OpenSSL for mingw-w64, so the code that needs them cannot be linked
# for Windows here. It is still compiled for Windows, against the host's Qt 6 headers, with the
# same warnings as errors: its Windows-only branches (the W calls, GetModuleFileNameW,
# WritePrivateProfileStringW, LoadLibraryW, the system menu, the sample seed library's own
# folder, ...) get at least a compiler's eye. Nothing of it is linked.
set(ONDREL_HOST_QT_HEADERS /usr/include/x86_64-linux-gnu/qt6 CACHE PATH
    "The host's Qt 6 headers, for the Windows compile check of the Qt code")
if(NOT EXISTS ${ONDREL_HOST_QT_HEADERS}/QtCore/QString)
    message(STATUS "No Qt 6 headers in ${ONDREL_HOST_QT_HEADERS}: no Windows compile check")
    return()
endif()

file(GLOB checked_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/keys/*.cpp ${PROJECT_SOURCE_DIR}/seeds/*.cpp
    ${PROJECT_SOURCE_DIR}/token/*.cpp ${PROJECT_SOURCE_DIR}/burn/*.cpp
    ${PROJECT_SOURCE_DIR}/loops/*.cpp ${PROJECT_SOURCE_DIR}/res/*.cpp
    ${PROJECT_SOURCE_DIR}/app/*.cpp)
list(FILTER checked_sources EXCLUDE REGEX "/app/system_menu_none\\.cpp$")
# The sample seed library's export; its derivation needs OpenSSL's headers, which are not there.
list(APPEND checked_sources ${PROJECT_SOURCE_DIR}/examples/seedlib/get_seed.cpp)

add_library(ondrel_windows_compile_check OBJECT ${checked_sources})
target_include_directories(ondrel_windows_compile_check PRIVATE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/examples/seedlib)
target_include_directories(ondrel_windows_compile_check SYSTEM PRIVATE ${ONDREL_HOST_QT_HEADERS}
    ${ONDREL_HOST_QT_HEADERS}/QtCore ${ONDREL_HOST_QT_HEADERS}/QtGui
    ${ONDREL_HOST_QT_HEADERS}/QtWidgets)
target_compile_definitions(ondrel_windows_compile_check PRIVATE
    ONDREL_WEB_HOST="${ONDREL_WEB_HOST}")
ondrel_strict(ondrel_windows_compile_check)
