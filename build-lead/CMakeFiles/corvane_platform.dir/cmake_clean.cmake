file(REMOVE_RECURSE
  "CMakeFiles/corvane_platform.dir/platform/cpu.cpp.o"
  "CMakeFiles/corvane_platform.dir/platform/cpu.cpp.o.d"
  "CMakeFiles/corvane_platform.dir/platform/cpu_api.cpp.o"
  "CMakeFiles/corvane_platform.dir/platform/cpu_api.cpp.o.d"
  "CMakeFiles/corvane_platform.dir/platform/pic8259.cpp.o"
  "CMakeFiles/corvane_platform.dir/platform/pic8259.cpp.o.d"
  "CMakeFiles/corvane_platform.dir/platform/pit8253.cpp.o"
  "CMakeFiles/corvane_platform.dir/platform/pit8253.cpp.o.d"
  "CMakeFiles/corvane_platform.dir/platform/scheduler.cpp.o"
  "CMakeFiles/corvane_platform.dir/platform/scheduler.cpp.o.d"
  "libcorvane_platform.a"
  "libcorvane_platform.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/corvane_platform.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
