# The unit tests built for wasm and run by node (scripts/web --unit): GoogleTest from Debian's
# source package, every test binary on the browser's in-memory file system with the content and
# source folders read from the host (WebTestPre.js.in), and a table of the cases that cannot run
# there. Marked cases stay registered with CTest, disabled and labelled web-marked, so a run
# lists them instead of losing them.
if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  message(FATAL_ERROR "the wasm unit tests build GoogleTest from /usr/src/googletest (Debian's googletest package)")
endif()
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
target_compile_options(gtest PRIVATE -w)
target_compile_options(gmock PRIVATE -w)

# Each binary exits with its result (a returning main must end the runtime, or node says 0),
# mounts its inputs before main, and links the renderer's WebGL 2 calls as the game does (no test
# gets a context under node). Every process has a file system of its own, so parallel runs never
# share a temporary folder (getpid() is the same number in all of them). The code is compiled as
# the game's is; the link skips binaryen's -O3 pass (-O1: about 1 s a binary instead of 7 s and
# 30 s of CPU, for runs about 10% slower).
configure_file(${PROJECT_SOURCE_DIR}/cmake/WebTestPre.js.in ${PROJECT_BINARY_DIR}/web-test-pre.js @ONLY)
set(DG_WEB_TEST_LINK -O1 "SHELL:-s EXIT_RUNTIME=1" "SHELL:-s MAX_WEBGL_VERSION=2" -lnodefs.js
  "SHELL:--pre-js ${PROJECT_BINARY_DIR}/web-test-pre.js")
set_property(GLOBAL PROPERTY DG_WEB_TEST_LINK "${DG_WEB_TEST_LINK}")

# dg_web_mark(<binary> <group> <regex>...): the cases of <binary> whose "Suite.Case" name matches
# one of the regular expressions are marked out under node; <group> names the reason (fork,
# threads, gl, audio, fs, desktop-exe), explained beside each mark below.
function(dg_web_mark binary group)
  foreach(re ${ARGN})
    set_property(GLOBAL APPEND PROPERTY DG_WEB_MARKS_${binary} "${group}" "${re}")
  endforeach()
endfunction()

# Called by dg_add_test for every test binary: node runs it, and after CTest has read the
# discovered cases, the marked ones are disabled and labelled web-marked and web-marked-<group>.
# A mark that matches no case (a renamed test) says so in the run.
function(dg_web_test binary)
  target_link_options(${binary} PRIVATE ${DG_WEB_TEST_LINK})
  set_property(TARGET ${binary} APPEND PROPERTY LINK_DEPENDS ${PROJECT_BINARY_DIR}/web-test-pre.js)
  get_property(marks GLOBAL PROPERTY DG_WEB_MARKS_${binary})
  set(script "")
  while(marks)
    list(POP_FRONT marks group re)
    string(APPEND script "set(hit FALSE)\n"
      "foreach(t IN LISTS ${binary}_TESTS)\n"
      "  if(t MATCHES [==[${re}]==])\n"
      "    set_tests_properties(\"\${t}\" PROPERTIES DISABLED TRUE LABELS \"web-marked;web-marked-${group}\")\n"
      "    set(hit TRUE)\n"
      "  endif()\n"
      "endforeach()\n"
      "if(NOT hit AND DEFINED ${binary}_TESTS)\n"
      "  message(WARNING [==[${binary}: the web mark ${re} matches no test]==])\n"
      "endif()\n")
  endwhile()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${binary}_web_marks.cmake)
  file(WRITE ${file} "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# dg_web_mark_tests(<group> <test>...): plain CTest tests (not GoogleTest cases) marked out.
function(dg_web_mark_tests group)
  set_tests_properties(${ARGN} PROPERTIES DISABLED TRUE LABELS "web-marked;web-marked-${group}")
endfunction()

# The fuzz targets' seeded mutation loops are tests too (fuzz/ is read after tests/).
function(dg_web_fuzz_targets)
  foreach(t fuzz_script fuzz_track fuzz_prefs)
    if(TARGET ${t})
      get_property(link GLOBAL PROPERTY DG_WEB_TEST_LINK)
      target_link_options(${t} PRIVATE ${link})
      set_property(TARGET ${t} APPEND PROPERTY LINK_DEPENDS ${PROJECT_BINARY_DIR}/web-test-pre.js)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL dg_web_fuzz_targets)

# --- what cannot run under node, and why --------------------------------------------------------
# fork: these run each race in a child process of its own (a wasm program has no processes).
dg_web_mark(test_game_race fork "^RaceFlow\\."
  "^AutopilotRace\\.ARaceAfterAnotherInTheSameProcessRunsAsOnItsOwn$"
  "^AutopilotRace\\.HoldsItsDriftsThroughTheCorners$"
  "^SeededRespawns\\." "^Items/SeededLapCases\\." "^Races/AttacksAndRespawns\\."
  "^Tracks/FrameRates\\.")
dg_web_mark(test_game_records fork "^RecordRace\\.")
# fork and exec: the kill drill runs the desktop game with a preloaded library and SIGKILLs it.
dg_web_mark(test_kill fork ".")
# threads: the scene loads on a worker thread beside the frames (the web build prepares scenes in
# slices on the main thread instead).
dg_web_mark(test_core threads
  "^SceneManagerTest\\.BackgroundLoadHoldsActivationAndCapsProgress$")
dg_web_mark(test_game_shell threads
  "^SlowLoadTest\\.BarFollowsTheLoadThenHoldsActivationForTheRun$")
# GL: a real offscreen window and an OpenGL 3.3 context (node has no WebGL).
dg_web_mark(test_render gl "^OffscreenRender\\.")
dg_web_mark(test_game_tracks gl
  "^NightTrackScene\\.TheLampsLightALargeShareOfTheFrame$")
# Audio output: SDL's dummy device on desktop; emscripten's OpenAL plays through Web Audio, which
# node does not have. (The voice pool's cases run there too: without a device it works silent.)
dg_web_mark(test_audio audio "^AudioInit\\.RunsOnTheDummyOutputAndSilent$")
# Desktop file system: the browser's has no FIFOs (mkfifo fails), so the store's refusal of a
# FIFO path cannot be set up there.
dg_web_mark(test_prefs fs "^PrefsTest\\.PathsThatAreNotRegularFilesAreNeverTouched$")
dg_web_mark(test_game_records fs "^GhostFileTest\\.PlantedLinksAndFifosAreNeverFollowed$")
# No write-ahead log: the browser's SQLite is built without it (one tab, one connection, its file
# copied to IndexedDB whole), so there is no second writer to wait for on the log's write lock.
dg_web_mark(test_prefs wal "^PrefsTest\\.APurchaseReadsTheMoneyItSpendsUnderTheWriteLock$")
