file(REMOVE_RECURSE
  "libcorvane_host.a"
  "libcorvane_host.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/corvane_host.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
