file(REMOVE_RECURSE
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_keyboard.cpp.o"
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_keyboard.cpp.o.d"
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_screen.cpp.o"
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_screen.cpp.o.d"
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_serial.cpp.o"
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_serial.cpp.o.d"
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_timer.cpp.o"
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_timer.cpp.o.d"
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_vectors.cpp.o"
  "CMakeFiles/corvane_machine_pc.dir/machine/pc/pc_vectors.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/corvane_machine_pc.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
