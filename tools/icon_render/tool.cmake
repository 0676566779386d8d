# The program's icon: assets/app_icon/korvel.svg rendered into the hicolor PNG sizes the desktop asks
# for, beside the app module in data/icons/hicolor, where the runner takes the window icon from and
# installs it for the desktop entry.
add_executable(korvel_icon_render "${CMAKE_CURRENT_LIST_DIR}/icon_render.cpp")
target_link_libraries(korvel_icon_render PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(korvel_icon_render PROPERTIES
  AUTOMOC OFF
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")

set(KORVEL_ICON_SOURCE "${CMAKE_SOURCE_DIR}/assets/app_icon/korvel.svg")
set(KORVEL_ICON_THEME_DIR "${KORVEL_DATA_DIR}/icons/hicolor")
set(KORVEL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(KORVEL_ICON_OUTPUTS "${KORVEL_ICON_THEME_DIR}/scalable/apps/korvel.svg")
foreach(size IN LISTS KORVEL_ICON_SIZES)
  list(APPEND KORVEL_ICON_OUTPUTS "${KORVEL_ICON_THEME_DIR}/${size}x${size}/apps/korvel.png")
endforeach()
add_custom_command(
  OUTPUT ${KORVEL_ICON_OUTPUTS}
  COMMAND korvel_icon_render "${KORVEL_ICON_SOURCE}" "${KORVEL_ICON_THEME_DIR}" korvel ${KORVEL_ICON_SIZES}
  DEPENDS korvel_icon_render "${KORVEL_ICON_SOURCE}"
  COMMENT "Rendering the program icon"
  VERBATIM)
add_custom_target(korvel_app_icon ALL DEPENDS ${KORVEL_ICON_OUTPUTS})

# Installed as a desktop program: the icon in the hicolor theme and a desktop entry naming it.
foreach(size IN LISTS KORVEL_ICON_SIZES)
  install(FILES "${KORVEL_ICON_THEME_DIR}/${size}x${size}/apps/korvel.png"
          DESTINATION "share/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${KORVEL_ICON_SOURCE}" DESTINATION "share/icons/hicolor/scalable/apps")
install(FILES "${CMAKE_SOURCE_DIR}/assets/app_icon/korvel.desktop" DESTINATION "share/applications")
