file(REMOVE_RECURSE
  "CMakeFiles/corvane_patch.dir/tools/corvane_patch.cpp.o"
  "CMakeFiles/corvane_patch.dir/tools/corvane_patch.cpp.o.d"
  "corvane_patch"
  "corvane_patch.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/corvane_patch.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
