# Empty compiler generated dependencies file for corvane_patch.
# This may be replaced when dependencies are built.
