file(REMOVE_RECURSE
  "CMakeFiles/corvane_pc.dir/apps/corvane_pc.cpp.o"
  "CMakeFiles/corvane_pc.dir/apps/corvane_pc.cpp.o.d"
  "corvane_pc"
  "corvane_pc.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/corvane_pc.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
