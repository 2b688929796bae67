
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/machine/pc/pc_keyboard.cpp" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_keyboard.cpp.o" "gcc" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_keyboard.cpp.o.d"
  "/work/main/machine/pc/pc_screen.cpp" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_screen.cpp.o" "gcc" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_screen.cpp.o.d"
  "/work/main/machine/pc/pc_serial.cpp" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_serial.cpp.o" "gcc" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_serial.cpp.o.d"
  "/work/main/machine/pc/pc_timer.cpp" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_timer.cpp.o" "gcc" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_timer.cpp.o.d"
  "/work/main/machine/pc/pc_vectors.cpp" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_vectors.cpp.o" "gcc" "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_vectors.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
