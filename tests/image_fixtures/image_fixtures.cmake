# kestrun_image_fixtures(TARGET): TARGET's tests read the image fixtures (make_image_fixtures.sh),
# written into this build tree when TARGET is built, from the directory KESTRUN_IMAGE_FIXTURES
# names (a compile definition). The files are made by the converter the setup installs and never
# kept in the repository.
set(KESTRUN_IMAGE_FIXTURE_DIR ${CMAKE_BINARY_DIR}/image_fixtures)
set(KESTRUN_IMAGE_FIXTURE_FILES
  split.bmp rle.bmp long_header.bmp icon.ico cursor.cur photo.jpg picture.gif picture.png
  cut_rows.dib cut_photo.jpg missing_image_group.bin)

function(kestrun_image_fixtures target)
  set(_outputs "")
  foreach(_file ${KESTRUN_IMAGE_FIXTURE_FILES})
    list(APPEND _outputs ${KESTRUN_IMAGE_FIXTURE_DIR}/${_file})
  endforeach()
  set(_script ${CMAKE_SOURCE_DIR}/tests/image_fixtures/make_image_fixtures.sh)
  add_custom_command(OUTPUT ${_outputs}
    COMMAND ${_script} ${KESTRUN_IMAGE_FIXTURE_DIR}
    DEPENDS ${_script}
    COMMENT "Making the image fixtures"
    VERBATIM)
  add_custom_target(${target}_image_fixtures DEPENDS ${_outputs})
  add_dependencies(${target} ${target}_image_fixtures)
  target_compile_definitions(${target} PRIVATE KESTRUN_IMAGE_FIXTURES="${KESTRUN_IMAGE_FIXTURE_DIR}")
  set(KESTRUN_IMAGE_FIXTURE_OUTPUTS ${_outputs} PARENT_SCOPE)
endfunction()
