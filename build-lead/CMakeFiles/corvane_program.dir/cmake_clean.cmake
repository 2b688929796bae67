file(REMOVE_RECURSE
  "CMakeFiles/corvane_program.dir/core/capture.cpp.o"
  "CMakeFiles/corvane_program.dir/core/capture.cpp.o.d"
  "CMakeFiles/corvane_program.dir/core/command_loop.cpp.o"
  "CMakeFiles/corvane_program.dir/core/command_loop.cpp.o.d"
  "CMakeFiles/corvane_program.dir/core/dos.cpp.o"
  "CMakeFiles/corvane_program.dir/core/dos.cpp.o.d"
  "CMakeFiles/corvane_program.dir/core/patch_area.cpp.o"
  "CMakeFiles/corvane_program.dir/core/patch_area.cpp.o.d"
  "CMakeFiles/corvane_program.dir/core/prompt.cpp.o"
  "CMakeFiles/corvane_program.dir/core/prompt.cpp.o.d"
  "CMakeFiles/corvane_program.dir/core/setting_commands.cpp.o"
  "CMakeFiles/corvane_program.dir/core/setting_commands.cpp.o.d"
  "CMakeFiles/corvane_program.dir/core/settings.cpp.o"
  "CMakeFiles/corvane_program.dir/core/settings.cpp.o.d"
  "CMakeFiles/corvane_program.dir/core/startup.cpp.o"
  "CMakeFiles/corvane_program.dir/core/startup.cpp.o.d"
  "CMakeFiles/corvane_program.dir/core/terminal.cpp.o"
  "CMakeFiles/corvane_program.dir/core/terminal.cpp.o.d"
  "CMakeFiles/corvane_program.dir/machine/services.cpp.o"
  "CMakeFiles/corvane_program.dir/machine/services.cpp.o.d"
  "CMakeFiles/corvane_program.dir/machine/ticker_table.cpp.o"
  "CMakeFiles/corvane_program.dir/machine/ticker_table.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/corvane_program.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
