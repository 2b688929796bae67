
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/core/capture.cpp" "CMakeFiles/corvane_program.dir/core/capture.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/core/capture.cpp.o.d"
  "/work/main/core/command_loop.cpp" "CMakeFiles/corvane_program.dir/core/command_loop.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/core/command_loop.cpp.o.d"
  "/work/main/core/dos.cpp" "CMakeFiles/corvane_program.dir/core/dos.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/core/dos.cpp.o.d"
  "/work/main/core/patch_area.cpp" "CMakeFiles/corvane_program.dir/core/patch_area.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/core/patch_area.cpp.o.d"
  "/work/main/core/prompt.cpp" "CMakeFiles/corvane_program.dir/core/prompt.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/core/prompt.cpp.o.d"
  "/work/main/core/setting_commands.cpp" "CMakeFiles/corvane_program.dir/core/setting_commands.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/core/setting_commands.cpp.o.d"
  "/work/main/core/settings.cpp" "CMakeFiles/corvane_program.dir/core/settings.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/core/settings.cpp.o.d"
  "/work/main/core/startup.cpp" "CMakeFiles/corvane_program.dir/core/startup.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/core/startup.cpp.o.d"
  "/work/main/core/terminal.cpp" "CMakeFiles/corvane_program.dir/core/terminal.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/core/terminal.cpp.o.d"
  "/work/main/machine/services.cpp" "CMakeFiles/corvane_program.dir/machine/services.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/machine/services.cpp.o.d"
  "/work/main/machine/ticker_table.cpp" "CMakeFiles/corvane_program.dir/machine/ticker_table.cpp.o" "gcc" "CMakeFiles/corvane_program.dir/machine/ticker_table.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
