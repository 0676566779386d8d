# Message catalogue: core/generated/messages.json → the accessor S (generated/l10n.h) and the two
# message tables, generated into the build folder and compiled into the engine (korvel_core) through the
# korvel_generated object library.
add_executable(korvel_l10n_gen "${CMAKE_CURRENT_LIST_DIR}/l10n_gen.cpp")
target_link_libraries(korvel_l10n_gen PRIVATE nlohmann_json::nlohmann_json)
set_target_properties(korvel_l10n_gen PROPERTIES
  AUTOMOC OFF
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")

set(KORVEL_L10N_CATALOGUE "${CMAKE_SOURCE_DIR}/core/generated/messages.json")
set(KORVEL_GENERATED_INCLUDE_DIR "${CMAKE_BINARY_DIR}/generated_src")
set(KORVEL_L10N_OUT "${KORVEL_GENERATED_INCLUDE_DIR}/generated")
set(KORVEL_L10N_OUTPUTS
  "${KORVEL_L10N_OUT}/l10n.h"
  "${KORVEL_L10N_OUT}/l10n.cpp"
  "${KORVEL_L10N_OUT}/intl/messages_en.cpp"
  "${KORVEL_L10N_OUT}/intl/messages_fa.cpp")
add_custom_command(
  OUTPUT ${KORVEL_L10N_OUTPUTS}
  COMMAND korvel_l10n_gen "${KORVEL_L10N_CATALOGUE}" "${KORVEL_L10N_OUT}"
  # The generator leaves unchanged files alone; touch them so the outputs are never older than the catalogue.
  COMMAND ${CMAKE_COMMAND} -E touch_nocreate ${KORVEL_L10N_OUTPUTS}
  DEPENDS korvel_l10n_gen "${KORVEL_L10N_CATALOGUE}"
  COMMENT "Generating the message catalogue accessor"
  VERBATIM)

add_library(korvel_generated OBJECT ${KORVEL_L10N_OUTPUTS})
target_include_directories(korvel_generated
  PUBLIC "${KORVEL_GENERATED_INCLUDE_DIR}"
  PRIVATE "${CMAKE_SOURCE_DIR}/core" "${CMAKE_SOURCE_DIR}")
target_link_libraries(korvel_generated PUBLIC Qt6::Core)
set_target_properties(korvel_generated PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
