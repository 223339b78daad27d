# Drives pose_probe from the command line: usage errors, an unloadable model, and (when
# the build has the model bundle) a run over the test pictures, quiet on standard error.
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${PROBE} --mode sideways ${IMAGES} ${WORK}/x.json RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "usage: pose_probe")
  message(FATAL_ERROR "bad --mode: status ${rc}, ${err}")
endif()

execute_process(COMMAND ${PROBE} --mode image --model ${WORK}/missing.task ${IMAGES} ${WORK}/x.json
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "cannot load the model")
  message(FATAL_ERROR "missing model: status ${rc}, ${err}")
endif()

get_filename_component(probe_dir ${PROBE} DIRECTORY)
if(EXISTS ${probe_dir}/assets/pose_landmarker_lite.task)
  execute_process(COMMAND ${PROBE} --mode image ${IMAGES} ${WORK}/images.json RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "image run: status ${rc}, ${err}")
  endif()
  # Standard error is for failures: a good run leaves it empty.
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "image run wrote on standard error:\n${err}")
  endif()
  file(READ ${WORK}/images.json json)
  string(JSON n LENGTH "${json}" images)
  string(JSON first GET "${json}" images 0 file)
  string(JSON cat_poses GET "${json}" images 3 num_poses)
  string(JSON lms LENGTH "${json}" images 0 poses 0 landmarks)
  if(NOT n EQUAL 4 OR NOT first STREQUAL "opencv_basketball1.png" OR NOT cat_poses EQUAL 0 OR NOT lms EQUAL 33)
    message(FATAL_ERROR "image run wrote ${n} pictures, first ${first}, cat poses ${cat_poses}, ${lms} landmarks")
  endif()
endif()
