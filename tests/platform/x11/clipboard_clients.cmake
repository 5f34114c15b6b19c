# The X clients of the clipboard's Xvfb test and benchmark: a driver of the window layer's clipboard
# and a plain-Xlib helper (a silent owner, a clipboard manager, a timed reader); and the driver of the
# stale-window check. Built into <build>/tests/, once.
if(NOT TARGET x11_clipboard_driver)
    find_package(X11 REQUIRED)
    set(dir ${CMAKE_SOURCE_DIR}/tests/platform/x11)
    add_executable(x11_clipboard_driver ${dir}/x11_clipboard_driver.cpp)
    target_link_libraries(x11_clipboard_driver PRIVATE orv_x11 orv_window orv_platform orv_resources)
    if(TARGET orv_sdl)
        target_link_libraries(x11_clipboard_driver PRIVATE orv_sdl)
        target_compile_definitions(x11_clipboard_driver PRIVATE ORV_SDL)
    endif()
    add_executable(x11_selection_helper ${dir}/x11_selection_helper.c)
    target_link_libraries(x11_selection_helper PRIVATE X11::X11)
    add_executable(stale_window_driver ${dir}/stale_window_driver.cpp)
    target_link_libraries(stale_window_driver PRIVATE orv_x11 orv_window orv_platform orv_resources)
    set_target_properties(x11_clipboard_driver x11_selection_helper stale_window_driver PROPERTIES
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
