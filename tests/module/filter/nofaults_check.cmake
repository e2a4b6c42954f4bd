# The shipped module holds no allocation fault hook (nothing that counts
# allocations or can refuse one), while the static core that the tests
# link does, so that the check looks at symbols that exist.
#   cmake -DNM=nm -DMODULE=libpfsfilter.so -DCORE=libpfsfilter_core.a -P nofaults_check.cmake
set(hook "RefuseThisAllocation|FailNthAllocation|AllocationCount")
foreach(file MODULE CORE)
  execute_process(COMMAND ${NM} -C ${${file}} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} could not list the symbols of ${${file}}")
  endif()
  set(${file}_SYMBOLS "${symbols}")
endforeach()
if(MODULE_SYMBOLS MATCHES "${hook}")
  message(FATAL_ERROR "the shipped module ${MODULE} holds the allocation fault hook (${CMAKE_MATCH_0})")
endif()
if(NOT CORE_SYMBOLS MATCHES "FailNthAllocation")
  message(FATAL_ERROR "the test core ${CORE} has no FailNthAllocation")
endif()
