
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/platform/cpu.cpp" "CMakeFiles/corvane_platform.dir/platform/cpu.cpp.o" "gcc" "CMakeFiles/corvane_platform.dir/platform/cpu.cpp.o.d"
  "/work/main/platform/cpu_api.cpp" "CMakeFiles/corvane_platform.dir/platform/cpu_api.cpp.o" "gcc" "CMakeFiles/corvane_platform.dir/platform/cpu_api.cpp.o.d"
  "/work/main/platform/pic8259.cpp" "CMakeFiles/corvane_platform.dir/platform/pic8259.cpp.o" "gcc" "CMakeFiles/corvane_platform.dir/platform/pic8259.cpp.o.d"
  "/work/main/platform/pit8253.cpp" "CMakeFiles/corvane_platform.dir/platform/pit8253.cpp.o" "gcc" "CMakeFiles/corvane_platform.dir/platform/pit8253.cpp.o.d"
  "/work/main/platform/scheduler.cpp" "CMakeFiles/corvane_platform.dir/platform/scheduler.cpp.o" "gcc" "CMakeFiles/corvane_platform.dir/platform/scheduler.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
