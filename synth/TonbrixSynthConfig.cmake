# find_package(TonbrixSynth) gives the imported target Tonbrix::synth.
include(${CMAKE_CURRENT_LIST_DIR}/TonbrixSynthTargets.cmake)
