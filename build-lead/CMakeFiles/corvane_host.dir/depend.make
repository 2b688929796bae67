# Empty dependencies file for corvane_host.
# This may be replaced when dependencies are built.
