file(REMOVE_RECURSE
  "libcorvane_host.a"
)
